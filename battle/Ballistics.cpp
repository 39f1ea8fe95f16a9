/*
 * Solves a shell's flight over flat ground directly, and searches for the force that covers a
 * wanted distance. Flight time feeds landing distance, which the search evaluates for one force
 * after another along a fixed direction.
 */
#include "battle/Ballistics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb::Ballistics {

namespace {

float horizontal(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A unit direction and its horizontal part, worked out once for the many forces a search tries.
struct Launch {
    // across is computed from unit, so unit must stay declared first; the direction must not be
    // zero.
    explicit Launch(const glm::vec3& direction) : unit(glm::normalize(direction)), across(horizontal(unit)) {}
    glm::vec3 unit;
    float across;
};

float flightTimeOf(const glm::vec3& muzzle, const Launch& launch, float force, float g) {
    float vy = force * launch.unit.y;
    float height = std::max(muzzle.y, 0.0f);
    // The later root of height + vy*t - g*t*t/2 = 0, with g above zero: vy 12, height 1.25 and g
    // 10 give (12 + 13) / 10 = 2.5 seconds.
    return (vy + std::sqrt(vy * vy + 2.0f * g * height)) / g;
}

float landingDistanceOf(const glm::vec3& muzzle, const Launch& launch, float force, float g) {
    return force * launch.across * flightTimeOf(muzzle, launch, force, g);
}

} // namespace

float flightTime(const glm::vec3& muzzle, const glm::vec3& direction, float force, float g) {
    return flightTimeOf(muzzle, Launch(direction), force, g);
}

float landingDistance(const glm::vec3& muzzle, const glm::vec3& direction, float force, float g) {
    return landingDistanceOf(muzzle, Launch(direction), force, g);
}

std::optional<float> forceForDistance(const glm::vec3& muzzle, const glm::vec3& direction, float horizontalDistance,
                                      float minForce, float maxForce, float g) {
    const Launch launch(direction);
    if (landingDistanceOf(muzzle, launch, maxForce, g) < horizontalDistance) return std::nullopt;
    if (landingDistanceOf(muzzle, launch, minForce, g) >= horizontalDistance) return minForce;
    float lo = minForce, hi = maxForce;
    // Distance grows with force, so hi keeps reaching the target while lo falls short; thirty
    // halvings close the gap to about float precision.
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (lo + hi);
        if (landingDistanceOf(muzzle, launch, mid, g) < horizontalDistance) lo = mid;
        else hi = mid;
    }
    return hi;
}

float gravity() {
    if (PhysicsSystem* physics = PhysicsSystem::current()) return -physics->settings().gravity.y;
    return -PhysicsSettings::project().gravity.y;
}

} // namespace tb::Ballistics
