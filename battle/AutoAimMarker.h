#pragma once
// Shows the player which enemy auto-aim has picked, the one the next shot goes to: the marker
// object sits on the ground under that enemy and turns slowly while auto-aim has a target, and is
// inactive otherwise (auto-aim off, no enemy within reach, no live player tank). This component
// sits on the marker's parent so that it runs while the marker is hidden.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class AutoAimMarker : public Component {
public:
    Ref<GameObject> marker;  // the object named "AutoAimMarker"
    float turnSpeed = 90.0f; // degrees per second
    float height = 0.06f;    // above the ground under the target

    void describe(FieldVisitor& f) override;
    void awake() override;
    void lateUpdate() override;

    int targetIndex() const { return targetIndex_; }

private:
    int targetIndex_ = -1; // enemy slot under the marker, -1 when hidden
    float angle_ = 0.0f;
};

} // namespace tb
