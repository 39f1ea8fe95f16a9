/*
 * Exposes a collider's shape values to a field visitor by name and reports enabling and disabling
 * to the current physics system, if there is one. Each shape describes the shared collider fields
 * before its own.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

void Collider::describe(FieldVisitor& f) {
    Component::describe(f);
    // edit() counts as an assignment even if the visitor only reads, so describing a collider also
    // makes the physics system compare shapes again.
    f.field("isTrigger", isTrigger.edit());
    f.field("center", center.edit());
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponentInParent<Rigidbody>(); }

void Collider::onEnable() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) physics->colliderDisabled(*this);
}

void BoxCollider::describe(FieldVisitor& f) {
    Collider::describe(f);
    f.field("size", size.edit());
}

void SphereCollider::describe(FieldVisitor& f) {
    Collider::describe(f);
    f.field("radius", radius.edit());
}

void CapsuleCollider::describe(FieldVisitor& f) {
    Collider::describe(f);
    f.field("radius", radius.edit());
    f.field("height", height.edit());
    f.field("direction", direction.edit());
}

} // namespace tb
