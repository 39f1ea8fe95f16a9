#pragma once
// The camera of one frame as the renderer sees it, and the pure camera maths (no GL; usable headless).
// Conventions: X right, Y up, Z forward (left-handed); screen pixels have their origin top left.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

enum class Projection { Orthographic, Perspective };

struct RenderCamera {
    Projection projection = Projection::Orthographic;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float orthoSize = 10.0f;   // half the view's height in world units
    float fovYDegrees = 50.0f;
    float nearPlane = 0.3f;
    float farPlane = 500.0f;
    glm::vec4 clearColor{0.55f, 0.68f, 0.78f, 1.0f};
    glm::vec3 forward() const { return glm::normalize(rotation) * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return glm::normalize(rotation) * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return glm::normalize(rotation) * glm::vec3(0, 1, 0); }
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

namespace CameraMath {
glm::mat4 viewMatrix(const RenderCamera& camera);
glm::mat4 projectionMatrix(const RenderCamera& camera, float aspect);
glm::mat4 viewProjection(const RenderCamera& camera, glm::vec2 viewportSize);
// Screen pixels (origin top left) and the view depth in z.
glm::vec3 worldToScreen(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& world);
glm::vec3 screenToWorld(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& screen);
Ray screenToWorldRay(const RenderCamera& camera, glm::vec2 viewportSize, glm::vec2 screen);
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
} // namespace CameraMath

} // namespace tb
