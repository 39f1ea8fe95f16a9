#pragma once
// A navigation-mesh bake on a worker thread, so that a scene bakes while the main thread builds and
// draws its first frame (the shader programs, the mesh and texture uploads). The bake owns its input
// (the builder is moved in: its own copy of the scene's geometry), so nothing the scene does
// meanwhile reaches it. With a cache folder the fresh mesh is stored there too, still on the
// worker. The worker never logs: what went wrong comes back with the result, for the main thread.
//
// If no thread can be started the bake runs at once on the calling thread; the result is the same.
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/nav/NavMeshBuilder.h"

namespace tb {

class NavMesh;

class NavMeshBake {
public:
    struct Result {
        std::shared_ptr<NavMesh> mesh; // nullptr when the bake failed
        std::string error;             // why the bake failed
        std::string storeError;        // why the baked mesh could not be cached (the mesh is still good)
    };

    NavMeshBake() = default;
    // Starts baking `builder`'s input; an empty cacheFolder stores nothing.
    NavMeshBake(NavMeshBuilder builder, std::filesystem::path cacheFolder);
    NavMeshBake(NavMeshBake&&) noexcept = default;
    NavMeshBake& operator=(NavMeshBake&& other) noexcept;
    // Waits for a bake still running (its result is dropped).
    ~NavMeshBake();

    // Started and not yet taken.
    bool pending() const { return result_.valid(); }
    // Waits for the bake and hands over its result; afterwards not pending.
    Result take();

    // The bake itself, on the calling thread.
    static Result run(const NavMeshBuilder& builder, const std::filesystem::path& cacheFolder);

private:
    std::future<Result> result_;
};

} // namespace tb
