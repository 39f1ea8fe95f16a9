#include "platform/render/FogReach.h"

#include <algorithm>
#include <vector>

namespace tb {

namespace {

float fogDistance(const glm::vec3& p, const FogView& view) {
    return view.alongView ? glm::dot(p - view.eye, view.forward) : glm::length(p - view.eye);
}

// Keeps the part of the convex polygon `poly` where dot(plane.xyz, p) + plane.w >= 0.
void clipPolygon(std::vector<glm::vec3>& poly, const glm::vec4& plane, std::vector<glm::vec3>& scratch) {
    scratch.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float da = glm::dot(glm::vec3(plane), a) + plane.w, db = glm::dot(glm::vec3(plane), b) + plane.w;
        if (da >= 0.0f) scratch.push_back(a);
        if ((da >= 0.0f) != (db >= 0.0f)) scratch.push_back(a + (b - a) * (da / (da - db)));
    }
    poly.swap(scratch);
}

} // namespace

float fogAmount(const FogSettings& fog, float dist) {
    if (!fog.enabled || fog.maxAmount <= 0.0f) return 0.0f;
    const float t = std::clamp((dist - fog.start) / std::max(1e-3f, fog.end - fog.start), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t) * fog.maxAmount;
}

std::array<glm::vec3, 8> frustumCorners(const glm::mat4& viewProj) {
    const glm::mat4 inv = glm::inverse(viewProj);
    std::array<glm::vec3, 8> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        const glm::vec4 ndc((i & 1u) ? 1.0f : -1.0f, (i & 2u) ? 1.0f : -1.0f, (i & 4u) ? 1.0f : -1.0f, 1.0f);
        const glm::vec4 w = inv * ndc;
        out[i] = glm::vec3(w) / w.w;
    }
    return out;
}

float farthestFogDistance(const glm::vec3& lo, const glm::vec3& hi, const FogView& view, bool clipToView) {
    float farthest = -1.0f;
    if (!clipToView || !view.frustum) {
        for (int i = 0; i < 8; ++i)
            farthest = std::max(
                farthest,
                fogDistance(glm::vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z), view));
        return farthest;
    }
    // The box and the view are convex, so the farthest point of their intersection is one of its
    // corners: a corner of a box face clipped to the view, or a corner of the view inside the box
    // (the fog distance is linear along the view, and convex as a distance).
    std::vector<glm::vec3> poly, scratch;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float side : {lo[axis], hi[axis]}) {
            poly.clear();
            const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                p[axis] = side;
                p[u] = us[k];
                p[v] = vs[k];
                poly.push_back(p);
            }
            for (int i = 0; i < view.frustum->count && !poly.empty(); ++i)
                clipPolygon(poly, view.frustum->planes[static_cast<std::size_t>(i)], scratch);
            for (const glm::vec3& p : poly) farthest = std::max(farthest, fogDistance(p, view));
        }
    }
    for (const glm::vec3& c : view.corners)
        if (glm::all(glm::greaterThanEqual(c, lo)) && glm::all(glm::lessThanEqual(c, hi)))
            farthest = std::max(farthest, fogDistance(c, view));
    return farthest;
}

} // namespace tb
