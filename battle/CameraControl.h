#pragma once
// The battle camera rig: every physics step it glides to the centre of its targets and zooms its
// orthographic camera so that every active target fits with a margin. No targets: it holds still.
// Between steps the rig is drawn at a pose interpolated like the tanks' it follows.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace tb {

class Camera;

class CameraControl : public Component {
public:
    float m_DampTime = 0.2f;                // smoothing time of glide and zoom
    float m_ScreenEdgeBuffer = 4.0f;        // margin around the targets
    float m_MinSize = 6.5f;                 // smallest orthographic size
    std::vector<Ref<GameObject>> m_Targets; // set by the battle director

    void describe(FieldVisitor& f) override;
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

    // Jumps to the framing position and size at once (each round start).
    void SetStartPositionAndSize();

    Camera* camera() const { return m_Camera.get(); }

private:
    void Move();
    void Zoom();
    void FindAveragePosition();
    float FindRequiredSize() const;

    Ref<Camera> m_Camera;
    float m_ZoomSpeed = 0.0f;
    glm::vec3 m_MoveVelocity{0.0f};
    glm::vec3 m_DesiredPosition{0.0f};
};

// A critically damped spring step towards `target` (the camera's glide and zoom).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime);

} // namespace tb
