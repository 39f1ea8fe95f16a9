#pragma once
// Where a shell from a tank's gun comes down: the shared arithmetic of everyone who aims by the charge
// (the autopilot and the enemies). A shell flies from the muzzle along its direction at the launch
// force under gravity and lands on flat ground at height 0.
#include <optional>

#include <glm/glm.hpp>

namespace tb::Ballistics {

// Horizontal distance from the muzzle at which a shell launched at `force` comes down to height 0.
float landingDistance(const glm::vec3& muzzle, const glm::vec3& direction, float force, float gravity);

// Launch force (before the gun's own-speed bonus) that lands a shell `horizontalDistance` away;
// the minimum force when even that carries farther, none when the maximum falls short.
std::optional<float> forceForDistance(const glm::vec3& muzzle, const glm::vec3& direction, float horizontalDistance,
                                      float minForce, float maxForce, float gravity);

// Seconds a shell launched at `force` is in the air before it lands.
float flightTime(const glm::vec3& muzzle, const glm::vec3& direction, float force, float gravity);

// The scene's gravity (downwards, positive): the running physics' own, else the project's setting.
float gravity();

} // namespace tb::Ballistics
