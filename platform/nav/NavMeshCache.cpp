#include "platform/nav/NavMeshCache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"

namespace tb {

NavMeshCache::NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path NavMeshCache::fileFor(std::uint64_t hash) const {
    return folder_ / ("navmesh-" + NavMeshBuilder::hashHex(hash) + ".bin");
}

std::shared_ptr<NavMesh> NavMeshCache::load(std::uint64_t hash) const {
    const std::filesystem::path file = fileFor(hash);
    std::string raw, error;
    if (!readRegularFile(file, raw, error)) {
        // No cached mesh yet is the usual case; anything else in the file's place is worth a line.
        std::error_code ec;
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
            Log::error("navmesh cache: ignoring " + file.string() + ": " + error);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    std::shared_ptr<NavMesh> mesh = NavMesh::fromBytes(bytes, &error);
    if (!mesh) {
        Log::info("navmesh cache: ignoring " + fileFor(hash).string() + ": " + error);
        return nullptr;
    }
    if (mesh->contentHash() != hash) {
        Log::info("navmesh cache: ignoring " + fileFor(hash).string() + ": baked from other input");
        return nullptr;
    }
    return mesh;
}

static bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool NavMeshCache::store(const NavMesh& mesh, std::string* error) const {
    auto failWith = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder_.string() + ": " + ec.message();
        return false;
    }
    const std::filesystem::path finalPath = fileFor(mesh.contentHash());
    const std::filesystem::path tmpPath =
        finalPath.string() + ".tmp." + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failWith("cannot create " + tmpPath.string());
    const std::vector<std::uint8_t>& bytes = mesh.bytes();
    if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
        const bool r = failWith("cannot write " + tmpPath.string());
        ::close(fd);
        ::unlink(tmpPath.c_str());
        return r;
    }
    if (::close(fd) != 0) {
        const bool r = failWith("cannot write " + tmpPath.string());
        ::unlink(tmpPath.c_str());
        return r;
    }
    if (std::rename(tmpPath.c_str(), finalPath.c_str()) != 0) {
        const bool r = failWith("cannot rename " + tmpPath.string());
        ::unlink(tmpPath.c_str());
        return r;
    }
    // Make the rename itself durable.
    const int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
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
