#pragma once
// The navigation mesh of the active scene and the crowd that moves its agents. The mesh is baked
// from the scene's NavMeshSource boxes, on a worker thread from the moment the scene loads; the
// first frame ends only once the mesh is in (and whatever asks for the mesh sooner waits for it), so
// the first enemy to spawn never waits. Objects made by code without a scene load bake it on first
// use. Meshes are kept in a cache folder keyed by a hash of that geometry, so a scene bakes once per
// change of its layout; the catalog's missions come with their meshes baked (assets/NavMeshes, by
// tools/bake_navmeshes), so they bake only when their layout changed without a new bake shipped.
//
// The crowd steps with the physics clock, once every few physics steps, so what it decides does not
// depend on the frame rate and costs the same in a window and headless. Between its updates the
// agents' bodies carry on at the velocity it gave them, moved and drawn like any other body.
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/RuntimeSystem.h"
#include "platform/nav/NavMeshBake.h"
#include "platform/nav/NavMeshSettings.h"

namespace tb {

class NavCrowd;
class NavMesh;
class NavMeshAgent;
class NavMeshObstacle;

class NavigationSystem : public RuntimeSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    static NavigationSystem* current();

    void setCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    // Meshes that come with the game (read only, named and checked as in the cache folder), looked
    // at first: a scene whose layout they were baked from needs no bake even on a first run.
    void setShippedFolder(std::filesystem::path folder) { shippedFolder_ = std::move(folder); }
    NavMeshSettings& settings() { return settings_; }

    // The mesh of the active scene, baked or loaded on first use (or waited for, while the scene's
    // bake runs); none when the scene has no sources or its bake failed.
    const NavMesh* mesh();
    NavCrowd* crowd();
    // The active scene's geometry as the mesh is baked from it.
    NavMeshBuilder sceneInput() const;
    // Whether the active scene's mesh is baked (or loaded) already, so mesh() costs nothing.
    bool meshReady() const { return built_ && !stale_ && !bake_.pending(); }
    // Whether the scene's bake is running (or done but not yet taken in).
    bool meshBaking() const { return bake_.pending(); }

    // Physics steps per crowd update (at least 1).
    int crowdInterval() const { return crowdInterval_; }
    void setCrowdInterval(int steps) { crowdInterval_ = steps < 1 ? 1 : steps; }

    void physicsStep(float dt) override;
    void sceneUnloading() override;
    void sceneLoaded() override;
    void frameEnd() override;

    void addAgent(NavMeshAgent* agent);
    void removeAgent(NavMeshAgent* agent);
    void addObstacle(NavMeshObstacle* obstacle);
    void removeObstacle(NavMeshObstacle* obstacle);

private:
    void forgetScene();
    // Takes the scene's geometry and loads its cached mesh, or bakes it (in the background or now).
    void beginMesh(bool inBackground);
    // Logs what went wrong and puts the mesh (if any) and its crowd in place.
    void adopt(NavMeshBake::Result result);

    std::filesystem::path cacheFolder_;
    std::filesystem::path shippedFolder_;
    NavMeshSettings settings_;
    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    NavMeshBake bake_;
    bool built_ = false;
    bool stale_ = false; // a scene was unloaded; rebuild once its agents are gone
    // 4 steps of 0.02 s: 12.5 updates a second, enough for tanks that turn and brake within a few
    // tenths of a second, at a quarter of the crowd's work at 50.
    int crowdInterval_ = 4;
    int stepsSinceCrowd_ = 0;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
};

} // namespace tb
