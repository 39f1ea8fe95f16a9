#include "platform/nav/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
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
    if (bake_.pending()) adopt(bake_.take());
    if (!built_) beginMesh(false);
    return mesh_.get();
}

NavMeshBuilder NavigationSystem::sceneInput() const {
    NavMeshBuilder builder(settings_);
    for (NavMeshSource* s : NavMeshSource::all()) builder.addBox(s->worldBox(), s->walkable);
    return builder;
}

// The scene's geometry is copied into the builder here, on the main thread; a bake in the
// background reads only that copy. A shipped or cached mesh is read at once: quicker than a thread.
void NavigationSystem::beginMesh(bool inBackground) {
    built_ = true;
    if (NavMeshSource::all().empty()) return;
    NavMeshBuilder builder = sceneInput();
    const std::uint64_t hash = builder.contentHash();
    for (const std::filesystem::path& folder : {shippedFolder_, cacheFolder_}) {
        if (folder.empty()) continue;
        if (std::shared_ptr<NavMesh> stored = NavMeshCache(folder).load(hash)) {
            adopt({std::move(stored), {}, {}});
            return;
        }
    }
    if (inBackground) bake_ = NavMeshBake(std::move(builder), cacheFolder_);
    else adopt(NavMeshBake::run(builder, cacheFolder_));
}

void NavigationSystem::adopt(NavMeshBake::Result result) {
    if (!result.storeError.empty()) Log::error("navmesh cache: " + result.storeError);
    if (!result.mesh) {
        Log::error("cannot build the navigation mesh: " + result.error);
        return;
    }
    mesh_ = std::move(result.mesh);
    crowd_ = std::make_unique<NavCrowd>(mesh_);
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
    bake_ = NavMeshBake(); // a bake of the old scene is waited for and dropped
    crowd_.reset();
    mesh_.reset();
    built_ = false;
    stale_ = false;
    stepsSinceCrowd_ = 0;
}

// The bake starts as the scene loads and runs while the first frame is built and drawn; that frame
// ends only with the mesh in place, so no later frame (and no enemy's spawn) waits for it.
void NavigationSystem::sceneLoaded() {
    forgetScene();
    beginMesh(true);
}

void NavigationSystem::frameEnd() {
    if (bake_.pending()) adopt(bake_.take());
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
