#pragma once
// The dust a helicopter's rotor blows off the ground: while the rotor turns and the helicopter is
// still low, the effect plays on the ground under it; higher up it dies away. Sits on the effect's
// object, a child of the helicopter.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class RotorWash : public Component {
public:
    Ref<GameObject> rotor;  // the main rotor: its animator running means the blades turn
    float maxHeight = 8.0f; // above the ground the downwash no longer raises dust
    float groundHeight = 0.1f;

    void describe(FieldVisitor& f) override;
    void lateUpdate() override;

    bool blowing() const { return blowing_; }

private:
    bool blowing_ = false;
};

} // namespace tb
