/*
 * Keeps enabled cameras in a shared live list, picks the main one by depth and turns a camera into
 * the plain RenderCamera that the projection maths takes. Screen points are built on that same
 * RenderCamera, so they follow the drawn pose rather than the raw transform.
 */
#include "platform/render/Camera.h"

#include "platform/core/LiveList.h"

#include "platform/core/GameObject.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Screen.h"
#include "platform/render/RenderCamera.h"

namespace tb {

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

// The strict comparison keeps the first camera in the list when depths tie. The result is null
// when no camera is enabled.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : LiveList<Camera>::all())
        if (!best || c->depth > best->depth) best = c;
    return best;
}

glm::vec2 Camera::screenSize() { return Screen::size(); }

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

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const { return ScreenPoints(*this)(world); }

// Takes a snapshot of the screen size and matrices. If the camera moves or the screen is resized
// afterwards, a new ScreenPoints is needed.
Camera::ScreenPoints::ScreenPoints(const Camera& camera) : screen_(Screen::size()) {
    const RenderCamera view = camera.toRenderCamera();
    viewProjection_ = CameraMath::viewProjection(view, screen_);
    view_ = CameraMath::viewMatrix(view);
}

glm::vec3 Camera::ScreenPoints::operator()(const glm::vec3& world) const {
    glm::vec3 p = CameraMath::worldToScreen(viewProjection_, view_, screen_, world);
    // CameraMath measures y down from the top, so it is flipped here: on a screen 720 high, 20
    // from the top becomes 700 from the bottom. The depth in z passes through unchanged.
    return {p.x, screen_.y - p.y, p.z};
}

} // namespace tb
