#pragma once
// The rigid-body world on Bullet, driven by the runtime: one simulation step of exactly the fixed
// step per physics step, trigger contacts dispatched after it.
//
// Before each step, objects that code has moved since the last step are teleported (bodies, static
// colliders); pending movePosition/moveRotation targets become the velocities (or, for kinematic
// bodies, the interpolated moves) of that step. After the step, dynamic bodies write their pose to
// their transforms, and trigger pairs that began touching are queued; afterPhysicsStep() calls
// onTriggerEnter on both objects of each pair.
//
// Components find the system through current(): the most recently constructed one still alive.
// Without one they keep their settings and do nothing else.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/RuntimeSystem.h"
#include "platform/physics/PhysicsSettings.h"

class btDiscreteDynamicsWorld;

namespace tb {

class Collider;
class Rigidbody;

class PhysicsSystem : public RuntimeSystem {
public:
    PhysicsSystem(); // with the project's settings (assets/ProjectSettings/Physics.json)
    explicit PhysicsSystem(const PhysicsSettings& settings);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    static PhysicsSystem* current();

    void physicsStep(float dt) override;
    void afterPhysicsStep() override;

    const PhysicsSettings& settings() const;

    // See Physics::overlapSphere.
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, int layerMask);

    // Counters for tests and benchmarks.
    struct Stats {
        long steps = 0;
        double stepSeconds = 0;    // whole physicsStep() calls
        double bulletSeconds = 0;  // of which inside Bullet's stepSimulation
        double contactSeconds = 0; // of which finding trigger contacts (the rest: syncing with the scene)
        long teleports = 0;        // bodies placed where code had put their objects
        size_t bodiesInWorld = 0;
        size_t collidersInWorld = 0;
    };
    Stats stats() const;
    btDiscreteDynamicsWorld& bulletWorld();

    // --- called by the physics components ---
    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void bodyEnabled(Rigidbody& body);
    void bodyDisabled(Rigidbody& body);
    void bodyDestroyed(Rigidbody& body);
    // Applies a changed kinematic flag or teleport at once.
    void bodyKinematicChanged(Rigidbody& body);
    void bodyTeleported(Rigidbody& body);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace tb
