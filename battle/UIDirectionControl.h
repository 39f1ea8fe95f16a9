#pragma once
// Keeps a world-space interface element (a tank's health bar) at a fixed world rotation while the
// tank under it turns.
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace tb {

class UIDirectionControl : public Component {
public:
    bool m_UseRelativeRotation = true;

    void describe(FieldVisitor& f) override;
    void start() override;
    void update() override;

private:
    glm::quat m_RelativeRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace tb
