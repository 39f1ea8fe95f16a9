/*
 * Checks the force search against a plain bisection on 20000 random shots. Both must agree on
 * whether the distance can be reached and, if so, return the same float bit for bit. The fixed
 * seed makes a failing index repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "battle/Ballistics.h"
#include "platform/core/Random.h"

namespace tb {
namespace {

// The force search as thirty plain halvings, every one of them tried.
std::optional<float> thirtyHalvings(const glm::vec3& muzzle, const glm::vec3& direction, float distance, float minForce,
                                    float maxForce, float g) {
    if (Ballistics::landingDistance(muzzle, direction, maxForce, g) < distance) return std::nullopt;
    if (Ballistics::landingDistance(muzzle, direction, minForce, g) >= distance) return minForce;
    float lo = minForce, hi = maxForce;
    // Throughout the loop lo falls short and hi reaches the distance, so hi is the answer. With
    // forces from 5 up and a range of at most about 30, some 26 halvings bring the two to
    // neighbouring floats; later ones change nothing.
    for (int i = 0; i < 30; ++i) {
        float mid = 0.5f * (lo + hi);
        (Ballistics::landingDistance(muzzle, direction, mid, g) < distance ? lo : hi) = mid;
    }
    return hi;
}

TEST(BallisticsTest, TheForceSearchEndsWithTheForceOfThirtyHalvings) {
    Pcg32 random(11);
    int searched = 0;
    for (int i = 0; i < 20000; ++i) {
        const float pitch = glm::radians(random.range(-30.0f, 40.0f));
        const float yaw = random.range(0.0f, 6.2831853f);
        const glm::vec3 direction{std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
        const glm::vec3 muzzle{random.range(-100.0f, 100.0f), random.range(0.2f, 3.0f), random.range(-100.0f, 100.0f)};
        const float minForce = random.range(5.0f, 20.0f), maxForce = minForce + random.range(0.001f, 30.0f);
        const float distance = random.range(0.0f, 60.0f);
        const std::optional<float> expected = thirtyHalvings(muzzle, direction, distance, minForce, maxForce, 9.81f);
        const std::optional<float> got = Ballistics::forceForDistance(muzzle, direction, distance, minForce, maxForce, 9.81f);
        ASSERT_EQ(expected.has_value(), got.has_value()) << i;
        if (!expected) continue;
        searched += *expected != minForce;
        ASSERT_EQ(std::memcmp(&*expected, &*got, sizeof(float)), 0) << i << ": " << *got << " instead of " << *expected;
    }
    // Shots answered by minForce or by no force skip the halving, so this makes sure that enough
    // of them really went through it.
    EXPECT_GT(searched, 2000);
}

} // namespace
} // namespace tb
