#pragma once
// A folder of baked navigation meshes keyed by the content hash of their input (geometry and
// settings, NavMeshBuilder::contentHash), so that a scene bakes its mesh once and loads it after.
// Files are written crash-safe with AtomicFile (a temporary file in the same folder under the folder
// lock, flushed, renamed over the final name; stale temporaries of killed bakes are cleared). A file
// that is missing, unreadable, not a regular file, over kMaxFileBytes or malformed (or baked from
// other input) is a miss.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tb {

class NavMesh;
class NavMeshBuilder;

class NavMeshCache {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    explicit NavMeshCache(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // folder / "navmesh-<16 hex digits>.bin"
    std::filesystem::path fileFor(std::uint64_t hash) const;

    // The cached mesh for that hash, or nullptr.
    std::shared_ptr<NavMesh> load(std::uint64_t hash) const;
    // Writes the mesh's bytes under its content hash; creates the folder. False with *error on failure.
    bool store(const NavMesh& mesh, std::string* error = nullptr) const;

    // The cached mesh for the builder's input, or a fresh bake that is then stored. A failed store is
    // logged and the baked mesh is still returned; nullptr only when the bake itself fails.
    std::shared_ptr<NavMesh> getOrBuild(const NavMeshBuilder& builder, bool* loadedFromCache = nullptr,
                                        std::string* error = nullptr) const;

private:
    std::filesystem::path folder_;
};

} // namespace tb
