#pragma once
// The stick with its ring fixed in place on the battle screen.
#include <glm/glm.hpp>

#include "battle/Joystick.h"

namespace tb {

class FixedJoystick : public Joystick {
public:
    void start() override;

    void OnDrag(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    // Screen pixels of the ring's centre at the last press, origin bottom left.
    glm::vec2 joystickPosition{0.0f};
};

} // namespace tb
