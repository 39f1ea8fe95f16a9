#pragma once
// The mission clock against the time-limit medal: "m:ss / m:ss", the game time of this attempt
// (from the start phase on, as the director scores it; paused time does not count) beside the
// mission's limit. It shows the medal's colour while the limit can still be met and a muted one
// once it has passed; it stops when the debriefing opens.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Text;

class MissionClock : public Component {
public:
    Ref<Text> label;
    glm::vec4 inTimeColor{1.0f, 0.79f, 0.29f, 1.0f};
    glm::vec4 lateColor{0.68f, 0.71f, 0.77f, 1.0f};

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    // "m:ss" of whole seconds (rounded down); negative times read 0:00.
    static std::string clockText(float seconds);

private:
    float elapsed_ = 0.0f;
    // What the label was last written from: its text changes only when one of these does.
    long shownSeconds_ = -1, shownLimit_ = -1;
};

} // namespace tb
