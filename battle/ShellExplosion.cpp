/*
 * Gives a shell a limited life and, at its first trigger contact, one blast. The contact goes
 * through checkShellCollider, which gathers colliders around the shell, pushes their bodies and
 * has CalculateDamage set the harm by distance. The effect is then detached and the shell
 * destroyed, in that order, since the effect starts out as the shell's child.
 */
#include "battle/ShellExplosion.h"

#include <algorithm>

#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

void ShellExplosion::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_TankMask", m_TankMask);
    f.field("m_ExplosionParticles", m_ExplosionParticles);
    f.field("m_ExplosionAudio", m_ExplosionAudio);
    f.field("m_MaxDamage", m_MaxDamage);
    f.field("m_ExplosionForce", m_ExplosionForce);
    f.field("m_MaxLifeTime", m_MaxLifeTime);
    f.field("m_ExplosionRadius", m_ExplosionRadius);
    f.field("tankName", tankName);
}

void ShellExplosion::start() {
    // A shell that hits nothing vanishes silently.
    Runtime::current().destroy(&gameObject(), m_MaxLifeTime);
}

void ShellExplosion::onTriggerEnter(Collider* other) { checkShellCollider(other); }

void ShellExplosion::checkShellCollider(Collider* other) {
    // Whatever the shell's trigger may touch sets it off; it goes off once.
    if (m_Detonated) return;
    // Set before any effect, because destruction is only requested at the end and another contact
    // may still arrive.
    m_Detonated = true;
    glm::vec3 centre = transform().position();
    for (Collider* collider : Physics::overlapSphere(centre, m_ExplosionRadius, m_TankMask)) {
        GameObject& object = collider->gameObject();
        auto* body = object.getComponent<Rigidbody>();
        auto* gun = object.getComponent<TankShooting>();
        // A side's shells spare its own tanks.
        if (gun && gun->tankName == tankName) continue;
        // Only objects with their own Rigidbody are affected; one without TankHealth is pushed but
        // takes no damage.
        if (!body) continue;
        body->addExplosionForce(m_ExplosionForce, centre, m_ExplosionRadius);
        if (auto* health = body->gameObject().getComponent<TankHealth>())
            health->TakeDamage(CalculateDamage(body->position()));
    }
    // The blast outlives the shell and is removed after its own duration.
    if (m_ExplosionParticles) {
        GameObject& blast = m_ExplosionParticles->gameObject();
        // Without a parent the blast no longer goes down with the shell; `true` keeps its place in
        // the world.
        blast.transform().setParent(nullptr, true);
        m_ExplosionParticles->play();
        if (m_ExplosionAudio) m_ExplosionAudio->play();
        Runtime::current().destroy(&blast, m_ExplosionParticles->duration);
    } else if (m_ExplosionAudio) {
        m_ExplosionAudio->play();
    }
    Runtime::current().destroy(&gameObject());
}

// Damage falls off linearly: with 100 and radius 5, distance 2 gives 60. A collider can touch the
// sphere while its body's position lies outside; distance 6 would give -20, which the clamp turns
// into 0 instead of healing.
float ShellExplosion::CalculateDamage(const glm::vec3& targetPosition) const {
    float distance = glm::length(targetPosition - transform().position());
    float damage = m_MaxDamage * ((m_ExplosionRadius - distance) / m_ExplosionRadius);
    return std::max(0.0f, damage);
}

} // namespace tb
