#pragma once
// One agent of a NavCrowd: a destination, a path to it, and movement along the mesh.
//
// Life of a path:
//   - setDestination(p) snaps p to the nearest point on the mesh (within the crowd's destination
//     extents) and, when that differs from the current destination, asks for a path: pathPending()
//     is true from then until the end of the NavCrowd::update in which the crowd has the new path
//     (usually the first update; a long or unreachable search may take a few more). Setting the same
//     destination again changes nothing. While pending, remainingDistance() is infinity.
//   - An unreachable destination (another island) gives a partial path to the reachable point
//     nearest to it: pathPartial() is true, the agent goes there, and remainingDistance() follows
//     that partial path.
//   - remainingDistance() is the length along the path's corners from the agent to the end of its
//     path; infinity while no path is known (no destination, pending, disabled, search failed).
//   - The agent slows down so as to stop within stoppingDistance of the path's end (autoBraking) and
//     holds there; the path is kept, so remainingDistance() stays finite and small.
//   - setStopped(true) brakes (at the agent's acceleration) and holds; false resumes the same path.
//   - setEnabled(false) takes the agent out of the crowd: it does not move and others no longer avoid
//     it; its destination is kept. setEnabled(true) puts it back at its current position and asks
//     for a path to the kept destination again (pathPending() until the next update).
//
// Heading is a yaw in degrees about +Y, 0 facing +Z and 90 facing +X (the game's Euler Y). When
// updateRotation() is on, each crowd update turns it towards the agent's velocity at most
// angularSpeed degrees per second; the wrapper copies it to the body.
#include <limits>
#include <vector>

#include <glm/glm.hpp>

struct dtCrowdAgentParams;

namespace tb {

class NavCrowd;

enum class NavAvoidance : unsigned char { None, Low, Medium, Good, High };

struct NavAgentParams {
    float radius = 1.2f;
    float height = 2.0f;
    float speed = 3.5f;          // top speed, units per second
    float angularSpeed = 120.0f; // degrees per second, for heading
    float acceleration = 8.0f;   // units per second squared, speeding up and braking
    float stoppingDistance = 0.0f;
    bool autoBraking = true; // slow down before the end of the path rather than overshoot
    bool updateRotation = true;
    NavAvoidance avoidance = NavAvoidance::High;
};

class NavAgent {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Placed at the nearest point on the mesh to `position` (within the crowd's placement extents);
    // when there is none the agent is enabled but not on the mesh (isOnNavMesh() false) until warped.
    NavAgent(NavCrowd& crowd, const glm::vec3& position, const NavAgentParams& params = {});
    ~NavAgent();
    NavAgent(const NavAgent&) = delete;
    NavAgent& operator=(const NavAgent&) = delete;

    // --- Position and motion
    glm::vec3 position() const;
    glm::vec3 velocity() const;        // zero while disabled
    glm::vec3 desiredVelocity() const; // what steering asked for before avoidance and acceleration
    float speedNow() const { return glm::length(velocity()); }
    // Teleports to the nearest mesh point to p (placement extents), dropping velocity and keeping the
    // destination (a new path is asked for). False, and nothing changes, when p is not near the mesh.
    bool warp(const glm::vec3& p);
    // An outside push (the wrapper's rigid body moved): moves the agent from where it is towards p
    // along the mesh surface only, sliding along walls, never through one and never off the mesh.
    // Returns the reached position (on the surface; only p's X and Z matter).
    glm::vec3 setPositionFromBody(const glm::vec3& p);
    // True when enabled, in the crowd and on a polygon of the mesh.
    bool isOnNavMesh() const;

    // --- Destination and path
    bool setDestination(const glm::vec3& p); // false, and nothing changes, when p is far from the mesh
    void resetPath();                        // forget the destination; the agent brakes
    bool hasDestination() const { return hasDestination_; }
    glm::vec3 destination() const { return destination_; } // the snapped point
    bool pathPending() const;
    bool hasPath() const;     // a path is known (not pending, not failed, enabled)
    bool pathPartial() const; // the known path does not reach the destination
    float remainingDistance() const;
    // The next corner of the path (the end of the path when no corner is left); the agent's own
    // position when it has no path.
    glm::vec3 steeringTarget() const;
    // The straight path from the agent to the end of its path (first corner = the agent's position);
    // empty when it has no path.
    const std::vector<glm::vec3>& pathCorners() const;

    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped) { stopped_ = stopped; }

    // --- Parameters (take effect at the next update)
    const NavAgentParams& params() const { return params_; }
    void setParams(const NavAgentParams& params);
    float speed() const { return params_.speed; }
    void setSpeed(float v);
    float angularSpeed() const { return params_.angularSpeed; }
    void setAngularSpeed(float degPerSecond) { params_.angularSpeed = degPerSecond; }
    float acceleration() const { return params_.acceleration; }
    void setAcceleration(float v);
    float stoppingDistance() const { return params_.stoppingDistance; }
    void setStoppingDistance(float d) { params_.stoppingDistance = d; }
    float radius() const { return params_.radius; }
    void setRadius(float r);
    float height() const { return params_.height; }
    void setHeight(float h);
    bool autoBraking() const { return params_.autoBraking; }
    void setAutoBraking(bool on) { params_.autoBraking = on; }
    bool updateRotation() const { return params_.updateRotation; }
    void setUpdateRotation(bool on) { params_.updateRotation = on; }
    NavAvoidance avoidance() const { return params_.avoidance; }
    void setAvoidance(NavAvoidance a);

    // --- Heading (yaw degrees in [0, 360))
    float heading() const { return heading_; }
    void setHeading(float degrees);
    // Turns `currentDeg` towards the direction `desired` (only X and Z count) by at most
    // angularSpeed * dt degrees, the short way round. Unchanged when `desired` has no horizontal
    // length or dt / angularSpeed are not positive. Result in [0, 360).
    static float turnHeading(float currentDeg, const glm::vec3& desired, float angularSpeedDeg, float dt);
    // The yaw that faces `direction` (0 for no horizontal length).
    static float headingOf(const glm::vec3& direction);

    // --- Enabled
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    NavCrowd* crowd() const { return crowd_; }
    int crowdIndex() const { return index_; } // the dtCrowd agent index, -1 when not in the crowd

private:
    friend class NavCrowd;
    void addToCrowd();
    void removeFromCrowd();
    void requestPath();
    void applyParams();
    void applyMaxSpeed(float maxSpeed);
    dtCrowdAgentParams crowdParams(float maxSpeed) const;
    void beforeCrowdUpdate();
    void afterCrowdUpdate(float dt);
    void crowdDestroyed();
    void refreshPath() const; // recomputes corners_ / remaining_ when dirty
    bool crowdHasPath() const;
    bool farFromBraking() const; // the path's end lies well beyond braking distance

    NavCrowd* crowd_ = nullptr;
    NavAgentParams params_;
    int index_ = -1;
    bool enabled_ = true;
    bool stopped_ = false;
    bool hasDestination_ = false;
    bool pending_ = false;
    glm::vec3 position_{0.0f}; // while not in the crowd
    glm::vec3 destination_{0.0f};
    float heading_ = 0.0f;
    float failedTime_ = 0.0f;

    mutable bool pathDirty_ = true;
    mutable std::vector<glm::vec3> corners_;
    mutable float remaining_ = kInfinity;
};

} // namespace tb
