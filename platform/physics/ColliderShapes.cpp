/*
 * Turns a collider's authored values into a Bullet convex shape. kindOf picks the shape type,
 * paramsOf takes a snapshot of the values and world scale, and makeShape builds from that snapshot
 * alone. setParams stores the snapshot in the collider's record, where later change checks compare
 * against it.
 */
#include "platform/physics/ColliderShapes.h"

namespace tb::physics_internal {

namespace {

// Bullet's default margin is too large for small boxes (it would turn their core inside out).
constexpr btScalar kBoxMargin = btScalar(0.04);

} // namespace

ShapeKind kindOf(const Collider& c) {
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::Capsule;
    // Whatever is neither sphere nor capsule counts as a box, and paramsOf then casts it to
    // BoxCollider unchecked, so a new collider type needs its own test here.
    return ShapeKind::Box;
}

ShapeParams paramsOf(const Collider& c, ShapeKind kind) {
    ShapeParams p;
    p.kind = kind;
    p.center = c.center;
    p.isTrigger = c.isTrigger;
    p.scale = glm::abs(c.transform().lossyScale());
    switch (kind) {
    case ShapeKind::Box: p.size = static_cast<const BoxCollider&>(c).size; break;
    case ShapeKind::Sphere: p.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeKind::Capsule: {
        auto& capsule = static_cast<const CapsuleCollider&>(c);
        p.radius = capsule.radius;
        p.height = capsule.height;
        // The change check clamps the same way; storing a raw 5 here would never match its 2 and
        // would report a change every time.
        p.direction = std::clamp(capsule.direction.get(), 0, 2);
        break;
    }
    }
    return p;
}

std::unique_ptr<btConvexShape> makeShape(const ShapeParams& p) {
    constexpr float kMinExtent = 1e-4f;
    switch (p.kind) {
    case ShapeKind::Box: {
        glm::vec3 half = glm::max(glm::abs(p.size * p.scale) * 0.5f, glm::vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        float smallest = std::min({half.x, half.y, half.z});
        // A unit box has half extents of 0.5 and keeps the 0.04 margin; one 0.02 thick has a half
        // extent of 0.01 and gets 0.005.
        box->setMargin(std::min(kBoxMargin, btScalar(smallest * 0.5f)));
        return box;
    }
    case ShapeKind::Sphere: {
        // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
        // gives 1.5.
        float r = std::max(std::abs(p.radius) * std::max({p.scale.x, p.scale.y, p.scale.z}), kMinExtent);
        return std::make_unique<btSphereShape>(r);
    }
    case ShapeKind::Capsule: {
        int axis = p.direction;
        float across = std::max(p.scale[(axis + 1) % 3], p.scale[(axis + 2) % 3]);
        float r = std::max(std::abs(p.radius) * across, kMinExtent);
        // The authored height includes both caps, while Bullet takes the length between their
        // centres: height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which
        // is a sphere.
        float core = std::max(std::abs(p.height) * p.scale[axis] - 2.0f * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, core);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, core);
        return std::make_unique<btCapsuleShape>(r, core);
    }
    }
    return nullptr;
}

float volumeOf(const Collider::ShapeState& c) {
    constexpr float kPi = 3.14159265f;
    switch (c.params.kind) {
    case ShapeKind::Box: {
        btVector3 h = static_cast<const btBoxShape*>(c.shape.get())->getHalfExtentsWithMargin();
        return 8.0f * h.x() * h.y() * h.z();
    }
    case ShapeKind::Sphere: {
        float r = static_cast<const btSphereShape*>(c.shape.get())->getRadius();
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeKind::Capsule: {
        auto* cap = static_cast<const btCapsuleShape*>(c.shape.get());
        float r = cap->getRadius();
        return kPi * r * r * (2.0f * cap->getHalfHeight()) + 4.0f / 3.0f * kPi * r * r * r;
    }
    }
    return 0.0f;
}

void setParams(Collider::ShapeState& c, const ShapeParams& p) {
    c.params = p;
    // Zero means the scale is not yet confirmed, so a parented collider gets a full scale
    // comparison at its next check.
    c.scaleSeenAt = 0;
    auto isNan = [](const glm::vec3& v) { return glm::any(glm::isnan(v)); };
    c.paramsBitwise =
        !isNan(p.size) && !isNan(p.center) && !isNan(p.scale) && !std::isnan(p.radius) && !std::isnan(p.height);
}

} // namespace tb::physics_internal
