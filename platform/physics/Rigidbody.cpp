/*
 * Turns calls on a body component into changes to the Bullet body that the physics system keeps
 * for it. Velocities and forces go straight to Bullet, teleports go through the transform first,
 * and move targets are stored until the next step takes them. With no record in state_, velocities
 * read as zero, forces are ignored and moves write the transform directly.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb {

// Apart from interpolate, values assigned directly need no call to take effect: the sync before
// each step compares them with those last given to Bullet.
void Rigidbody::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("mass", mass);
    f.field("drag", drag);
    f.field("angularDrag", angularDrag);
    f.field("useGravity", useGravity);
    f.field("isKinematic", isKinematic);
    f.field("freezeRotationX", freezeRotationX);
    f.field("freezeRotationY", freezeRotationY);
    f.field("freezeRotationZ", freezeRotationZ);
    f.field("interpolate", interpolate);
}

void Rigidbody::awake() {}

void Rigidbody::onEnable() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->bodyEnabled(*this);
    if (interpolate) PoseInterpolation::track(gameObject());
}

void Rigidbody::onDisable() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->bodyDisabled(*this);
    // Done whatever the flag says now, as it may have been cleared since onEnable.
    PoseInterpolation::untrack(gameObject());
}

void Rigidbody::onDestroy() {
    // Disabling keeps the record for a later enable; this call erases it.
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->bodyDestroyed(*this);
}

glm::vec3 Rigidbody::velocity() const {
    BodyState* s = state_.value;
    return s ? toGlm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    BodyState* s = state_.value;
    if (!s || isKinematic) return;
    s->body->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, so a new velocity would have no effect without waking
    // it.
    s->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    BodyState* s = state_.value;
    return s ? toGlm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    BodyState* s = state_.value;
    if (!s || isKinematic) return;
    // Frozen axes are removed here because Bullet stores the velocity as given. With X and Z
    // frozen, (1, 2, 3) becomes (0, 2, 0).
    glm::vec3 allowed(freezeRotationX ? 0.0f : w.x, freezeRotationY ? 0.0f : w.y, freezeRotationZ ? 0.0f : w.z);
    s->body->setAngularVelocity(toBt(allowed));
    s->body->activate(true);
}

// The transform is the truth for code: it already holds a teleport that the body takes at the next
// step, and dynamic bodies write their pose to it after every step.
glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    // The flag is set first because the system reads it back from the component.
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->bodyKinematicChanged(*this);
}

void Rigidbody::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // The transform goes first: bodyTeleported takes the new pose from it, and without a system
    // the object still moves.
    transform().setPositionAndRotation(p, q);
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->bodyTeleported(*this);
}

void Rigidbody::movePosition(const glm::vec3& p) {
    BodyState* s = state_.value;
    if (!s || !s->live) {
        transform().setPosition(p); // nothing simulates it: just put it there
        return;
    }
    // A second call before the step replaces the first target, and position() keeps giving the old
    // place until the step has run.
    s->movePosition = p;
}

void Rigidbody::moveRotation(const glm::quat& q) {
    BodyState* s = state_.value;
    if (!s || !s->live) {
        transform().setRotation(q);
        return;
    }
    s->moveRotation = q;
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    BodyState* s = state_.value;
    if (!s || !s->live || isKinematic) return;
    btRigidBody& body = *s->body;
    // Force and Acceleration add up until the step; the other two change the velocity at once. For
    // mass 2, a push of 10 and a step of 0.02 s, the speed gained before damping is 0.1, 0.2, 5
    // and 10 in the order of the cases.
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(toBt(force)); break;
    // Multiplying by the mass cancels Bullet's division by it; the lower limit matches the one
    // used for the body's own mass.
    case ForceMode::Acceleration: body.applyCentralForce(toBt(force * std::max(mass, 1e-6f))); break;
    case ForceMode::Impulse: body.applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + toBt(force)); break;
    }
    body.activate(true);
}

glm::vec3 Rigidbody::closestPointOnBounds(const glm::vec3& point) const {
    BodyState* s = state_.value;
    if (!s || !s->body || !s->body->getCollisionShape())
        return transform().position() + transform().rotation() * (s ? s->centerOfMass : glm::vec3(0.0f));
    btVector3 lo, hi;
    // The box is worked out at the Bullet body's pose, so a change made only to the transform
    // shows after the next sync.
    s->body->getAabb(lo, hi);
    return glm::clamp(point, toGlm(lo), toGlm(hi));
}

void Rigidbody::addExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // Also keeps the falloff below from dividing by zero.
    if (radius <= 0.0f) return;
    BodyState* s = state_.value;
    glm::vec3 centerOfMass = transform().position() + transform().rotation() * (s ? s->centerOfMass : glm::vec3(0.0f));
    // The falloff counts from the nearest point of the body, so a blast that reaches its side
    // pushes it even when its centre lies outside the sphere.
    float distance = glm::length(closestPointOnBounds(center) - center);
    if (distance >= radius) return;
    // The upward modifier lowers the blast point for the direction only, so the push lifts more.
    glm::vec3 away = centerOfMass - (center - glm::vec3(0.0f, upwardsModifier, 0.0f));
    float length = glm::length(away);
    // A blast point right at the centre of mass gives no direction, so the push goes straight up.
    glm::vec3 direction = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // Force 100 with radius 5 and distance 2 gives 100 * (1 - 0.4) = 60. Kinematic and disabled
    // bodies are turned away by addForce.
    addForce(direction * (force * (1.0f - distance / radius)), mode);
}

} // namespace tb
