#include "platform/nav/NavMeshObstacle.h"

#include "platform/core/GameObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"

namespace tb {

void NavMeshObstacle::describe(FieldVisitor& f) { f.field("radius", radius); }

void NavMeshObstacle::onEnable() {
    if (auto* nav = NavigationSystem::current()) nav->addObstacle(this);
}

void NavMeshObstacle::onDisable() {
    if (auto* nav = NavigationSystem::current()) nav->removeObstacle(this);
    detachFromCrowd();
}

void NavMeshObstacle::detachFromCrowd() { agent_.value.reset(); }

void NavMeshObstacle::syncToCrowd() {
    glm::vec3 p = transform().position();
    if (!agent_.value) {
        NavigationSystem* nav = NavigationSystem::current();
        NavCrowd* crowd = nav ? nav->crowd() : nullptr;
        if (!crowd) return;
        // A crowd member with no destination that is put back where its object is every frame.
        NavAgentParams params;
        params.radius = radius;
        params.speed = 0.0f;
        params.updateRotation = false;
        params.avoidance = NavAvoidance::None;
        agent_.value = std::make_shared<NavAgent>(*crowd, p, params);
        return;
    }
    // Slide the crowd member after the tank like any driven body; taking it out of the crowd and
    // putting it back every frame made every neighbour re-query its surroundings.
    agent_.value->setPositionFromBody(p);
}

} // namespace tb
