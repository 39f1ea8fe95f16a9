#pragma once
// A camera: orthographic (the battle) or perspective (the garage turntable).
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 20.0f; // half the view's height in world units
    float fieldOfView = 50.0f;      // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 500.0f;
    glm::vec4 backgroundColor{0.55f, 0.68f, 0.78f, 1.0f};
    int depth = 0; // the highest active camera draws
    void describe(FieldVisitor& f) override;

    // Screen pixels, origin bottom left, +y up; z is the distance in front of the camera.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    static Camera* main();         // the active camera of the highest depth, or none
    static glm::vec2 screenSize(); // Screen::size(), which the app sets
    struct RenderCamera toRenderCamera() const;

    // worldToScreenPoint for many points while the camera stands still: its matrices built once.
    class ScreenPoints {
    public:
        explicit ScreenPoints(const Camera& camera);
        glm::vec3 operator()(const glm::vec3& world) const;

    private:
        glm::mat4 viewProjection_{1.0f}, view_{1.0f};
        glm::vec2 screen_{0.0f};
    };

    void onEnable() override;
    void onDisable() override;
};

} // namespace tb
