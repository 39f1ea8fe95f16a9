/*
 * Generates the primitive shapes as indexed triangles. Round shapes describe a profile as rings
 * that addLathe sweeps around Y, with addCap closing flat ends; the others place vertices directly
 * and join them with addQuad. All triangles pass through addTriangle, which settles their winding,
 * so callers need not order corners by hand. Each maker computes the bounds last, once its
 * vertices are in place.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tb {

namespace {
constexpr float kPi = 3.14159265358979f;
// Indexed by the enum's value, so the order must match PrimitiveKind.
constexpr std::array<std::string_view, kPrimitiveKindCount> kNames{"Box",   "Cylinder", "Sphere", "Cone",
                                                                   "Plane", "Capsule",  "Quad"};

// The normal must not have zero length, since normalising it would give NaN.
std::uint32_t addVertex(MeshData& m, glm::vec3 p, glm::vec3 n) {
    m.vertices.push_back({p, glm::normalize(n)});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds triangle (a, b, c), flipped if needed so that its face normal agrees with `outward`.
void addTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
    glm::vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    // For example, an upward cap of radius 0.5 in 4 segments has a at (0.5, y, 0) and b at (0, y,
    // 0.5) around its centre. The cross product is (0, -0.25, 0), against the upward normal, so b
    // and c swap; a downward cap keeps the order.
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A quad a-b-c-d (in order around its edge) as two triangles, oriented by `outward`.
void addQuad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, glm::vec3 outward) {
    addTriangle(m, a, b, c, outward);
    addTriangle(m, a, c, d, outward);
}

// A flat disc cap at height y facing `normalY` (+1 up, -1 down).
void addCap(MeshData& m, int segments, float radius, float y, float normalY) {
    glm::vec3 n(0.0f, normalY, 0.0f);
    // The cap gets its own vertices even where the side has some at the same place, because the
    // rim needs two normals to look sharp.
    std::uint32_t centre = addVertex(m, {0.0f, y, 0.0f}, n);
    std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        addVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n);
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t a = first + static_cast<std::uint32_t>(i);
        // The modulo joins the last segment back to the first rim vertex.
        std::uint32_t b = first + static_cast<std::uint32_t>((i + 1) % segments);
        addTriangle(m, centre, a, b, n);
    }
}

// A surface of revolution around Y from a profile of (radius, y, normalRadial, normalY) rings.
struct Ring {
    float radius, y, nr, ny;
};
void addLathe(MeshData& m, int segments, const std::vector<Ring>& rings) {
    std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        // The first column is repeated at the full turn, so each ring holds segments + 1 vertices
        // and the quads below need no wrap-around.
        for (int i = 0; i <= segments; ++i) {
            float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = std::sin(a);
            glm::vec3 n(r.nr * c, r.ny, r.nr * s);
            // Guards addVertex against a ring whose normal has no length.
            if (glm::length(n) < 1e-6f) n = {0.0f, r.ny >= 0.0f ? 1.0f : -1.0f, 0.0f};
            addVertex(m, {r.radius * c, r.y, r.radius * s}, n);
        }
    }
    auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t ri = 0; ri + 1 < rings.size(); ++ri) {
        for (int i = 0; i < segments; ++i) {
            // With 20 segments the stride is 21, so ring 0, column 3 gives a = 3, b = 4, d = 24
            // and c = 25: a and b on the lower-numbered ring, d and c on the next.
            std::uint32_t a = base + static_cast<std::uint32_t>(ri) * stride + static_cast<std::uint32_t>(i);
            std::uint32_t b = a + 1, c = a + stride + 1, d = a + stride;
            // Outward: the average of the corner normals (robust at poles where a side collapses).
            glm::vec3 out = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal + m.vertices[d].normal;
            glm::vec3 pa = m.vertices[a].position, pb = m.vertices[b].position;
            glm::vec3 pc = m.vertices[c].position, pd = m.vertices[d].position;
            // Skip degenerate triangles at a pole (coincident points).
            if (glm::length(pb - pa) > 1e-7f) addTriangle(m, a, b, c, out);
            // A pole in the first ring makes a and b coincide and loses the first triangle; a pole
            // in the last ring makes c and d coincide and loses this one. A 16 by 12 sphere thus
            // has 384 - 32 = 352 triangles.
            if (glm::length(pc - pd) > 1e-7f) addTriangle(m, a, c, d, out);
        }
    }
}
} // namespace

std::string_view primitiveName(PrimitiveKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

bool primitiveFromName(std::string_view name, PrimitiveKind& out) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            out = static_cast<PrimitiveKind>(i);
            return true;
        }
    }
    // On an unknown name `out` is left untouched.
    return false;
}

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

MeshData makeBox() {
    MeshData m;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes across the face.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // u is chosen perpendicular to n, so v comes out with unit length and the face is exactly
        // 1 by 1.
        glm::vec3 v = glm::cross(n, u);
        glm::vec3 c = n * 0.5f;
        // Each face has four vertices of its own, 24 in all, so that normals are not shared across
        // edges.
        std::uint32_t a = addVertex(m, c - u * 0.5f - v * 0.5f, n);
        std::uint32_t b = addVertex(m, c + u * 0.5f - v * 0.5f, n);
        std::uint32_t cc = addVertex(m, c + u * 0.5f + v * 0.5f, n);
        std::uint32_t d = addVertex(m, c - u * 0.5f + v * 0.5f, n);
        addQuad(m, a, b, cc, d, n);
    }
    m.computeBounds();
    m.closed = true;
    m.fillsBounds = true;
    return m;
}

MeshData makeCylinder(int segments) {
    segments = std::max(3, segments);
    MeshData m;
    // Both rings have purely radial normals, which shades the side as round; the caps add the flat
    // ends.
    addLathe(m, segments, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}});
    addCap(m, segments, 0.5f, 1.0f, 1.0f);
    addCap(m, segments, 0.5f, -1.0f, -1.0f);
    m.computeBounds();
    m.closed = true;
    return m;
}

MeshData makeSphere(int longitude, int latitude) {
    longitude = std::max(3, longitude);
    latitude = std::max(2, latitude);
    std::vector<Ring> rings;
    for (int j = 0; j <= latitude; ++j) {
        // Latitude runs from -90 to +90 degrees; with 12 steps each is 15 degrees and j = 6 is the
        // equator.
        float phi = -kPi * 0.5f + kPi * static_cast<float>(j) / static_cast<float>(latitude);
        float c = std::cos(phi), s = std::sin(phi);
        // The cosine of a rounded half pi is not exactly 0; forcing it makes the pole's points
        // coincide, so addLathe drops the collapsed triangles.
        if (j == 0 || j == latitude) c = 0.0f;
        rings.push_back({0.5f * c, 0.5f * s, c, s});
    }
    MeshData m;
    addLathe(m, longitude, rings);
    m.computeBounds();
    m.closed = true;
    return m;
}

MeshData makeCone(int segments) {
    segments = std::max(3, segments);
    // Side normal: perpendicular to the slant (radius 0.5 over height 1).
    float len = std::sqrt(1.0f + 0.25f);
    // The slant runs 0.5 inwards over 1 upwards. The normal is about (0.894, 0.447), and -0.5 *
    // 0.894 + 1 * 0.447 is 0, so it is perpendicular.
    float nr = 1.0f / len, ny = 0.5f / len;
    MeshData m;
    // The apex is a ring of radius 0, with one vertex per column, so each side triangle keeps its
    // own direction's normal at the tip.
    addLathe(m, segments, {{0.5f, -0.5f, nr, ny}, {0.0f, 0.5f, nr, ny}});
    addCap(m, segments, 0.5f, -0.5f, -1.0f);
    m.computeBounds();
    m.closed = true;
    return m;
}

MeshData makePlane(int cells) {
    cells = std::max(1, cells);
    MeshData m;
    glm::vec3 n(0, 1, 0);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            // With the default 10 cells the vertices lie one unit apart, 11 by 11 of them.
            float x = -5.0f + 10.0f * static_cast<float>(i) / static_cast<float>(cells);
            float z = -5.0f + 10.0f * static_cast<float>(j) / static_cast<float>(cells);
            addVertex(m, {x, 0.0f, z}, n);
        }
    }
    auto stride = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            std::uint32_t a = static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            addQuad(m, a, a + 1, a + stride + 1, a + stride, n);
        }
    }
    m.computeBounds();
    // `closed` stays false: a flat sheet encloses no volume.
    return m;
}

MeshData makeCapsule(int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    std::vector<Ring> rings;
    // Bottom hemisphere (centre y -0.5), the straight part, top hemisphere (centre y +0.5).
    for (int j = 0; j <= capRings; ++j) {
        float phi = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(j) / static_cast<float>(capRings);
        float c = j == 0 ? 0.0f : std::cos(phi), s = std::sin(phi);
        rings.push_back({0.5f * c, -0.5f + 0.5f * s, c, s});
    }
    // This starts again at the equator, so two rings of radius 0.5 lie at y -0.5 and +0.5, and the
    // band addLathe puts between them is the straight part.
    for (int j = 0; j <= capRings; ++j) {
        float phi = kPi * 0.5f * static_cast<float>(j) / static_cast<float>(capRings);
        float c = j == capRings ? 0.0f : std::cos(phi), s = std::sin(phi);
        rings.push_back({0.5f * c, 0.5f + 0.5f * s, c, s});
    }
    MeshData m;
    addLathe(m, segments, rings);
    m.computeBounds();
    m.closed = true;
    return m;
}

MeshData makeQuad() {
    MeshData m;
    glm::vec3 n(0, 0, -1);
    std::uint32_t a = addVertex(m, {-0.5f, -0.5f, 0.0f}, n);
    std::uint32_t b = addVertex(m, {0.5f, -0.5f, 0.0f}, n);
    std::uint32_t c = addVertex(m, {0.5f, 0.5f, 0.0f}, n);
    std::uint32_t d = addVertex(m, {-0.5f, 0.5f, 0.0f}, n);
    // Corners a, b, c wind towards +Z, so addTriangle flips both triangles to face -Z.
    addQuad(m, a, b, c, d, n);
    m.computeBounds();
    return m;
}

MeshData makePrimitive(PrimitiveKind kind) {
    switch (kind) {
    case PrimitiveKind::Box: return makeBox();
    case PrimitiveKind::Cylinder: return makeCylinder();
    case PrimitiveKind::Sphere: return makeSphere();
    case PrimitiveKind::Cone: return makeCone();
    case PrimitiveKind::Plane: return makePlane();
    case PrimitiveKind::Capsule: return makeCapsule();
    case PrimitiveKind::Quad: return makeQuad();
    }
    // Reached only by a value outside the enumerators, which gets a box.
    return makeBox();
}

} // namespace tb
