#include "battle/FixedJoystick.h"

#include "platform/core/Screen.h"
#include "platform/ui/RectTransform.h"

namespace tb {

void FixedJoystick::start() {
    // The ring is drawn straight onto the screen, so its centre's screen point is where it sits.
    if (background) joystickPosition = background->screenPosition();
}

const FixedJoystick::RingSize& FixedJoystick::ringSize() {
    const RectTransform& ring = *background;
    RingSize& r = ringSize_;
    const glm::vec2 screen = Screen::size();
    if (!r.valid || r.ring != &ring || r.screen != screen || r.anchorMin != ring.anchorMin ||
        r.anchorMax != ring.anchorMax || r.sizeDelta != ring.sizeDelta)
        r = {true, &ring, screen, ring.anchorMin, ring.anchorMax, ring.sizeDelta, ring.width(), ring.scaleFactor()};
    return r;
}

void FixedJoystick::OnDrag(PointerEventData& e) {
    if (!background) return;
    glm::vec2 offset = e.position - joystickPosition;
    // The finger moves in screen pixels; the ring's width is in layout units of its canvas.
    const RingSize& ring = ringSize();
    const float width = ring.width;
    float radius = width * ring.scale * 0.5f;
    float length = glm::length(offset);
    if (length > radius) inputVector = offset / length;
    else inputVector = radius > 0.0f ? offset / radius : glm::vec2(0.0f);
    ClampJoystick();
    if (handle) handle->anchoredPosition = inputVector * width * 0.5f * handleLimit;
}

void FixedJoystick::OnPointerDown(PointerEventData& e) {
    // The ring moves on the screen when the window is resized: measure it afresh at every touch.
    if (background) joystickPosition = background->screenPosition();
    ringSize_.valid = false;
    // The deflection follows only from the first drag.
    pointerUp = false;
}

void FixedJoystick::OnPointerUp(PointerEventData& e) {
    pointerUp = true;
    inputVector = {0.0f, 0.0f};
    if (handle) handle->anchoredPosition = {0.0f, 0.0f};
}

} // namespace tb
