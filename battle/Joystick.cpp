/*
 * Lists the stick's settings for the field visitor and zeroes the deflection on the axis that a
 * one-axis mode leaves out; AllAxis keeps both values.
 */
#include "battle/Joystick.h"

#include "platform/ui/RectTransform.h"

namespace tb {

void Joystick::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("handleLimit", handleLimit);
    f.field("joystickMode", joystickMode);
    f.field("background", background);
    f.field("handle", handle);
    f.field("pointerUp", pointerUp);
}

void Joystick::ClampJoystick() {
    if (joystickMode == JoystickMode::Horizontal) inputVector = {inputVector.x, 0.0f};
    if (joystickMode == JoystickMode::Vertical) inputVector = {0.0f, inputVector.y};
}

} // namespace tb
