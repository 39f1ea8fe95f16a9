#pragma once
// Collision shapes. A collider without a rigid body on its object or a parent is static.
// A trigger reports contacts (onTriggerEnter on the components of both objects) but does not collide.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f}; // local offset

    void describe(FieldVisitor& f) override;
    // The body this collider belongs to (its own object's or a parent's), or none.
    Rigidbody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

    struct ShapeState; // engine side, owned by the physics system while the collider is live
protected:
    friend class PhysicsSystem;
    NotCopied<ShapeState*> shape_;
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};
    void describe(FieldVisitor& f) override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void describe(FieldVisitor& f) override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1; // 0 = X, 1 = Y, 2 = Z
    void describe(FieldVisitor& f) override;
};

} // namespace tb
