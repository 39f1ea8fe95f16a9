#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace tb {

glm::quat eulerToQuat(const glm::vec3& d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0.0f;
    return a;
}

glm::vec3 quatToEuler(const glm::quat& qIn) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m = Ry * Rx * Rz; m[col][row].
    float sinX = -m[2][1];
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

glm::quat lookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forwardIn / len;
    // Lengths and normals from one dot product each, the way glm::length and glm::normalize take
    // them (the square root of it, and the vector times one over that root). An up of length
    // exactly one, the world's up mostly, is its own normal bit for bit.
    const float upSquared = glm::dot(upIn, upIn);
    glm::vec3 up = upSquared == 1.0f               ? upIn
                   : std::sqrt(upSquared) < 1e-6f ? glm::vec3(0, 1, 0)
                                                   : upIn * (1.0f / std::sqrt(upSquared));
    glm::vec3 right = glm::cross(up, f);
    float rightSquared = glm::dot(right, right);
    if (std::sqrt(rightSquared) < 1e-6f) {
        // Forward is parallel to up: any perpendicular up will do.
        glm::vec3 alt = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
        right = glm::cross(alt, f);
        rightSquared = glm::dot(right, right);
    }
    right = right * (1.0f / std::sqrt(rightSquared));
    glm::vec3 newUp = glm::cross(f, right);
    glm::mat3 m(right, newUp, f);
    return glm::normalize(glm::quat_cast(m));
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

float deltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

} // namespace tb
