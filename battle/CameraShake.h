#pragma once
// Shakes the battle camera a little when the player's tank is hit, harder for heavier hits. It
// sits on the camera under the rig and moves only the camera's own offset from the rig, which it
// puts back when the shake has died down, so the rig's framing is never disturbed.
#include <glm/glm.hpp>

#include "battle/TankWatch.h"
#include "platform/core/Component.h"

namespace tb {

class CameraShake : public Component {
public:
    float amplitude = 0.45f; // world units at the start of a full shake
    float shakeSeconds = 0.3f;
    float fullShakeDamage = 40.0f; // hits this heavy or heavier shake fully
    float frequency = 28.0f;       // oscillations per second

    void describe(FieldVisitor& f) override;
    void awake() override;
    void lateUpdate() override;

    float strength() const { return strength_; }

private:
    TankWatch watch_;
    glm::vec3 home_{0.0f};
    float strength_ = 0.0f; // 0..1, decays to 0
    float phase_ = 0.0f;
};

} // namespace tb
