#pragma once
// Agents moving over a NavMesh together (DetourCrowd): each steers along its path, avoids the others
// and stays on the mesh.
//
// Update protocol for a scene wrapper (a NavMeshAgent component, every few physics steps):
//   1. where physics or code moved its body, agent.setPositionFromBody(bodyPos), and put the body at
//      the returned, constrained point;
//   2. NavCrowd::update(period) once for all agents;
//   3. the body moves on to agent.position() over the next period (physics carries a dynamic body
//      at that velocity); if agent.updateRotation(), body yaw := agent.heading().
// Main thread only. The crowd keeps its mesh alive. Agents and crowd may be destroyed in either
// order: an agent whose crowd is gone becomes inert (not on a mesh, never moves).
#include <memory>
#include <vector>

#include <glm/glm.hpp>

class dtCrowd;

namespace tb {

class NavAgent;
class NavMesh;

struct NavCrowdSettings {
    int maxAgents = 64;
    float maxAgentRadius = 2.0f; // sizes the crowd's neighbour grid and placement search
    // How far an agent's position is searched for on the mesh when it is placed, warped or enabled.
    glm::vec3 placementExtents{2.0f, 4.0f, 2.0f};
    // How far a destination off the mesh is searched for its nearest point on the mesh. Destinations
    // are tanks and points on open ground, at most a tank's width beside the mesh (which keeps an
    // agent's radius from walls); every polygon in the box is looked at, for every destination set.
    glm::vec3 destinationExtents{4.0f, 10.0f, 4.0f};
    // In agent radii: how far an agent looks for neighbours and walls to steer around, and how far
    // ahead it straightens its path. The walls are gathered again each time the agent has gone a
    // quarter of the first, and each gathering costs about its area, so it is kept to what a tank
    // needs to steer round the tank or the corner in front of it.
    float collisionQueryRadii = 6.0f;
    float pathOptimizationRadii = 30.0f;
};

class NavCrowd {
public:
    explicit NavCrowd(std::shared_ptr<const NavMesh> mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    const NavMesh& mesh() const { return *mesh_; }
    const std::shared_ptr<const NavMesh>& meshPtr() const { return mesh_; }
    const NavCrowdSettings& settings() const { return settings_; }

    // Advances every enabled agent by dt seconds: path requests, steering, avoidance, movement,
    // braking, rotation. dt <= 0 (or not a number) does nothing at all.
    void update(float dt);

    int agentCount() const { return static_cast<int>(agents_.size()); } // NavAgent objects on this crowd
    int activeAgentCount() const; // those that are enabled and placed in the crowd
    dtCrowd* detourCrowd() const { return crowd_; }

private:
    friend class NavAgent;
    void attach(NavAgent* agent);
    void detach(NavAgent* agent);

    std::shared_ptr<const NavMesh> mesh_;
    NavCrowdSettings settings_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavAgent*> agents_;
};

} // namespace tb
