#pragma once
// The camera of one frame as the renderer sees it, and the camera maths, pure (no GL): usable
// headless, for input and tests.
//
// Conventions (the game's, Unity-like): X right, Y up, Z forward, a left-handed world. A camera at
// `position` with `rotation` looks along rotation * (0,0,1) with rotation * (0,1,0) up and
// rotation * (1,0,0) to the right of the picture. The view matrix is the inverse of the camera's
// translation * rotation, so view space is X right, Y up, Z forward (depth grows away from the
// camera); the projection is glm's left-handed variant (perspectiveLH_NO / orthoLH_NO, GL's -1..1
// depth), which keeps +X on the right and +Y at the top: the picture is not mirrored. Triangles
// whose cross(b - a, c - a) points out of the solid are front faces, which appear clockwise on the
// screen (glFrontFace(GL_CW)), as in the runtime the game was written for.
//
// Screen coordinates: pixels with the origin at the top left, y down (as the UI and input use).
// Depth returned by worldToScreen is the distance in world units along the camera's forward axis.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

enum class Projection { Orthographic, Perspective };

struct RenderCamera {
    Projection projection = Projection::Orthographic;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float orthoSize = 10.0f;   // orthographic: half the visible height, in world units
    float fovYDegrees = 50.0f; // perspective: vertical field of view
    float nearPlane = 0.3f;
    float farPlane = 500.0f;
    glm::vec4 clearColor{0.55f, 0.68f, 0.78f, 1.0f}; // sRGB

    glm::vec3 forward() const { return glm::normalize(rotation) * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return glm::normalize(rotation) * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return glm::normalize(rotation) * glm::vec3(0, 1, 0); }
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length
    glm::vec3 at(float t) const { return origin + direction * t; }
};

namespace CameraMath {

glm::mat4 viewMatrix(const RenderCamera& camera);
glm::mat4 projectionMatrix(const RenderCamera& camera, float aspect); // aspect = width / height
glm::mat4 viewProjection(const RenderCamera& camera, glm::vec2 viewportSize);

// World point -> (x, y) screen pixels (origin top left) and z = depth along the view direction.
// Points behind a perspective camera get a negative z (their x, y are then meaningless).
glm::vec3 worldToScreen(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& world);
// The same with the camera's viewProjection() and viewMatrix() already built (many points, one camera).
glm::vec3 worldToScreen(const glm::mat4& viewProjection, const glm::mat4& view, glm::vec2 viewportSize,
                        const glm::vec3& world);
// Screen pixel (origin top left) + depth along the view direction -> world point.
glm::vec3 screenToWorld(const RenderCamera& camera, glm::vec2 viewportSize, const glm::vec3& screen);
// The ray through a screen pixel: from the near plane, along the view direction for orthographic
// cameras and away from the eye for perspective ones.
Ray screenToWorldRay(const RenderCamera& camera, glm::vec2 viewportSize, glm::vec2 screen);

// A rotation whose forward (+Z) is `forward` with up as near `up` as possible; guards the
// degenerate cases (zero forward gives the identity, forward parallel to up picks another up).
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

} // namespace CameraMath

} // namespace tb
