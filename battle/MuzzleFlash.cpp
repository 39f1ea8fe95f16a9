/*
 * Polls the TankWatch and turns each shot it reports into a timed flash object at the muzzle and a
 * recoil entry for the turret. Entries age by game time, and the turret is placed from its stored
 * home position rather than from where it last stood, so the kick cannot add up over frames.
 */
#include "battle/MuzzleFlash.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"

namespace tb {

void MuzzleFlash::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("flashPrefab", flashPrefab);
    f.field("flashSeconds", flashSeconds);
    f.field("recoilDistance", recoilDistance);
    f.field("recoilSeconds", recoilSeconds);
}

void MuzzleFlash::lateUpdate() {
    watch_.poll();
    for (const TankWatch::Shot& shot : watch_.shots()) {
        if (flashPrefab && shot.gun->m_FireTransform) {
            Transform& muzzle = shot.gun->m_FireTransform->transform();
            GameObject* flash = Runtime::current().instantiate(*flashPrefab, muzzle.position(), muzzle.rotation());
            Runtime::current().destroy(flash, flashSeconds);
        }
        if (GameObject* turret = shot.gun->m_Tower.get()) {
            // One entry per turret: a second one would record the pushed-back position as home and
            // leave the turret there.
            auto it = std::find_if(recoils_.begin(), recoils_.end(),
                                   [turret](const Recoil& r) { return r.turret.get() == turret; });
            if (it != recoils_.end()) it->age = 0.0f; // a shot during a recoil keeps the turret's true place
            else recoils_.push_back({turret, turret->transform().localPosition(), 0.0f});
        }
    }
    const float dt = Time::deltaTime();
    for (Recoil& r : recoils_) {
        r.age += dt;
        if (!r.turret) continue;
        Transform& t = r.turret->transform();
        // k falls from 1 to 0 and is squared below: halfway through, 0.35 units become 0.35 * 0.25
        // = 0.0875.
        const float k = recoilSeconds > 0.0f ? std::clamp(1.0f - r.age / recoilSeconds, 0.0f, 1.0f) : 0.0f;
        // Back along the turret's own aim, expressed in its parent's space.
        glm::vec3 back = -t.forward();
        if (Transform* parent = t.parent()) back = glm::inverse(parent->rotation()) * back;
        back.y = 0.0f;
        t.setLocalPosition(r.home + back * (recoilDistance * k * k));
    }
    // An entry that has run out got k = 0 in the loop above, so its turret is home before it is
    // dropped.
    std::erase_if(recoils_, [this](const Recoil& r) { return !r.turret || r.age >= recoilSeconds; });
}

} // namespace tb
