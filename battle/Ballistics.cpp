#include "battle/Ballistics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb::Ballistics {

namespace {

float horizontal(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

} // namespace

float flightTime(const glm::vec3& muzzle, const glm::vec3& direction, float force, float g) {
    glm::vec3 d = glm::normalize(direction);
    float vy = force * d.y;
    float height = std::max(muzzle.y, 0.0f);
    return (vy + std::sqrt(vy * vy + 2.0f * g * height)) / g;
}

float landingDistance(const glm::vec3& muzzle, const glm::vec3& direction, float force, float g) {
    return force * horizontal(glm::normalize(direction)) * flightTime(muzzle, direction, force, g);
}

std::optional<float> forceForDistance(const glm::vec3& muzzle, const glm::vec3& direction, float horizontalDistance,
                                      float minForce, float maxForce, float g) {
    if (landingDistance(muzzle, direction, maxForce, g) < horizontalDistance) return std::nullopt;
    if (landingDistance(muzzle, direction, minForce, g) >= horizontalDistance) return minForce;
    float lo = minForce, hi = maxForce;
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (lo + hi);
        if (landingDistance(muzzle, direction, mid, g) < horizontalDistance) lo = mid;
        else hi = mid;
    }
    return hi;
}

float gravity() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) return -physics->settings().gravity.y;
    return -PhysicsSettings::project().gravity.y;
}

} // namespace tb::Ballistics
