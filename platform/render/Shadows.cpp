/*
 * Fits a shadow map's orthographic box to the visible scene, and builds the matrix and tint for
 * shadows flattened onto a plane. The fit clips the view and the scene's box against each other,
 * takes the box's width and height from the surviving points in light space, then stretches its
 * depth toward the light for casters outside the view. No state is kept between calls.
 */
#include "platform/render/Shadows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Culling.h"
#include "platform/render/Mesh.h"
#include "platform/render/ToneCurve.h"

namespace tb {

namespace {

// The 8 corners of a box given by `corner(i)`, and its 12 edges.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

bool fitShadowMap(const RenderFrame& frame, float aspect, int mapSize, ShadowMapFit& fit) {
    const RenderCamera& cam = frame.camera;
    const DirectionalLight& light = frame.light;
    if (frame.instances.empty() || mapSize <= 0) return false;

    // Where shadows can be seen: the view frustum up to shadowDistance, intersected with the box
    // around all geometry. Every corner of that intersection lies on an edge of one of the two
    // solids clipped by the other, so clipping the 12 + 12 edges finds them all.
    RenderCamera near = cam;
    // The floor of 1 keeps some depth in the shortened frustum when shadowDistance is zero or
    // negative.
    near.farPlane = std::min(cam.farPlane, cam.nearPlane + std::max(1.0f, light.shadowDistance));
    const glm::mat4 invViewProj =
        glm::inverse(CameraMath::projectionMatrix(near, aspect) * CameraMath::viewMatrix(near));
    Frustum frustum;
    frustum.fromMatrix(glm::inverse(invViewProj));
    glm::vec3 fc[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick x, y and z, the numbering kBoxEdges relies on: corner 5 is (1,
        // -1, 1).
        glm::vec4 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f);
        glm::vec4 w = invViewProj * ndc;
        fc[i] = glm::vec3(w) / w.w;
    }
    glm::vec3 sMin(std::numeric_limits<float>::max()), sMax(-std::numeric_limits<float>::max());
    for (const MeshInstance& inst : frame.instances) {
        if (!inst.mesh) continue;
        glm::vec3 a, b;
        worldAabb(inst, a, b);
        sMin = glm::min(sMin, a);
        sMax = glm::max(sMax, b);
    }
    const glm::vec4 boxPlanes[6] = {{1, 0, 0, -sMin.x}, {-1, 0, 0, sMax.x}, {0, 1, 0, -sMin.y},
                                    {0, -1, 0, sMax.y}, {0, 0, 1, -sMin.z}, {0, 0, -1, sMax.z}};
    glm::vec3 bc[8];
    for (int i = 0; i < 8; ++i)
        bc[i] = {(i & 1) ? sMax.x : sMin.x, (i & 2) ? sMax.y : sMin.y, (i & 4) ? sMax.z : sMin.z};
    std::array<glm::vec3, 48> points{};
    int count = 0;
    for (const auto& e : kBoxEdges) {
        glm::vec3 a = fc[e[0]], b = fc[e[1]];
        if (clipSegment(a, b, boxPlanes, 6)) {
            points[static_cast<std::size_t>(count++)] = a;
            points[static_cast<std::size_t>(count++)] = b;
        }
        a = bc[e[0]];
        b = bc[e[1]];
        if (clipSegment(a, b, frustum.planes.data(), 6)) {
            points[static_cast<std::size_t>(count++)] = a;
            points[static_cast<std::size_t>(count++)] = b;
        }
    }
    if (count == 0) return false;

    // Light space: a box around those points, its size rounded up to whole units and its centre
    // snapped to texels, so the shadows hold still while the camera glides.
    glm::vec3 dir = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
    // A rotation without translation: the texel grid below is anchored at the world's origin, not
    // at the camera.
    glm::mat4 lightView = glm::inverse(glm::mat4_cast(CameraMath::lookRotation(dir)));
    glm::vec3 lMin(std::numeric_limits<float>::max()), lMax(-std::numeric_limits<float>::max());
    for (int i = 0; i < count; ++i) {
        glm::vec3 l = glm::vec3(lightView * glm::vec4(points[static_cast<std::size_t>(i)], 1.0f));
        lMin = glm::min(lMin, l);
        lMax = glm::max(lMax, l);
    }
    // An extent of 13.2 gives 6.6 + 0.5, rounded up to 8; with a 1024 map a texel is then 16 /
    // 1024 = 0.015625. The floor below moves the centre by less than a texel, which the added 0.5
    // absorbs while texels are no larger than that.
    glm::vec2 half = glm::ceil(glm::max(glm::vec2(lMax - lMin) * 0.5f + 0.5f, glm::vec2(1.0f)));
    glm::vec2 texel = 2.0f * half / static_cast<float>(mapSize);
    glm::vec2 c = glm::floor(glm::vec2(lMin + lMax) * 0.5f / texel) * texel;
    fit.texelWorld = std::max(texel.x, texel.y);

    float zMin = lMin.z, zMax = lMax.z;
    for (const MeshInstance& inst : frame.instances) {
        if (!inst.mesh || !inst.castShadows) continue;
        BoundingSphere s = worldSphere(inst);
        glm::vec3 ls = glm::vec3(lightView * glm::vec4(s.centre, 1.0f));
        if (std::abs(ls.x - c.x) > half.x + s.radius || std::abs(ls.y - c.y) > half.y + s.radius) continue;
        // Smaller z is nearer the light. Without this, casters between the light and the visible
        // points would be cut off and lose their shadows; zMax stays, as nothing behind the last
        // receiver can shade it.
        zMin = std::min(zMin, ls.z - s.radius);
    }
    // The padding also keeps depthRange at 1 or more when all points share one depth.
    zMin -= 0.5f;
    zMax += 0.5f;
    fit.depthRange = zMax - zMin;
    glm::mat4 proj = glm::orthoLH_NO(c.x - half.x, c.x + half.x, c.y - half.y, c.y + half.y, zMin, zMax);
    fit.lightViewProj = proj * lightView;
    return true;
}

glm::mat4 planarShadowMatrix(const glm::vec3& lightDir, float height) {
    glm::mat4 m(1.0f);
    // A level or rising light gets the identity, which also avoids dividing by a y near zero.
    if (lightDir.y > -1e-3f) return m;
    const float sx = lightDir.x / lightDir.y, sz = lightDir.z / lightDir.y;
    // Gives x + sx * (height - y): with light (1, -2, 0), height 0 and y = 4, sx is -0.5 and the
    // point moves 2 along x.
    m[1][0] = -sx;
    m[1][1] = 0.0f;
    m[1][2] = -sz;
    m[3][0] = sx * height;
    m[3][1] = height;
    m[3][2] = sz * height;
    return m;
}

glm::vec3 planarShadowTint(const RenderFrame& frame, const glm::vec3& lightDir) {
    const glm::vec3 grey(0.25f); // 0.5 in sRGB
    // Squaring undoes the gamma 2 that sceneToneCurve ends with.
    const glm::vec3 ambient = frame.ambient.skyColor * frame.ambient.skyColor * frame.ambient.intensity;
    // -lightDir.y is the cosine for an upward surface only if lightDir has unit length.
    const glm::vec3 direct =
        frame.light.color * frame.light.color * frame.light.intensity * std::max(0.0f, -lightDir.y);
    const float strength = std::clamp(frame.light.shadowStrength, 0.0f, 1.0f);
    const glm::vec3 lit = sceneToneCurve(grey * (ambient + direct));
    const glm::vec3 shadowed = sceneToneCurve(grey * (ambient + direct * (1.0f - strength)));
    // The floor under lit prevents dividing by zero in a dark scene, where the tint comes out
    // black.
    return glm::clamp(shadowed / glm::max(lit, glm::vec3(1e-3f)), 0.0f, 1.0f);
}

} // namespace tb
