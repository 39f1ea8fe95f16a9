#include "battle/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameTime.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace tb {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot: the spring is critically damped.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = (output - target) / deltaTime;
    }
    return output;
}

glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime);
    return out;
}

void CameraControl::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_DampTime", m_DampTime);
    f.field("m_ScreenEdgeBuffer", m_ScreenEdgeBuffer);
    f.field("m_MinSize", m_MinSize);
    f.field("m_Targets", m_Targets);
}

void CameraControl::awake() { m_Camera = gameObject().getComponentInChildren<Camera>(); }

void CameraControl::start() {
    // At creation the rig's children are not yet active in the hierarchy, so the camera under the
    // rig is only found now; without it the rig could never zoom out to frame two targets.
    if (!m_Camera) m_Camera = gameObject().getComponentInChildren<Camera>();
}

// The rig moves in physics steps only, like the bodies it frames.
void CameraControl::onEnable() { PoseInterpolation::track(gameObject()); }
void CameraControl::onDisable() { PoseInterpolation::untrack(gameObject()); }

void CameraControl::fixedUpdate() {
    if (m_Targets.empty()) return; // no targets: the camera holds still
    // Where the camera stands and how far it zooms feed only the picture (nothing in the game reads
    // them): when nothing shows or writes the scene's look, the camera holds still.
    if (!Runtime::current().lookSeen()) return;
    Move();
    Zoom();
}

void CameraControl::FindAveragePosition() {
    glm::vec3 sum(0.0f);
    int count = 0;
    for (const Ref<GameObject>& target : m_Targets) {
        if (!target || !target->activeInHierarchy()) continue; // dead tanks stay listed but are ignored
        sum += target->transform().position();
        ++count;
    }
    if (count > 0) sum /= static_cast<float>(count);
    sum.y = transform().position().y; // the rig only moves horizontally
    m_DesiredPosition = sum;
}

void CameraControl::Move() {
    FindAveragePosition();
    transform().setPosition(
        smoothDamp(transform().position(), m_DesiredPosition, m_MoveVelocity, m_DampTime, Time::deltaTime()));
}

float CameraControl::FindRequiredSize() const {
    const glm::vec3 desiredLocal = transform().inverseTransformPoint(m_DesiredPosition);
    const glm::vec2 screen = Camera::screenSize();
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    float size = 0.0f;
    for (const Ref<GameObject>& target : m_Targets) {
        if (!target || !target->activeInHierarchy()) continue;
        const glm::vec3 offset = transform().inverseTransformPoint(target->transform().position()) - desiredLocal;
        size = std::max({size, std::abs(offset.y), std::abs(offset.x) / aspect});
    }
    size += m_ScreenEdgeBuffer;
    return std::max(size, m_MinSize);
}

void CameraControl::Zoom() {
    if (!m_Camera) return;
    m_Camera->orthographicSize =
        smoothDamp(m_Camera->orthographicSize, FindRequiredSize(), m_ZoomSpeed, m_DampTime, Time::deltaTime());
}

void CameraControl::SetStartPositionAndSize() {
    FindAveragePosition();
    transform().setPosition(m_DesiredPosition);
    if (m_Camera) m_Camera->orthographicSize = FindRequiredSize();
}

} // namespace tb
