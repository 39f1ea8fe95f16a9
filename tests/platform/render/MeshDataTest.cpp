// Primitive meshes: sizes, winding, normals, headless.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/MeshData.h"

namespace tb {
namespace {

// Checks the generated primitive meshes against the exact shapes they approximate. Each row of the
// table gives a kind's bounds, volume and allowed relative error; the main test builds the mesh,
// validates its indices, and only then reads vertices through them to measure volume, winding and
// normals. The remaining tests pin the facing of the flat shapes, two triangle counts and the
// mapping between kinds and names.
struct Expect {
    PrimitiveKind kind;
    glm::vec3 min, max;
    float volume;    // for closed shapes, the exact volume of the smooth shape (0: open)
    float tolerance; // relative, the low-poly shape is a little smaller
};

// Adds up the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// mesh the parts outside the shape cancel, and the total is positive when triangles wind
// counter-clockwise seen from outside; inverted winding makes it negative. An open mesh gives no
// meaningful volume.
float signedVolume(const MeshData& m) {
    double v = 0.0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                  c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

TEST(MeshData, PrimitiveSizesVolumesAndWinding) {
    const float pi = 3.14159265f;
    // The capsule is a cylinder of height 1 plus two half spheres of radius 0.5: about 0.785 +
    // 0.524 = 1.309. Its 6 percent tolerance then allows an error of about 0.079.
    const Expect cases[] = {
        {PrimitiveKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f, 1e-5f},
        {PrimitiveKind::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.25f * 2.0f, 0.03f},
        {PrimitiveKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 4.0f / 3.0f * pi * 0.125f, 0.06f},
        {PrimitiveKind::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, pi * 0.25f / 3.0f, 0.03f},
        {PrimitiveKind::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, pi * 0.25f + 4.0f / 3.0f * pi * 0.125f, 0.06f},
        {PrimitiveKind::Plane, {-5, 0, -5}, {5, 0, 5}, 0.0f, 0.0f},
        {PrimitiveKind::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0.0f, 0.0f},
    };
    for (const Expect& e : cases) {
        MeshData m = makePrimitive(e.kind);
        std::string name(primitiveName(e.kind));
        ASSERT_FALSE(m.indices.empty()) << name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << name;
        EXPECT_NEAR(glm::length(m.boundsMin - e.min), 0.0f, 1e-4f) << name;
        EXPECT_NEAR(glm::length(m.boundsMax - e.max), 0.0f, 1e-4f) << name;
        // This has to come before the volume and the triangle loop, which index the vertices
        // unchecked; the assertion ends the test on a bad index.
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
        if (e.volume > 0.0f) {
            float v = signedVolume(m);
            EXPECT_GT(v, 0.0f) << name << ": closed and wound outward";
            EXPECT_NEAR(v, e.volume, e.volume * e.tolerance) << name;
        }
        // Every triangle faces the way its vertex normals point; normals are unit length.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            // The cross product points to the side from which the triangle winds
            // counter-clockwise, and its length is twice the area, so zero means a degenerate
            // triangle.
            glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(face), 0.0f) << name << " degenerate triangle " << i / 3;
            // The three normals are summed because on a curved surface each one may lean away from
            // the flat face.
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << name << " triangle " << i / 3;
        }
        for (const MeshVertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
    }
}

TEST(MeshData, PlaneAndQuadFaceTheirSides) {
    for (const MeshVertex& v : makePlane().vertices) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
    for (const MeshVertex& v : makeQuad().vertices) EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(makePlane().triangleCount(), 200u);
    EXPECT_EQ(makeBox().triangleCount(), 12u);
}

TEST(MeshData, Names) {
    // The cast relies on the kinds being numbered from 0 without gaps up to the count.
    for (int i = 0; i < kPrimitiveKindCount; ++i) {
        auto kind = static_cast<PrimitiveKind>(i);
        PrimitiveKind back{};
        ASSERT_TRUE(primitiveFromName(primitiveName(kind), back));
        EXPECT_EQ(back, kind);
    }
    PrimitiveKind k{};
    EXPECT_FALSE(primitiveFromName("Teapot", k));
}

} // namespace
} // namespace tb
