#pragma once
// Engine-side state of colliders and bodies (private to the physics module).
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeDistance.h"

namespace tb {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Bit-equal floats are equal unless one is NaN: a comparison of bits is exact for values free of NaN.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A pose remembered to notice when code moves an object. Checked for many objects at every step,
// so it compares bits when it holds no NaN and floats otherwise (the same answer either way).
struct PoseMemo {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool bitwise = true;

    void set(const glm::vec3& p, const glm::quat& q) {
        position = p;
        rotation = q;
        bitwise = !glm::any(glm::isnan(p)) && !glm::any(glm::isnan(glm::vec4(q.x, q.y, q.z, q.w)));
    }
    bool equals(const glm::vec3& p, const glm::quat& q) const {
        if (bitwise && sameBits(p, position) && sameBits(q, rotation)) return true;
        return p.x == position.x && p.y == position.y && p.z == position.z && q.x == rotation.x && q.y == rotation.y &&
               q.z == rotation.z && q.w == rotation.w;
    }
};

// What a Bullet collision object stands for (its user index; the user pointer is the record).
enum ObjectRole : int { kRoleCollider = 1, kRoleBody = 2 };

// The authored values a shape was built from; a change rebuilds it.
struct ShapeParams {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    glm::vec3 center{0.0f};
    bool isTrigger = false;
    glm::vec3 scale{1.0f};
    bool operator==(const ShapeParams&) const = default;
};

struct Collider::ShapeState {
    // Read for every collider at every step (kept together, ahead of the rest).
    Collider* collider = nullptr;
    GameObject* owner = nullptr; // the collider's object (one hop fewer)
    ShapeParams params;
    int layer = 0;
    bool waiting = false;
    bool objectInWorld = false;
    Rigidbody::BodyState* body = nullptr;
    bool paramsBitwise = false; // `params` hold no NaN: authored values compare by their bits
    PoseMemo lastPose;          // object pose when a static collider was last placed
    std::uint64_t poseSeenAt = 0; // transform stamp when the pose was last found equal to lastPose
    std::uint64_t scaleSeenAt = 0; // transform stamp when a parented collider's scale was last found equal
    const Transform* root = nullptr; // the top of the object's hierarchy, as of the last shape check

    uint32_t id = 0; // the order colliders were added: queries report in this order
    std::unique_ptr<btConvexShape> shape;

    // Part of a body: `body` set; it is child `childIndex` of the body's shape (the solid colliders,
    // or the triggers of a body that has only triggers), or else a trigger with its own `object`
    // that follows the body. Waiting: its body is not simulated (disabled or being set up), so it
    // is out of the world. Static: neither; its own `object` stands still.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;
    btTransform local = btTransform::getIdentity(); // in the body's frame (centre of mass)
    glm::vec3 relPosition{0.0f};                    // pose relative to the body's object, for change checks
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};

    bool isTrigger() const { return params.isTrigger; }
};

struct Rigidbody::BodyState {
    // The values last given to Bullet; a change of the authored fields is applied before a step.
    struct Props {
        float mass = -1.0f;
        float drag = -1.0f;
        float angularDrag = -1.0f;
        bool useGravity = false;
        bool kinematic = false;
        bool freeze[3] = {false, false, false};
        bool operator==(const Props&) const = default;
    };

    // Read for every body at every step (kept together, ahead of the rest).
    Rigidbody* component = nullptr;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool hasParts = false;     // colliders on child objects, which may move
    bool hasFollowers = false; // triggers beside solid colliders
    bool kinematicMoved = false;
    bool moving = false; // a dynamic body given velocity for this step's move
    Props props;
    float dampedDt = -1.0f; // the step duration the damping was computed for
    PoseMemo lastPose;      // transform pose at the last sync
    std::optional<glm::vec3> movePosition;
    std::optional<glm::quat> moveRotation;
    glm::vec3 centerOfMass{0.0f};             // in the object's frame (rotation only, world units)
    btScalar keepLinear = 1, keepAngular = 1; // velocity kept by this step's damping
    glm::vec3 injectedLinear{0.0f};           // the velocity a move added for this step
    glm::vec3 injectedAngular{0.0f};

    std::unique_ptr<btCompoundShape> compound;
    std::vector<Collider::ShapeState*> colliders; // attached, solid and trigger
    btVector3 unitInertia{1, 1, 1};               // diagonal inertia for a mass of 1
    bool directShape = false;                     // one collider at the centre: no compound
    bool triggerOnly = false;                     // all its colliders are triggers: the body is one
    int group = 0;                                // broadphase layer bits of its solid colliders
    int mask = 0;
    bool live = false; // enabled on an active object
    bool dirty = true; // shape, mass or membership must be rebuilt before the next use

    bool dynamic() const { return body && !body->isStaticOrKinematicObject(); }
    btVector3 angularFactor() const {
        return btVector3(props.freeze[0] ? 0 : 1, props.freeze[1] ? 0 : 1, props.freeze[2] ? 0 : 1);
    }
};

} // namespace tb
