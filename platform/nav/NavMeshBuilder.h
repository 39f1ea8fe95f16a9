#pragma once
// Input geometry for a navigation-mesh bake, its content hash, and the bake (Recast, then Detour).
//
// Coordinates are the game's: X right, Y up, Z forward. Recast uses the same axes, so positions pass
// through unchanged.
//
// Winding. A triangle (a, b, c) faces up, and so may be walkable, when cross(b - a, c - a) points
// along +Y: its corners run clockwise seen from above (looking down -Y with +X to the right and +Z up
// the page). That is Recast's convention and also Unity's front-face winding. A triangle whose normal
// is steeper than agentMaxSlope from +Y (a wall, a downward face, an upward face wound the wrong way)
// is solid but never walkable. The helpers (addGroundQuad, addQuad, addBox) wind their triangles
// correctly, so callers that use them need not care.
//
// Obstacles. addBox marks the box's whole volume as not walkable, so neither its inside (a closed box
// rasterises as walls around an enclosed floor) nor, unless asked, its top gets navigation polygons.
//
// The bake is deterministic: the same input gives the same bytes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavMeshSettings.h"

namespace tb {

class NavMesh;

class NavMeshBuilder {
public:
    explicit NavMeshBuilder(const NavMeshSettings& settings = {});

    const NavMeshSettings& settings() const { return settings_; }
    void setSettings(const NavMeshSettings& settings) { settings_ = settings; }

    // One triangle, wound as above. walkable = false: it blocks but never becomes walkable.
    void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool walkable = true);
    // An indexed mesh (index triples wound as above), optionally placed by a transform. A transform
    // with a negative determinant (a mirror) has its triangles re-wound so that faces keep their side.
    void addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices, bool walkable = true);
    void addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                 const glm::mat4& transform, bool walkable = true);
    // A flat quad given by its corners in order around its edge (either direction); a quad that is
    // not vertical is wound so that it faces up.
    void addQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, bool walkable = true);
    // A horizontal ground rectangle: centre, size.x along X, size.y along Z.
    void addGroundQuad(const glm::vec3& center, const glm::vec2& size);
    // An axis-aligned box: centre and full size.
    void addBox(const glm::vec3& center, const glm::vec3& size, bool walkableTop = false);
    // The unit cube [-0.5, 0.5]^3 placed by a transform (a scene object's translation * rotation *
    // scale gives a scaled, rotated, placed cube).
    void addBox(const glm::mat4& transform, bool walkableTop = false);
    // A volume where nothing is walkable: a convex footprint in the XZ plane (points (x, z), any
    // order; their convex hull is used) between heights minY and maxY.
    void addBlockedVolume(std::span<const glm::vec2> footprintXZ, float minY, float maxY);

    void clear();
    int triangleCount() const { return static_cast<int>(areas_.size()); }
    int vertexCount() const { return static_cast<int>(vertices_.size() / 3); }
    int blockedVolumeCount() const { return static_cast<int>(volumes_.size()); }
    bool empty() const { return areas_.empty(); }
    // Bounds of the triangles; both zero when empty.
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    // A 64-bit hash of the settings, the geometry, the blocked volumes and the bake format. Equal
    // inputs give equal hashes; any change to them gives (with overwhelming odds) a different one.
    std::uint64_t contentHash() const;
    static std::string hashHex(std::uint64_t hash); // 16 lower-case hex digits

    // Bakes. The bytes form is NavMesh's serialised form (NavMesh::fromBytes loads it); empty on
    // failure with *error set (empty input, bad settings, nothing walkable, Recast failure).
    std::vector<std::uint8_t> buildBytes(std::string* error = nullptr) const;
    std::shared_ptr<NavMesh> build(std::string* error = nullptr) const;

    // Raw input, for tests and debug drawing.
    const std::vector<float>& vertices() const { return vertices_; }          // x, y, z per vertex
    const std::vector<int>& triangles() const { return triangles_; }          // 3 indices per triangle
    const std::vector<std::uint8_t>& walkableFlags() const { return areas_; } // 1 walkable, 0 not

private:
    struct Volume {
        std::vector<float> verts; // x, y, z per hull point (y unused)
        float minY = 0, maxY = 0;
    };
    int addVertex(const glm::vec3& v);
    // One tile's Recast bake into Detour tile data (empty when the tile has no walkable polygon).
    // rcAreas: per triangle, RC_WALKABLE_AREA or RC_NULL_AREA.
    bool buildTile(int tx, int ty, const float* tileMin, const float* tileMax, const std::vector<std::uint8_t>& rcAreas,
                   std::vector<std::uint8_t>& out, std::string* error) const;

    NavMeshSettings settings_;
    std::vector<float> vertices_;
    std::vector<int> triangles_;
    std::vector<std::uint8_t> areas_;
    std::vector<Volume> volumes_;
};

} // namespace tb
