#pragma once
// The garage's turntable: turns its object about the vertical axis at a steady speed.
#include "platform/core/Component.h"

namespace tb {

class TankRotator : public Component {
public:
    float m_XAnimatingRotationSpeed = 20.0f; // degrees per second

    void describe(FieldVisitor& f) override;
    void update() override;
    // Rotation := Euler angles (current x, y, current z), in degrees.
    void SetYRotation(float y);

private:
    float m_YRotationDirection = 1.0f;
};

} // namespace tb
