#pragma once
// The scene's directional light, with the ambient and the fog it sets for the frame.
#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace tb {

class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    glm::vec4 ambientSky{0.55f, 0.62f, 0.72f, 1.0f};
    glm::vec4 ambientGround{0.32f, 0.28f, 0.22f, 1.0f};
    float fogStart = 60.0f;
    float fogEnd = 160.0f;
    void describe(FieldVisitor& f) override;
    void onEnable() override;
    void onDisable() override;
    static Light* main();
};

} // namespace tb
