#pragma once
// Drives an enemy tank over the navigation mesh: patrols a ring of points, looks for its targets ten
// times a second, chases and fires at a target within view, and returns to its patrol point when
// the target is out of view. The hull is turned towards the next corner of the path.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
class TankShooting;

class EnemyNavScript : public Component {
public:
    Ref<GameObject> point;      // parent of the patrol points, set by the battle director
    bool chasePlayer = true;    // false: patrols only, never chases or fires
    float viewDistance = 30.0f; // a target this close or closer is chased
    float viewGap = 0.1f;       // seconds between two target checks
    // The objects this enemy looks for: the battle director's list, shared by every enemy, read only.
    const std::vector<Ref<GameObject>>* targets = nullptr;
    int startPatrolIndex = 0; // first patrol point, set by the tank slot

    void describe(FieldVisitor& f) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    void checkRobotRoute();
    // Tests one target, switches between chase and patrol, returns the vector to the target.
    glm::vec3 checkTarget(GameObject* player);
    // Remaining path length while chasing; -1 while patrolling, while the path is pending, or when
    // the distance is unknown.
    float getRemainDistance() const;

    bool isPatrolling() const { return patrol; }
    int patrolIndex() const { return index; }
    GameObject* chasedTarget() const { return currentTarget.get(); }

private:
    std::vector<Ref<GameObject>> points;
    Ref<NavMeshAgent> agent;
    int index = 0;
    float lastViewTime = 0.0f;
    bool patrol = true;
    Ref<Rigidbody> m_Rigidbody;
    std::vector<Ref<ParticleSystem>> m_particleSystems;
    Ref<GameObject> currentTarget;
    Ref<TankShooting> gun;
};

} // namespace tb
