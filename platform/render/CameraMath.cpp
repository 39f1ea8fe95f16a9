/*
 * Converts between world space and viewport pixels, whose origin is the top left corner with y
 * down. Space is left-handed with +Z forward, and depth is measured along that axis from the
 * camera. The forward path goes through matrices, while the way back is worked out directly from
 * the camera's size or angle.
 */
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderCamera.h"

namespace tb::CameraMath {

glm::mat4 viewMatrix(const RenderCamera& camera) {
    glm::mat4 world =
        glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(glm::normalize(camera.rotation));
    return glm::inverse(world);
}

glm::mat4 projectionMatrix(const RenderCamera& camera, float aspect) {
    // Written as a negation so that NaN also falls back to 1.
    if (!(aspect > 0.0f)) aspect = 1.0f;
    float n = camera.nearPlane;
    // A far plane not beyond the near one would make the depth range empty or reversed, so it is
    // moved to one unit past it.
    float f = camera.farPlane > n ? camera.farPlane : n + 1.0f;
    if (camera.projection == Projection::Orthographic) {
        // orthoSize is half the height: 20 at aspect 1.5 spans 60 by 40 units.
        float h = camera.orthoSize;
        float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(camera.fovYDegrees), aspect, n, f);
}

glm::mat4 viewProjection(const RenderCamera& camera, glm::vec2 viewportSize) {
    float aspect = viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;
    return projectionMatrix(camera, aspect) * viewMatrix(camera);
}

glm::vec3 worldToScreen(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& world) {
    return worldToScreen(viewProjection(camera, viewportSize), viewMatrix(camera), viewportSize, world);
}

glm::vec3 worldToScreen(const glm::mat4& viewProjection, const glm::mat4& view, glm::vec2 viewportSize,
                        const glm::vec3& world) {
    glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
    glm::vec3 viewPos = glm::vec3(view * glm::vec4(world, 1.0f));
    // Keeps the divide finite for points level with the eye. A negative w is kept, so in
    // perspective a point behind the camera lands mirrored on the screen and only its negative z
    // gives it away.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc.x * 0.5f + 0.5f) * viewportSize.x, (0.5f - ndc.y * 0.5f) * viewportSize.y, viewPos.z};
}

// Undoes worldToScreen, with screen.z as the depth. In an 800 by 600 view at 90 degrees, pixel
// (800, 300) at depth 10 gives the local point (13.33, 0, 10).
glm::vec3 screenToWorld(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& screen) {
    float aspect = viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;
    float nx = viewportSize.x > 0.0f ? screen.x / viewportSize.x * 2.0f - 1.0f : 0.0f;
    float ny = viewportSize.y > 0.0f ? 1.0f - screen.y / viewportSize.y * 2.0f : 0.0f;
    glm::vec3 local;
    if (camera.projection == Projection::Orthographic) {
        local = {nx * camera.orthoSize * aspect, ny * camera.orthoSize, screen.z};
    } else {
        float t = std::tan(glm::radians(camera.fovYDegrees) * 0.5f);
        local = {nx * t * aspect * screen.z, ny * t * screen.z, screen.z};
    }
    return camera.position + glm::normalize(camera.rotation) * local;
}

// Rays start on the near plane. Orthographic rays all run along forward; perspective ones point
// away from the eye, which needs a near plane above 0 to give a direction.
Ray screenToWorldRay(const RenderCamera& camera, glm::vec2 viewportSize, glm::vec2 screen) {
    glm::vec3 nearPoint = screenToWorld(camera, viewportSize, {screen, camera.nearPlane});
    Ray ray;
    ray.origin = nearPoint;
    if (camera.projection == Projection::Orthographic) {
        ray.direction = glm::normalize(camera.forward());
    } else {
        ray.direction = glm::normalize(nearPoint - camera.position);
    }
    return ray;
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-8f) return {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 f = forward / len;
    glm::vec3 u = glm::length(up) > 1e-8f ? glm::normalize(up) : glm::vec3(0, 1, 0);
    // An up almost parallel to forward would leave no usable cross product, so another axis takes
    // its place: looking along +Y with up +Y uses +Z.
    if (std::abs(glm::dot(f, u)) > 0.9999f) {
        u = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    }
    // Left-handed basis: right = up x forward, so that right, up, forward map to +X, +Y, +Z.
    glm::vec3 r = glm::normalize(glm::cross(u, f));
    // Already of unit length, since f and r are perpendicular unit vectors.
    glm::vec3 realUp = glm::cross(f, r);
    glm::mat3 m(r, realUp, f);
    return glm::normalize(glm::quat_cast(m));
}

} // namespace tb::CameraMath
