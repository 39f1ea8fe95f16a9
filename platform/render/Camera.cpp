#include "platform/render/Camera.h"

#include "platform/core/LiveList.h"

#include "platform/core/GameObject.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/render/RenderCamera.h"

namespace tb {

namespace {
glm::vec2 g_screenSize{1280.0f, 720.0f};
} // namespace

void Camera::describe(FieldVisitor& f) {
    f.field("orthographic", orthographic);
    f.field("orthographicSize", orthographicSize);
    f.field("fieldOfView", fieldOfView);
    f.field("nearClip", nearClip);
    f.field("farClip", farClip);
    f.field("backgroundColor", backgroundColor);
    f.field("depth", depth);
}

void Camera::onEnable() { LiveList<Camera>::add(this); }
void Camera::onDisable() { LiveList<Camera>::remove(this); }

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : LiveList<Camera>::all())
        if (!best || c->depth > best->depth) best = c;
    return best;
}

glm::vec2 Camera::screenSize() { return g_screenSize; }
void Camera::setScreenSize(glm::vec2 pixels) { g_screenSize = pixels; }

RenderCamera Camera::toRenderCamera() const {
    RenderCamera rc;
    rc.projection = orthographic ? Projection::Orthographic : Projection::Perspective;
    // The camera draws where its rig is drawn, between physics steps.
    DrawnOffset drawn = PoseInterpolation::offsetFor(transform());
    rc.position = drawn.point(transform().position());
    rc.rotation = drawn.rotation(transform().rotation());
    rc.orthoSize = orthographicSize;
    rc.fovYDegrees = fieldOfView;
    rc.nearPlane = nearClip;
    rc.farPlane = farClip;
    rc.clearColor = backgroundColor;
    return rc;
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 p = CameraMath::worldToScreen(toRenderCamera(), g_screenSize, world);
    return {p.x, g_screenSize.y - p.y, p.z};
}

} // namespace tb
