#pragma once
// The look of an air strike's countdown number on the battle screen: calm while there is time,
// in the urgent colour for the last seconds, and each urgent second's number pops up large and
// settles back so the change catches the eye. Reads its own label; the flyer writes the number.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class CountDownPulse : public Component {
public:
    int urgentSeconds = 5; // the last seconds: numbers below this (4 shows 4 to 5 s left) are urgent
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 urgentColor{1.0f, 0.25f, 0.2f, 1.0f};
    float pulseScale = 1.35f;   // font size at the start of a pop, times the authored size
    float pulseSeconds = 0.45f; // how long a pop takes to settle (unscaled seconds)

    void describe(FieldVisitor& f) override;
    void start() override;
    void update() override;

    bool urgent() const { return urgent_; }

private:
    std::string shown_;
    int baseFontSize_ = 0;
    float pulseLeft_ = 0.0f;
    bool urgent_ = false;
};

} // namespace tb
