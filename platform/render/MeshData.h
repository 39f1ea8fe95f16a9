#pragma once
// CPU-side meshes and the primitive shapes, pure (no GL). Sizes as the runtime's primitives:
//   Box       1 x 1 x 1, centred, flat faces
//   Cylinder  radius 0.5, height 2 (y -1..1), centred, smooth side, flat caps
//   Sphere    radius 0.5, centred, smooth
//   Cone      base radius 0.5 at y -0.5, apex at y +0.5 (height 1), centred, smooth side, flat base
//   Plane     10 x 10 on XZ, facing +Y, 10 x 10 cells, centred
//   Capsule   radius 0.5, height 2 (y -1..1), centred, smooth
//   Quad      1 x 1 on XY, facing -Z (towards a camera that looks along +Z), centred
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the surface
// (see RenderCamera.h: front faces are clockwise on screen).
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace tb {

enum class PrimitiveKind : std::uint8_t { Box, Cylinder, Sphere, Cone, Plane, Capsule, Quad };
constexpr int kPrimitiveKindCount = 7;

std::string_view primitiveName(PrimitiveKind kind);                // "Box", "Cylinder", ...
bool primitiveFromName(std::string_view name, PrimitiveKind& out); // case-sensitive, as names above

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; // triangles
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
    bool fillsBounds = false; // a solid box: its faces are those of its bounds (it can hide what is behind)
    bool closed = false;      // encloses a volume: seen from any side, its front faces cover its outline

    void computeBounds();
    std::size_t triangleCount() const { return indices.size() / 3; }
};

MeshData makeBox();
MeshData makeCylinder(int segments = 20);
MeshData makeSphere(int longitude = 16, int latitude = 12);
MeshData makeCone(int segments = 20);
MeshData makePlane(int cells = 10);
MeshData makeCapsule(int segments = 16, int capRings = 4);
MeshData makeQuad();
MeshData makePrimitive(PrimitiveKind kind);

} // namespace tb
