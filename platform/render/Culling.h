#pragma once
// Bounds of mesh instances in the world and the tests the renderer culls them with. Pure maths.
#include <array>

#include <glm/glm.hpp>

#include "platform/render/RenderFrame.h"

namespace tb {

struct BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

// Bounding sphere of the mesh's box under the instance's transform (largest axis scale).
BoundingSphere worldSphere(const MeshInstance& inst);
// Axis-aligned world box around the mesh's transformed box.
void worldAabb(const MeshInstance& inst, glm::vec3& outMin, glm::vec3& outMax);

// The planes of a view-projection matrix, pointing inwards and normalised.
struct Frustum {
    std::array<glm::vec4, 6> planes{};
    int count = 6;

    // sidesOnly keeps the four side planes (a light's box: casters before the near plane count).
    void fromMatrix(const glm::mat4& m, bool sidesOnly = false);
    bool visible(const BoundingSphere& s) const;
};

// Clips segment a-b to the inside of convex planes (dot(n, p) + w >= 0); false when nothing is left.
bool clipSegment(glm::vec3& a, glm::vec3& b, const glm::vec4* planes, int count);

} // namespace tb
