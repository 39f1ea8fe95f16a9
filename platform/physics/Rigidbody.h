#pragma once
// A rigid body on Bullet. Colliders on the object and its children (without a body of their own)
// make its shape. While the object is inactive the body is out of the world.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace tb {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    // Authored.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotationX = false; // tanks freeze X and Z so they stay upright
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    bool interpolate = true; // drawn between its poses after the last two physics steps

    void describe(FieldVisitor& f) override;

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    glm::vec3 position() const; // the body's pose (same as the transform between steps)
    glm::quat rotation() const;
    bool kinematic() const { return isKinematic; }
    void setKinematic(bool kinematic);
    // Sets position and rotation at once, at once (a teleport).
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // Moves within the next simulation step, so collisions are respected.
    void movePosition(const glm::vec3& p);
    void moveRotation(const glm::quat& q);
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Pushes away from `center` (towards the centre of mass), scaled down linearly with the
    // distance from `center` to the nearest point of the body's bounds, zero at `radius`; applied
    // as a continuous force over one physics step unless another mode is given.
    void addExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    // The point of the body's world bounding box (of its colliders) nearest to `point`; `point`
    // itself when inside. Without colliders in the world, the centre of mass.
    glm::vec3 closestPointOnBounds(const glm::vec3& point) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct BodyState; // engine side, owned by the physics system
private:
    friend class PhysicsSystem;
    NotCopied<BodyState*> state_;
};

} // namespace tb
