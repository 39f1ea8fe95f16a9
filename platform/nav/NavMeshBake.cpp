#include "platform/nav/NavMeshBake.h"

#include <system_error>

#include "platform/core/ErrorBoundary.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"

namespace tb {

NavMeshBake::NavMeshBake(NavMeshBuilder builder, std::filesystem::path cacheFolder) {
    auto input = std::make_shared<const NavMeshBuilder>(std::move(builder));
    try {
        result_ = std::async(std::launch::async, [input, cacheFolder] { return run(*input, cacheFolder); });
    } catch (const std::system_error&) {
        // No thread to be had: bake here.
        std::promise<Result> done;
        done.set_value(run(*input, cacheFolder));
        result_ = done.get_future();
    }
}

NavMeshBake& NavMeshBake::operator=(NavMeshBake&& other) noexcept {
    if (this != &other) {
        if (result_.valid()) result_.wait();
        result_ = std::move(other.result_);
    }
    return *this;
}

NavMeshBake::~NavMeshBake() {
    if (result_.valid()) result_.wait();
}

NavMeshBake::Result NavMeshBake::take() {
    if (!result_.valid()) return {nullptr, "no bake was started", {}};
    return result_.get();
}

NavMeshBake::Result NavMeshBake::run(const NavMeshBuilder& builder, const std::filesystem::path& cacheFolder) {
    Result r;
    try {
        r.mesh = builder.build(&r.error);
        if (r.mesh && !cacheFolder.empty() && !NavMeshCache(cacheFolder).store(*r.mesh, &r.storeError) &&
            r.storeError.empty())
            r.storeError = "cannot store the mesh";
    } catch (...) {
        // Out of memory in Recast, or a store that threw past its own checks.
        if (!r.mesh) r.error = exceptionMessage(std::current_exception());
        else r.storeError = exceptionMessage(std::current_exception());
    }
    return r;
}

} // namespace tb
