/*
 * Keeps the dust effect at ground height below its parent and switches it by the rotor's animator
 * and the parent's height. blowing_ remembers the last state, so the particle system is told to
 * play or stop when that changes, not at each frame.
 */
#include "airstrike/RotorWash.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Transform.h"

namespace tb {

void RotorWash::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("rotor", rotor);
    f.field("maxHeight", maxHeight);
    f.field("groundHeight", groundHeight);
}

void RotorWash::lateUpdate() {
    Transform* helicopter = transform().parent();
    if (!helicopter) return;
    const glm::vec3 above = helicopter->position();
    // The dust stays on the ground under the helicopter, however high it climbs.
    transform().setPosition({above.x, groundHeight, above.z});
    const Animator* spin = rotor ? rotor->getComponent<Animator>() : nullptr;
    const bool turning = spin && spin->isActiveAndEnabled();
    // With the default heights the dust stops once the helicopter reaches 8.1.
    const bool blow = turning && above.y - groundHeight < maxHeight;
    if (blow == blowing_) return;
    blowing_ = blow;
    if (ParticleSystem* dust = getComponent<ParticleSystem>()) {
        if (blow) dust->play();
        else dust->stop();
    }
}

} // namespace tb
