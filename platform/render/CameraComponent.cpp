/*
 * Registers cameras and lights while they are enabled and picks one of each as the main one.
 * Cameras are also turned into RenderCamera values for the projection maths, using the screen size
 * shared by all of them. The lists hold plain pointers and own nothing, so onDisable must run
 * before a component is destroyed.
 */
#include "platform/render/CameraComponent.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace tb {

namespace {
// A static inside a function is built on first use, so the list is ready however early a camera
// registers.
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> c;
    return c;
}
std::vector<Light*>& lights() {
    static std::vector<Light*> l;
    return l;
}
// Used for screen points until setScreenSize is called.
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

void Camera::onEnable() { cameras().push_back(this); }
void Camera::onDisable() {
    auto& c = cameras();
    // Erasing from the result of remove does nothing when this camera is not in the list.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// With depths 0, 2 and 2 the earlier enabled of the two at depth 2 wins, as only a greater depth
// replaces the best.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : cameras())
        if (!best || c->depth > best->depth) best = c;
    return best;
}

glm::vec2 Camera::screenSize() { return g_screenSize; }
void Camera::setScreenSize(glm::vec2 pixels) { g_screenSize = pixels; }

RenderCamera Camera::toRenderCamera() const {
    RenderCamera rc;
    rc.projection = orthographic ? Projection::Orthographic : Projection::Perspective;
    rc.position = transform().position();
    rc.rotation = transform().rotation();
    rc.orthoSize = orthographicSize;
    rc.fovYDegrees = fieldOfView;
    rc.nearPlane = nearClip;
    rc.farPlane = farClip;
    rc.clearColor = backgroundColor;
    return rc;
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 p = CameraMath::worldToScreen(toRenderCamera(), g_screenSize, world);
    // The maths counts y down from the top; the flip makes it count up from the bottom.
    return {p.x, g_screenSize.y - p.y, p.z};
}

void Light::describe(FieldVisitor& f) {
    f.field("color", color);
    f.field("intensity", intensity);
    f.field("shadows", shadows);
    f.field("ambientSky", ambientSky);
    f.field("ambientGround", ambientGround);
    f.field("fogStart", fogStart);
    f.field("fogEnd", fogEnd);
}

void Light::onEnable() { lights().push_back(this); }
void Light::onDisable() {
    auto& l = lights();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
// The light enabled earliest is the main one; when it is disabled, the next in the list takes
// over.
Light* Light::main() { return lights().empty() ? nullptr : lights().front(); }

} // namespace tb
