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
    // The ring's width in layout units and its canvas's pixels per unit, with what they were measured
    // for: laying the ring out is most of a drag's cost, and while a finger is down only a new screen
    // size or new size settings of the ring change them.
    struct RingSize {
        bool valid = false;
        const RectTransform* ring = nullptr;
        glm::vec2 screen{0.0f}, anchorMin{0.0f}, anchorMax{0.0f}, sizeDelta{0.0f};
        float width = 0.0f;
        float scale = 1.0f;
    };
    const RingSize& ringSize();

    // Screen pixels of the ring's centre at the last press, origin bottom left.
    glm::vec2 joystickPosition{0.0f};
    RingSize ringSize_;
};

} // namespace tb
