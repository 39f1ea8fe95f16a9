/*
 * Measures how far world-space spheres, boxes and capsules lie from points and from each other.
 * Point distances have a closed form for each kind, and a pair with a sphere reduces to one of
 * them; the remaining pairs go through Bullet's GJK, with EPA for overlap. The kind of a
 * WorldShape alone picks the static casts, so it must match the real type of its shape.
 */
#include "platform/physics/ShapeDistance.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace tb {
namespace {

// The capsule's core segment in world space.
void capsuleSegment(const WorldShape& s, btVector3& a, btVector3& b, btScalar& radius) {
    auto* capsule = static_cast<const btCapsuleShape*>(s.shape);
    // Bullet's half height leaves out the round caps, so the segment ends at the cap centres and
    // the radius covers the rest.
    btVector3 axis(0, 0, 0);
    axis[capsule->getUpAxis()] = capsule->getHalfHeight();
    a = s.transform * axis;
    b = s.transform * -axis;
    radius = capsule->getRadius();
}

btVector3 closestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    // A capsule of zero half height gives a segment without length; returning its end avoids
    // dividing by zero.
    if (len2 <= btScalar(0)) return a;
    btScalar t = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
    return a + ab * t;
}

} // namespace

btScalar distanceToPoint(const WorldShape& s, const btVector3& point) {
    switch (s.kind) {
    case ShapeKind::Sphere: {
        auto* sphere = static_cast<const btSphereShape*>(s.shape);
        return std::max(btScalar(0), (point - s.transform.getOrigin()).length() - sphere->getRadius());
    }
    case ShapeKind::Box: {
        auto* box = static_cast<const btBoxShape*>(s.shape);
        btVector3 half = box->getHalfExtentsWithMargin();
        btVector3 local = s.transform.invXform(point);
        // Each axis counts only what lies beyond its face: with half extents of 1, the local point
        // (4, 5, 0) gives (3, 4, 0), a distance of 5.
        btVector3 outside(std::max(btFabs(local.x()) - half.x(), btScalar(0)),
                          std::max(btFabs(local.y()) - half.y(), btScalar(0)),
                          std::max(btFabs(local.z()) - half.z(), btScalar(0)));
        return outside.length();
    }
    case ShapeKind::Capsule: {
        btVector3 a, b;
        btScalar r;
        capsuleSegment(s, a, b, r);
        return std::max(btScalar(0), (point - closestOnSegment(a, b, point)).length() - r);
    }
    }
    return BT_LARGE_FLOAT;
}

// When a sphere's centre is inside the other shape the result is minus its radius, which tells
// overlap but not depth.
btScalar distanceBetween(const WorldShape& a, const WorldShape& b) {
    // A sphere against anything: the distance from its centre, less its radius.
    if (a.kind == ShapeKind::Sphere)
        return distanceToPoint(b, a.transform.getOrigin()) - static_cast<const btSphereShape*>(a.shape)->getRadius();
    if (b.kind == ShapeKind::Sphere)
        return distanceToPoint(a, b.transform.getOrigin()) - static_cast<const btSphereShape*>(b.shape)->getRadius();
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(a.shape, b.shape, &simplex, &penetration);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = a.transform;
    input.m_transformB = b.transform;
    btPointCollector result;
    detector.getClosestPoints(input, result, nullptr);
    // A detector that reports no point counts as far apart, not as touching.
    return result.m_hasResult ? result.m_distance : BT_LARGE_FLOAT;
}

} // namespace tb
