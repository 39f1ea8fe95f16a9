/*
 * Builds world-space bounds for mesh instances and tests spheres and segments against planes.
 * Planes are stored as a normal and an offset, with the inside on the positive side, and both
 * tests rely on that sign.
 */
#include "platform/render/Culling.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace tb {

BoundingSphere worldSphere(const MeshInstance& inst) {
    glm::vec3 lc = (inst.mesh->boundsMin() + inst.mesh->boundsMax()) * 0.5f;
    float lr = glm::length(inst.mesh->boundsMax() - inst.mesh->boundsMin()) * 0.5f;
    // The longest matrix column gives the largest scale, so scaling by (1, 2, 3) multiplies the
    // radius by 3.
    float s = std::max({glm::length(glm::vec3(inst.model[0])), glm::length(glm::vec3(inst.model[1])),
                        glm::length(glm::vec3(inst.model[2]))});
    return {glm::vec3(inst.model * glm::vec4(lc, 1.0f)), lr * s};
}

void worldAabb(const MeshInstance& inst, glm::vec3& outMin, glm::vec3& outMax) {
    // Arvo: transform the box's centre and project its half extents on each world axis.
    glm::vec3 lc = (inst.mesh->boundsMin() + inst.mesh->boundsMax()) * 0.5f;
    glm::vec3 le = (inst.mesh->boundsMax() - inst.mesh->boundsMin()) * 0.5f;
    glm::vec3 c = glm::vec3(inst.model * glm::vec4(lc, 1.0f));
    glm::mat3 m(inst.model);
    glm::vec3 e(0.0f);
    // Absolute values stop opposite signs from cancelling: a box of half extents 1 turned 45
    // degrees about Y reaches 0.707 + 0.707 = 1.414 along X.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * le[j];
    outMin = c - e;
    outMax = c + e;
}

void Frustum::fromMatrix(const glm::mat4& m, bool sidesOnly) {
    // GLM stores columns, so a row takes one element from each. A point is inside when -w <= x <=
    // w, which gives the planes w + x >= 0 and w - x >= 0; y and z work alike.
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes) {
        // Unit normals make the plane value a true distance, which visible compares with a radius.
        float l = glm::length(glm::vec3(p));
        if (l > 0.0f) p /= l;
    }
    // The near and far planes come last, so a count of 4 leaves them out.
    count = sidesOnly ? 4 : 6;
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -2, radius 1 is culled
// and radius 3 is kept. One outside near a corner can still pass.
bool Frustum::visible(const BoundingSphere& s) const {
    for (int i = 0; i < count; ++i) {
        if (glm::dot(glm::vec3(planes[static_cast<std::size_t>(i)]), s.centre) + planes[static_cast<std::size_t>(i)].w <
            -s.radius)
            return false;
    }
    return true;
}

// Narrows the range t0 to t1 plane by plane and writes a and b only on success. With da = -2 and
// dd = 8 the segment enters at t = 0.25.
bool clipSegment(glm::vec3& a, glm::vec3& b, const glm::vec4* planes, int count) {
    float t0 = 0.0f, t1 = 1.0f;
    glm::vec3 d = b - a;
    for (int i = 0; i < count; ++i) {
        float da = glm::dot(glm::vec3(planes[i]), a) + planes[i].w;
        float dd = glm::dot(glm::vec3(planes[i]), d);
        // A segment parallel to the plane never crosses it, so its start decides for the whole.
        if (std::abs(dd) < 1e-12f) {
            if (da < 0.0f) return false;
            continue;
        }
        float t = -da / dd;
        if (dd > 0.0f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The old start is saved because b is also computed from it after a has changed.
    glm::vec3 a0 = a;
    a = a0 + d * t0;
    b = a0 + d * t1;
    return true;
}

} // namespace tb
