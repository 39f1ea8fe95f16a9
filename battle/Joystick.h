#pragma once
// The on-screen stick the player steers the tank with: a round background with a knob that follows
// the finger. Turns pointer events on its area into a deflection of -1..1 on each axis.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class RectTransform;

// Which axes the stick reports.
enum class JoystickMode { AllAxis = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    // How far the knob is drawn from the centre, as a fraction of the ring's radius (drawing only).
    float handleLimit = 1.0f;
    JoystickMode joystickMode = JoystickMode::AllAxis;
    Ref<RectTransform> background; // the ring; its width sets the radius
    Ref<RectTransform> handle;     // the knob, a child of the ring, placed relative to its centre
    // Released flag: true from a release until the next press. The driving component keeps the
    // tank's heading while it is set.
    bool pointerUp = false;

    void describe(FieldVisitor& f) override;

    float Horizontal() const { return inputVector.x; } // stick right is +1
    float Vertical() const { return inputVector.y; }   // stick up is +1
    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }
    // A finger is on the stick (from its press until its release). Only then do the stick's
    // values drive the tank; otherwise the keyboard and gamepad do.
    bool isHeld() const { return held_; }

    // Pointer handlers; the base stick ignores them.
    virtual void OnDrag(PointerEventData& e) {}
    virtual void OnPointerDown(PointerEventData& e) {}
    virtual void OnPointerUp(PointerEventData& e) {}

    // Applies joystickMode: a one-axis stick reports 0 on the other axis.
    void ClampJoystick();

    // Delivery from the UI event system.
    void onPointerDown(PointerEventData& e) override {
        held_ = true;
        OnPointerDown(e);
    }
    void onDrag(PointerEventData& e) override { OnDrag(e); }
    void onPointerUp(PointerEventData& e) override {
        held_ = false;
        OnPointerUp(e);
    }
    // A stick switched off mid-press never sees its release.
    void onDisable() override { held_ = false; }

protected:
    glm::vec2 inputVector{0.0f}; // current deflection, length at most 1

private:
    bool held_ = false;
};

} // namespace tb
