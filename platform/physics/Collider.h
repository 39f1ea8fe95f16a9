#pragma once
// Collision shapes. A collider without a rigid body on its object or a parent is static.
// A trigger reports contacts (onTriggerEnter on the components of both objects) but does not collide.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class Rigidbody;

// Counts every assignment to any collider's shape value, so the physics system compares the shapes
// with what it built only after one was assigned, not at every step.
class ShapeEdits {
public:
    static std::uint64_t count() { return count_; }
    static void note() { ++count_; }

private:
    inline static std::uint64_t count_ = 0;
};

// A value a collider's shape is built from. Reads like the value; every assignment is counted.
template <class T>
class ShapeValue {
public:
    ShapeValue(const T& v) : value_(v) {}
    ShapeValue(const ShapeValue&) = default;
    ShapeValue& operator=(const ShapeValue& other) { return *this = other.value_; }
    ShapeValue& operator=(const T& v) {
        value_ = v;
        ShapeEdits::note();
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    friend bool operator==(const ShapeValue& a, const T& b) { return a.value_ == b; }
    // Access for reading and writing by name (scene files, prefabs): counted as an assignment.
    T& edit() {
        ShapeEdits::note();
        return value_;
    }

private:
    T value_;
};

class Collider : public Component {
public:
    ShapeValue<bool> isTrigger{false};
    ShapeValue<glm::vec3> center{glm::vec3(0.0f)}; // local offset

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
    ShapeValue<glm::vec3> size{glm::vec3(1.0f)};
    void describe(FieldVisitor& f) override;
};

class SphereCollider : public Collider {
public:
    ShapeValue<float> radius{0.5f};
    void describe(FieldVisitor& f) override;
};

class CapsuleCollider : public Collider {
public:
    ShapeValue<float> radius{0.5f};
    ShapeValue<float> height{2.0f};
    ShapeValue<int> direction{1}; // 0 = X, 1 = Y, 2 = Z
    void describe(FieldVisitor& f) override;
};

} // namespace tb
