/*
 * Picks the one face of a transformed box that leaves the least of the view open, then tells
 * whether other boxes lie wholly behind that face's plane. fromBox() builds the faces in world
 * space, drops those that look away from the camera or leave the depth range, projects the rest to
 * the viewport and keeps the winner of betterThan(). The result holds the plane and the rectangle
 * still open around the face. behind() looks at the plane alone, so a caller has to combine its
 * answer with coversView() or the rectangle.
 */
#include "platform/render/ViewOccluder.h"

#include <array>
#include <cmath>
#include <vector>

namespace tb {

namespace {

// The face's quad is shrunk by this much (normalised device units) before it counts as covering.
constexpr float kCoverMargin = 0.01f;
// A box that touches the plane, or lies within this distance behind it, does not count as behind.
constexpr float kBehindMargin = 1e-3f; // world units behind the plane

float cross2(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// Keeps the part of `poly` where f(p) >= 0 (f linear).
template <typename F>
std::vector<glm::vec2> clipPolygon(const std::vector<glm::vec2>& poly, F f) {
    std::vector<glm::vec2> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float fa = f(a), fb = f(b);
        if (fa >= 0.0f) out.push_back(a);
        // The signs differ, so fa - fb cannot be zero. With fa = 1 and fb = -3 the crossing lies
        // 1/4 of the way from a to b.
        if ((fa >= 0.0f) != (fb >= 0.0f)) out.push_back(a + (b - a) * (fa / (fa - fb)));
    }
    return out;
}

// The bounding rectangle of the viewport minus the convex quad `q` (a loop): the union of the
// viewport's parts outside each edge. False when the quad is degenerate.
bool uncoveredRect(const std::array<glm::vec2, 4>& q, glm::vec2& lo, glm::vec2& hi) {
    float area = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) area += cross2(q[i], q[(i + 1) % 4]);
    // The sum is twice the signed area; a face seen edge-on projects to nearly nothing and ends
    // here.
    if (std::abs(area) < 1e-6f) return false;
    // The projected loop may run either way round; the sign makes a positive distance mean inside
    // for both.
    const float sign = area > 0.0f ? 1.0f : -1.0f;
    const std::vector<glm::vec2> viewport = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    // Starts inverted: if no edge leaves anything outside, min stays above max, the empty form
    // that coversView() tests.
    lo = glm::vec2(1.0f);
    hi = glm::vec2(-1.0f);
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 a = q[i], edge = q[(i + 1) % 4] - a;
        const float len = glm::length(edge);
        if (len < 1e-9f) return false;
        // Outside this edge, or inside by less than the margin.
        const auto outside = [&](const glm::vec2& p) { return kCoverMargin - sign * cross2(edge, p - a) / len; };
        // With the quad's right edge at x = 0.5, outside() is x - 0.49, so the strip from 0.49 to
        // 1 stays open. An edge at x = 2 gives x - 1.99, negative across the viewport, and adds
        // nothing.
        for (const glm::vec2& p : clipPolygon(viewport, outside)) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    return true;
}

} // namespace

ViewOccluder ViewOccluder::fromBox(const glm::mat4& model, const glm::vec3& lo, const glm::vec3& hi,
                                   const OccluderView& view) {
    ViewOccluder best;
    const glm::vec3 centre = glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float side : {lo[axis], hi[axis]}) {
            // The face's corners as a loop, in the world.
            std::array<glm::vec3, 4> world{};
            // The corners go round the face, so neighbours in the array share an edge;
            // uncoveredRect() needs that order.
            const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (std::size_t k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                p[axis] = side;
                p[u] = us[k];
                p[v] = vs[k];
                world[k] = glm::vec3(model * glm::vec4(p, 1.0f));
            }
            glm::vec3 n = glm::cross(world[1] - world[0], world[3] - world[0]);
            const float nl = glm::length(n);
            // A box with no extent along u or v has no face here and no normal to divide by.
            if (nl < 1e-9f) continue;
            n /= nl;
            const glm::vec3 faceCentre = (world[0] + world[1] + world[2] + world[3]) * 0.25f;
            // The cross product may point into the box, depending on the side and on mirroring in
            // the model matrix, so the normal is turned away from the centre.
            if (glm::dot(n, faceCentre - centre) < 0.0f) n = -n;
            const glm::vec4 plane(n, -glm::dot(n, faceCentre));
            // Orthographic rays are parallel, so only the direction counts; in perspective the eye
            // itself must be in front of the plane.
            const bool facing =
                view.ortho ? glm::dot(n, view.forward) < -1e-3f : glm::dot(n, view.eye) + plane.w > 1e-3f;
            if (!facing) continue;
            std::array<glm::vec2, 4> ndc{};
            bool inDepth = true;
            for (std::size_t k = 0; k < 4 && inDepth; ++k) {
                const glm::vec4 c = view.viewProj * glm::vec4(world[k], 1.0f);
                // A corner beyond the near or far plane would mean a clipped face, which covers
                // less than its projected quad. Checking w first also keeps the division below
                // valid.
                inDepth = c.w > 1e-6f && c.z > -c.w && c.z < c.w;
                if (inDepth) ndc[k] = glm::vec2(c) / c.w;
            }
            ViewOccluder face;
            if (!inDepth || !uncoveredRect(ndc, face.uncoveredMin_, face.uncoveredMax_)) continue;
            face.valid_ = true;
            face.plane_ = plane;
            if (face.betterThan(best, view.eye)) best = face;
        }
    }
    return best;
}

float ViewOccluder::uncoveredShare() const {
    if (!valid_) return 1.0f;
    if (coversView()) return 0.0f;
    const glm::vec2 size = glm::max(uncoveredMax_ - uncoveredMin_, glm::vec2(0.0f));
    // The viewport is 2 by 2, hence the 4: an open strip 0.51 wide and 2 high gives 0.255.
    return size.x * size.y / 4.0f;
}

bool ViewOccluder::betterThan(const ViewOccluder& other, const glm::vec3& eye) const {
    if (!valid_) return false;
    // A face that hides nothing does not replace the empty result, so fromBox() then returns an
    // invalid occluder.
    if (!other.valid_) return uncoveredShare() < 1.0f;
    const float mine = uncoveredShare(), theirs = other.uncoveredShare();
    if (std::abs(mine - theirs) > 1e-6f) return mine < theirs;
    // Equal shares are settled by the eye's distance in front of each plane; the smaller wins.
    return glm::dot(glm::vec3(plane_), eye) + plane_.w < glm::dot(glm::vec3(other.plane_), eye) + other.plane_.w;
}

bool ViewOccluder::behind(const glm::vec3& boxMin, const glm::vec3& boxMax) const {
    if (!valid_) return false;
    const glm::vec3 n(plane_);
    // The box corner farthest in front of the plane decides.
    const glm::vec3 front(n.x >= 0.0f ? boxMax.x : boxMin.x, n.y >= 0.0f ? boxMax.y : boxMin.y,
                          n.z >= 0.0f ? boxMax.z : boxMin.z);
    // If even this corner is behind, the whole box is. For a plane at y = 0 facing up, a box whose
    // top is at -0.5 passes and one whose top is at 0 does not.
    return glm::dot(n, front) + plane_.w < -kBehindMargin;
}

} // namespace tb
