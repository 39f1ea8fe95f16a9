#include "platform/nav/NavMeshCache.h"

#include <vector>

#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/StorageError.h"

namespace tb {

NavMeshCache::NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path NavMeshCache::fileFor(std::uint64_t hash) const {
    return folder_ / ("navmesh-" + NavMeshBuilder::hashHex(hash) + ".bin");
}

std::shared_ptr<NavMesh> NavMeshCache::load(std::uint64_t hash) const {
    const std::filesystem::path file = fileFor(hash);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = AtomicFile::read(file, kMaxFileBytes);
    } catch (const StorageError& e) {
        struct stat st {};
        // No cached mesh yet is the usual case; anything else in the file's place is worth an error.
        if (::lstat(file.c_str(), &st) == 0) Log::error("navmesh cache: ignoring " + file.string() + ": " + e.what());
        return nullptr;
    }
    std::string error;
    std::shared_ptr<NavMesh> mesh = NavMesh::fromBytes(bytes, &error);
    if (!mesh) {
        Log::info("navmesh cache: ignoring " + file.string() + ": " + error);
        return nullptr;
    }
    if (mesh->contentHash() != hash) {
        Log::info("navmesh cache: ignoring " + file.string() + ": baked from other input");
        return nullptr;
    }
    return mesh;
}

bool NavMeshCache::store(const NavMesh& mesh, std::string* error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder_.string() + ": " + ec.message();
        return false;
    }
    try {
        AtomicFile::write(fileFor(mesh.contentHash()), mesh.bytes());
    } catch (const StorageError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

std::shared_ptr<NavMesh> NavMeshCache::getOrBuild(const NavMeshBuilder& builder, bool* loadedFromCache,
                                                  std::string* error) const {
    const std::uint64_t hash = builder.contentHash();
    if (std::shared_ptr<NavMesh> cached = load(hash)) {
        if (loadedFromCache) *loadedFromCache = true;
        return cached;
    }
    if (loadedFromCache) *loadedFromCache = false;
    std::shared_ptr<NavMesh> mesh = builder.build(error);
    if (!mesh) return nullptr;
    std::string storeError;
    if (!store(*mesh, &storeError)) Log::error("navmesh cache: " + storeError);
    return mesh;
}

} // namespace tb
