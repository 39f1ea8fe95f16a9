#include "platform/nav/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSource.h"

namespace tb {

namespace {
NavigationSystem* g_current = nullptr;
}

NavigationSystem::NavigationSystem() { g_current = this; }

NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : agents_) a->detachFromCrowd();
    for (NavMeshObstacle* o : obstacles_) o->detachFromCrowd();
    if (g_current == this) g_current = nullptr;
}

NavigationSystem* NavigationSystem::current() { return g_current; }

const NavMesh* NavigationSystem::mesh() {
    if (built_) return mesh_.get();
    built_ = true;
    if (NavMeshSource::all().empty()) return nullptr;
    NavMeshBuilder builder(settings_);
    for (NavMeshSource* s : NavMeshSource::all()) builder.addBox(s->worldBox(), s->walkable);
    std::string error;
    if (!cacheFolder_.empty()) {
        bool fromCache = false;
        mesh_ = NavMeshCache(cacheFolder_).getOrBuild(builder, &fromCache, &error);
    } else {
        mesh_ = builder.build(&error);
    }
    if (!mesh_) {
        Log::error("cannot build the navigation mesh: " + error);
        return nullptr;
    }
    crowd_ = std::make_unique<NavCrowd>(mesh_);
    return mesh_.get();
}

NavCrowd* NavigationSystem::crowd() {
    mesh();
    return crowd_.get();
}

void NavigationSystem::addAgent(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavigationSystem::removeAgent(NavMeshAgent* agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

void NavigationSystem::addObstacle(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) == obstacles_.end()) obstacles_.push_back(obstacle);
}

void NavigationSystem::removeObstacle(NavMeshObstacle* obstacle) {
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), obstacle), obstacles_.end());
}

// A new scene: its own geometry makes the mesh. The old scene's agents are gone by now.
void NavigationSystem::forgetScene() {
    for (NavMeshAgent* a : agents_) a->detachFromCrowd();
    for (NavMeshObstacle* o : obstacles_) o->detachFromCrowd();
    crowd_.reset();
    mesh_.reset();
    built_ = false;
    stale_ = false;
    stepsSinceCrowd_ = 0;
}

void NavigationSystem::sceneLoaded() {
    forgetScene();
    mesh();
}

// After the simulation of each physics step: every few steps the crowd takes the bodies where physics
// left them and steers again; in every step the agents' bodies are kept at the steered velocity.
void NavigationSystem::physicsStep(float dt) {
    if (stale_) forgetScene();
    if (agents_.empty() || !crowd()) return;
    auto agents = agents_;
    for (NavMeshAgent* a : agents) a->carry(dt);
    if (++stepsSinceCrowd_ >= crowdInterval_) {
        const float period = dt * static_cast<float>(stepsSinceCrowd_);
        stepsSinceCrowd_ = 0;
        for (NavMeshObstacle* o : obstacles_) o->syncToCrowd();
        for (NavMeshAgent* a : agents) a->syncFromTransform();
        crowd_->update(period);
        for (NavMeshAgent* a : agents) a->steer(period);
    }
    for (NavMeshAgent* a : agents) a->drive();
}

void NavigationSystem::sceneUnloading() { stale_ = true; }

} // namespace tb
