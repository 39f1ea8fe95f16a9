#pragma once
// Registers the physics components (Rigidbody, BoxCollider, SphereCollider, CapsuleCollider) under
// the names scene files use.
namespace tb {

void registerPhysicsComponents();

} // namespace tb
