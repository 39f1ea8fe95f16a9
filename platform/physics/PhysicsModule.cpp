/*
 * Adds the rigid body and the three concrete collider shapes to the component registry; the base
 * Collider is not registered.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/core/ComponentType.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

void registerPhysicsComponents() {
    ComponentRegistry::add<Rigidbody>();
    ComponentRegistry::add<BoxCollider>();
    ComponentRegistry::add<SphereCollider>();
    ComponentRegistry::add<CapsuleCollider>();
}

} // namespace tb
