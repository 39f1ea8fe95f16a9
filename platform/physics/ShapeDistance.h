#pragma once
// Exact distances between the collider primitives (box, sphere, capsule) placed in the world, for
// overlap queries and trigger contacts. Bullet's own contact generation keeps points up to a margin
// away, so touching is decided here instead.
#include <btBulletCollisionCommon.h>

namespace tb {

enum class ShapeKind { Box, Sphere, Capsule };

struct WorldShape {
    const btConvexShape* shape = nullptr;
    ShapeKind kind = ShapeKind::Box;
    btTransform transform = btTransform::getIdentity();
};

// Distance from a point to the solid shape; 0 inside it.
btScalar distanceToPoint(const WorldShape& s, const btVector3& point);
// Distance between the surfaces of two shapes; 0 or less when they overlap.
btScalar distanceBetween(const WorldShape& a, const WorldShape& b);

} // namespace tb
