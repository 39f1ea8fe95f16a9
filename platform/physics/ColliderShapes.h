#pragma once
// Bullet shapes built from the authored collider values, and the check, run for every collider at
// every step, that those values are still the ones a shape was built from (private to the physics
// module).
#include <algorithm>
#include <cmath>
#include <memory>

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"

namespace tb::physics_internal {

ShapeKind kindOf(const Collider& c);
ShapeParams paramsOf(const Collider& c, ShapeKind kind);
std::unique_ptr<btConvexShape> makeShape(const ShapeParams& p);
float volumeOf(const Collider::ShapeState& c);
// Remembers the values a shape is built from.
void setParams(Collider::ShapeState& c, const ShapeParams& p);

inline bool differs(const glm::vec3& a, const glm::vec3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// The common case, all values unchanged, told by their bits (see sameBits). `stamp` is the owner's
// transform's worldStamp().
[[gnu::always_inline]] inline bool authoredSameBits(const Collider::ShapeState& c, std::uint64_t stamp) {
    const Collider& k = *c.collider;
    const ShapeParams& p = c.params;
    if (!c.paramsBitwise || k.isTrigger != p.isTrigger || !sameBits(k.center.get(), p.center)) return false;
    switch (p.kind) {
    case ShapeKind::Box:
        if (!sameBits(static_cast<const BoxCollider&>(k).size.get(), p.size)) return false;
        break;
    case ShapeKind::Sphere:
        if (!sameBits(static_cast<const SphereCollider&>(k).radius.get(), p.radius)) return false;
        break;
    case ShapeKind::Capsule: return false;
    }
    const Transform& t = c.owner->transform();
    // The remembered scale has no sign: the same bits mean a positive scale that has not changed.
    if (!t.parent()) return sameBits(t.localScale(), p.scale);
    // A parented collider's world scale moves only with a transform on its chain.
    return c.scaleSeenAt != 0 && stamp <= c.scaleSeenAt;
}

// Authored values or a scale that differ from those the shape was built from.
[[gnu::always_inline]] inline bool authoredChanged(Collider::ShapeState& c, std::uint64_t stamp) {
    if (authoredSameBits(c, stamp)) return false;
    const Collider& k = *c.collider;
    const ShapeParams& p = c.params;
    if (k.isTrigger != p.isTrigger || differs(k.center, p.center)) return true;
    switch (p.kind) {
    case ShapeKind::Box:
        if (differs(static_cast<const BoxCollider&>(k).size, p.size)) return true;
        break;
    case ShapeKind::Sphere:
        if (static_cast<const SphereCollider&>(k).radius != p.radius) return true;
        break;
    case ShapeKind::Capsule: {
        auto& capsule = static_cast<const CapsuleCollider&>(k);
        if (capsule.radius != p.radius || capsule.height != p.height ||
            std::clamp(capsule.direction.get(), 0, 2) != p.direction)
            return true;
        break;
    }
    }
    const Transform& t = c.owner->transform();
    if (!t.parent()) {
        const glm::vec3& s = t.localScale();
        return std::abs(s.x) != p.scale.x || std::abs(s.y) != p.scale.y || std::abs(s.z) != p.scale.z;
    }
    if (c.scaleSeenAt != 0 && stamp <= c.scaleSeenAt) return false;
    if (differs(glm::abs(t.lossyScale()), p.scale)) return true;
    c.scaleSeenAt = std::max<std::uint64_t>(Transform::currentStamp(), 1);
    return false;
}

} // namespace tb::physics_internal
