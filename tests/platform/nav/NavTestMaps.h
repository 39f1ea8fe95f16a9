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

inline float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace tb::navtest
