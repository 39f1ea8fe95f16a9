#pragma once
// A baked navigation mesh (Detour) and the queries the game asks of it.
//
// A NavMesh is made from its serialised bytes (NavMeshBuilder::build, NavMeshCache or a file) and
// keeps them, so bytes() of a loaded mesh equals what it was loaded from. Queries snap their input
// points to the mesh within a search box (halfExtents: how far to look along each axis). Main thread
// only: the queries share one dtNavMeshQuery.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/NavNearestPolygon.h"

namespace tb {

enum class NavPathStatus : std::uint8_t {
    None,     // no path: the start or the end is not near the mesh
    Complete, // reaches the (snapped) end
    Partial,  // the end is unreachable; the path ends at the reachable point nearest to it
};

struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<dtPolyRef> polygons; // the corridor, start polygon first
    std::vector<glm::vec3> corners;  // the straight path: start, turning points, end

    bool found() const { return status != NavPathStatus::None; }
    bool partial() const { return status == NavPathStatus::Partial; }
    // Sum of the corner-to-corner segments; infinity when no path was found.
    float length() const;
};

struct NavRaycastHit {
    bool hit = false;       // a wall (mesh edge) was hit before the end
    float t = 1.0f;         // fraction of start -> end travelled before the hit (1 when no hit)
    glm::vec3 point{0.0f};  // where the ray stopped, on the mesh
    glm::vec3 normal{0.0f}; // the wall's normal in the XZ plane (zero when no hit)
};

// What a sight line over the mesh needs: whether a wall stops it and where, across the ground.
struct NavSightLine {
    bool blocked = false; // a wall (mesh edge) stops the walk before the end
    glm::vec2 stop{0.0f}; // X and Z of where the walk stopped (the end's when not blocked)
};

class NavMesh {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // nullptr on malformed bytes (bad magic, version, checksum, sizes), with *error set.
    static std::shared_ptr<NavMesh> fromBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::uint64_t contentHash() const { return contentHash_; } // of the input it was baked from
    int tileCount() const;
    int polygonCount() const;
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }

    // The search box used when a query is given no extents: (2, 4, 2) unless changed.
    glm::vec3 defaultExtents() const { return defaultExtents_; }
    void setDefaultExtents(const glm::vec3& halfExtents) { defaultExtents_ = halfExtents; }

    // The nearest point on the mesh within the search box, if any.
    std::optional<glm::vec3> nearestPoint(const glm::vec3& p) const;
    std::optional<glm::vec3> nearestPoint(const glm::vec3& p, const glm::vec3& halfExtents) const;
    // The polygon nearest to p within the box (0 if none); *nearest gets the point on it.
    dtPolyRef nearestPolygon(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3* nearest = nullptr) const;
    // True when p lies over or under a polygon (in XZ; its edges count) and within maxVerticalDistance
    // of its surface.
    bool isOnMesh(const glm::vec3& p, float maxVerticalDistance = 0.5f) const;

    // A path from start to end, both snapped with the default extents.
    NavPath findPath(const glm::vec3& start, const glm::vec3& end) const;
    // findPath(start, end).length(): the length along the mesh, following the partial path to the
    // nearest reachable point when end is unreachable; infinity when there is no path at all.
    float pathLength(const glm::vec3& start, const glm::vec3& end) const;
    // Walks the mesh surface from start (snapped) straight towards end, stopping at the first wall.
    NavRaycastHit raycast(const glm::vec3& start, const glm::vec3& end) const;
    // The same walk as raycast, for who-sees-whom: its hit and its point's X and Z, bit for bit, but
    // neither the crossed polygons nor the surface height there are traced.
    NavSightLine sightLine(const glm::vec3& start, const glm::vec3& end) const;
    // Moves from `from` (snapped) towards `to` along the surface, sliding along walls and never
    // leaving the mesh; returns the reached point (on the surface). `from` itself when not on the mesh.
    glm::vec3 moveAlongSurface(const glm::vec3& from, const glm::vec3& to) const;
    // moveAlongSurface's reached point across the ground (its X and Z, bit for bit), without finding
    // the surface height there.
    glm::vec2 moveAcrossSurface(const glm::vec3& from, const glm::vec3& to) const;
    // The surface height at p's XZ on polygon ref (p.y when the point is not over it).
    float surfaceHeight(dtPolyRef ref, const glm::vec3& p) const;

    // The Detour objects, for the crowd and for debug drawing.
    dtNavMesh* detourMesh() const { return mesh_; }
    const dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return filter_; }

    static constexpr int kMaxPathPolygons = 2048;

private:
    NavMesh() = default;
    // Walks from `from` (snapped) towards `to`; the polygon the walk ended on, or 0 when `from` is
    // off the mesh (reached = from) or the walk failed (reached = the snapped start).
    dtPolyRef walkSurface(const glm::vec3& from, const glm::vec3& to, glm::vec3& reached) const;
    // The walk raycast and sightLine share: `start` snapped to the mesh, then straight towards `end`
    // at the snapped height, stopping at the first wall; `path` (may be null) takes the crossed
    // polygons.
    struct RayWalk {
        dtPolyRef start = 0;   // the snapped start's polygon; 0 when `start` is off the mesh
        bool walked = false;   // Detour walked it: `hit` holds the result
        glm::vec3 from{0.0f};  // the snapped start
        glm::vec3 to{0.0f};    // the end at the start's height
        dtRaycastHit hit{};    // zeroed
    };
    RayWalk walkRay(const glm::vec3& start, const glm::vec3& end, dtPolyRef* path, int maxPath) const;

    std::vector<std::uint8_t> bytes_;
    std::uint64_t contentHash_ = 0;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    glm::vec3 defaultExtents_{2.0f, 4.0f, 2.0f};
    glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    NavFootprints footprints_; // for the nearest-polygon search

    // The last few nearest-polygon answers. A frame asks the same searches many times over (every
    // crew heading for the player's position, the autopilot's sight lines all starting at its
    // tank), and the mesh never changes, so an answer for the very same point and box stands.
    struct NearestAnswer {
        glm::vec3 point{0.0f}, extents{0.0f}, nearest{0.0f};
        dtPolyRef ref = 0;
    };
    static constexpr int kNearestAnswers = 8;
    mutable std::array<NearestAnswer, kNearestAnswers> nearestAnswers_{};
    mutable int nearestAnswerCount_ = 0, nearestAnswerNext_ = 0;
    mutable std::vector<dtPolyRef> raycastPath_; // the polygons a raycast crosses, kept between calls
};

// Serialised form, shared by the builder and the loader (little-endian, this machine's layout of
// Detour's tile data):
//   "TBNV" magic, u32 format version, u64 content hash, u64 FNV-1a checksum of everything after it,
//   dtNavMeshParams (orig xyz, tile width, tile height as f32; max tiles, max polys as i32),
//   u32 tile count, then per tile: u32 tile ref, u32 data size, the tile data (unlinked, as
//   dtCreateNavMeshData made it).
namespace navformat {
constexpr std::uint32_t kVersion = 1;
struct Tile {
    dtTileRef ref = 0;
    std::vector<std::uint8_t> data;
};
std::vector<std::uint8_t> write(std::uint64_t contentHash, const dtNavMeshParams& params,
                                const std::vector<Tile>& tiles);
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t seed = 0xcbf29ce484222325ull);
} // namespace navformat

} // namespace tb
