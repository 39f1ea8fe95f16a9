#pragma once
// Maps shared by the navigation tests. The main map: a 100 x 100 floor centred on the origin, a wall
// across the middle (x -1..1, z -15..15, 2 high) and an island floor (x 62..78, z -8..8) that no path
// reaches. Agents and mesh are baked with the default (tank) settings: radius 1.2.
#include <memory>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"

namespace tb::navtest {

inline constexpr float kDt = 1.0f / 60.0f;

inline NavMeshBuilder mainMapBuilder(const NavMeshSettings& settings = {}) {
    NavMeshBuilder b(settings);
    b.addGroundQuad(glm::vec3(0, 0, 0), glm::vec2(100, 100));
    b.addBox(glm::vec3(0, 1, 0), glm::vec3(2, 2, 30));       // the wall
    b.addGroundQuad(glm::vec3(70, 0, 0), glm::vec2(16, 16)); // the island
    return b;
}

inline std::shared_ptr<NavMesh> mainMap() {
    static std::shared_ptr<NavMesh> mesh = mainMapBuilder().build();
    return mesh;
}

inline void run(NavCrowd& crowd, float seconds, float dt = kDt) {
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) crowd.update(dt);
}

// Every polygon edge of the mesh's first tile, as its corner and the next corner round the polygon;
// false when the mesh has no tile.
template <typename Visit>
bool forEachPolygonEdge(const NavMesh& mesh, Visit&& visit) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.detourMesh())->getTile(0);
    if (!tile || !tile->header) return false;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        for (int j = 0; j < poly.vertCount; ++j) {
            const float* a = &tile->verts[poly.verts[j] * 3];
            const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
            visit(glm::vec3(a[0], a[1], a[2]), glm::vec3(b[0], b[1], b[2]));
        }
    }
    return true;
}

inline float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace tb::navtest
