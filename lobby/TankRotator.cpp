/*
 * Reads the current Euler angles every update, advances y by speed times frame time times
 * direction, and writes them back with x and z kept.
 */
#include "lobby/TankRotator.h"

#include "platform/core/GameTime.h"
#include "platform/core/Transform.h"

namespace tb {

void TankRotator::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_XAnimatingRotationSpeed", m_XAnimatingRotationSpeed);
}

void TankRotator::update() {
    // At 20 degrees per second, a 0.05 s frame adds 1 degree.
    float y = transform().eulerAngles().y + m_XAnimatingRotationSpeed * Time::deltaTime() * m_YRotationDirection;
    SetYRotation(y);
}

void TankRotator::SetYRotation(float y) {
    glm::vec3 angles = transform().eulerAngles();
    transform().setEulerAngles({angles.x, y, angles.z});
}

} // namespace tb
