#pragma once
// Rotation helpers in the game's conventions: X right, Y up, Z forward; Euler angles in degrees
// applied Z, then X, then Y (yaw last), as authored data and dumps write them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q); // each angle in [0, 360)

// Rotation whose forward (+Z) is `forward` and whose up is as near `up` as possible.
// A zero forward gives the identity; a forward parallel to `up` picks another up.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

float moveTowards(float current, float target, float maxDelta);
float lerpClamped(float a, float b, float t);
float deltaAngle(float currentDeg, float targetDeg); // shortest signed difference in degrees

// A point or direction seen from above: its place on the ground (x, z), height dropped.
inline glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

} // namespace tb
