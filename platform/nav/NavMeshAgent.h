#pragma once
// A navigation-mesh agent component. With a rigid body on the same object the agent steers the body,
// and a push on the body moves the agent along the mesh (never through a wall or off the mesh).
#include <limits>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f; // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 1.2f; // the mesh keeps this far from walls
    float height = 2.0f;
    bool updateRotation = true;
    // How carefully it steers round other agents: 0 not at all, 1 low .. 4 high quality (the most
    // velocities tried per crowd update; high tries six times as many as low). Values outside 0..4
    // count as the nearest of them.
    int obstacleAvoidanceType = 4;
    void describe(FieldVisitor& f) override;

    // A destination off the mesh snaps to the nearest point on it. False when nothing is near.
    bool setDestination(const glm::vec3& target);
    glm::vec3 destination() const;
    float remainingDistance() const; // along the path; infinity while unknown
    bool pathPending() const;
    bool isStopped() const;
    void setStopped(bool stopped);
    glm::vec3 steeringTarget() const; // the next corner of the path
    glm::vec3 velocity() const;
    bool hasPath() const;
    void warp(const glm::vec3& position);

    void onEnable() override;
    void onDisable() override;

    // Called by the navigation system: around each crowd update (which runs every few physics
    // steps), the agent takes its body's place and then its new velocity; after every physics step,
    // carry() moves an agent without a dynamic body on by that velocity and drive() keeps a dynamic
    // body at it for the next step.
    void syncFromTransform();
    void steer(float period);
    void carry(float dt);
    void drive();
    void detachFromCrowd();

    struct AgentState; // engine side
private:
    void followBody();
    NotCopied<std::shared_ptr<AgentState>> agent_;
};

// Path length between two points along the mesh of the current scene (the partial path for an
// unreachable target); negative when there is no mesh or no path.
float navPathLength(const glm::vec3& from, const glm::vec3& to);

} // namespace tb
