#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/Ballistics.h"
#include "enemy/GunLaying.h"
#include "platform/core/Random.h"

namespace tb {
namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A gun on a pivot 1.6 above the ground, its muzzle 2.15 ahead of the pivot and resting 4 degrees up,
// firing at the least force of 15: how far ahead of the hull's centre the shell lands.
float ballisticLanding(float degrees) {
    const float pitch = glm::radians(4.0f - degrees);
    const glm::vec3 direction{0.0f, std::sin(pitch), std::cos(pitch)};
    const glm::vec3 muzzle = glm::vec3(0.0f, 1.6f, 0.4f) + direction * 2.15f;
    return Ballistics::landingDistance(muzzle, direction, 15.0f, 9.81f) + muzzle.z;
}

struct Curve {
    std::string name;
    std::function<float(float)> lands; // never grows with the depression
    float maxDepression;
};

std::vector<Curve> curves() {
    return {
        {"ballistic", ballisticLanding, 30.0f},
        {"ballistic, an odd range of depressions", ballisticLanding, 27.3f},
        {"straight", [](float d) { return 12.0f - 0.2f * d; }, 30.0f},
        // Flat stretches: equal distances over many depressions, where ties decide.
        {"steps", [](float d) { return 12.0f - 0.5f * std::floor(d / 3.0f); }, 30.0f},
        {"steep then flat", [](float d) { return d < 2.0f ? 14.0f - 2.0f * d : 10.0f - 0.01f * d; }, 10.0f},
    };
}

// Distances a crew meets look after look: a target drifting in and out of the band where the gun is
// lowered, now and then jumping (another target), sometimes exactly at a landing distance.
std::vector<float> distances(const Curve& curve, unsigned seed) {
    Pcg32 random(seed);
    const float nearest = curve.lands(curve.maxDepression), farthest = curve.lands(0.0f);
    std::vector<float> out;
    float d = 0.5f * (nearest + farthest);
    for (int i = 0; i < 3000; ++i) {
        float roll = random.next01();
        if (roll < 0.02f) d = random.range(nearest - 2.0f, farthest + 2.0f);
        else if (roll < 0.03f) d = curve.lands(curve.maxDepression * random.next01());
        else if (roll < 0.035f) d = random.next01() < 0.5f ? nearest : farthest;
        else d += random.range(-0.08f, 0.08f);
        out.push_back(d);
    }
    return out;
}

TEST(GunLayingTest, LaysTheGunExactlyAsThePlainHalvingDoesWithFewerTries) {
    for (const Curve& curve : curves()) {
        for (unsigned seed : {1u, 7u, 23u}) {
            SCOPED_TRACE(curve.name + ", seed " + std::to_string(seed));
            GunLaying laying;
            long plainTries = 0;
            auto countedPlain = [&](float d) {
                ++plainTries;
                return curve.lands(d);
            };
            int lowered = 0, mismatches = 0;
            for (float distance : distances(curve, seed)) {
                float expected = GunLaying::plain(countedPlain, distance, curve.maxDepression);
                float got = laying.lay(curve.lands, distance, curve.maxDepression);
                if (!sameBits(expected, got)) {
                    ++mismatches;
                    ADD_FAILURE() << "distance " << distance << ": " << got << " instead of " << expected;
                }
                lowered += expected > 0.0f && expected < curve.maxDepression;
                if (mismatches > 5) return;
            }
            // Many looks lower the gun part way, where the plain rule tries fourteen times.
            EXPECT_GT(lowered, 1000);
            EXPECT_LT(laying.tries() * 2, plainTries);
        }
    }
}

TEST(GunLayingTest, TheEndsAndTiesAreDecidedAsThePlainRuleDecidesThem) {
    const Curve curve = curves()[0];
    const float max = curve.maxDepression;
    // The plain rule's own halving points, whose landing distances give exact ties.
    std::vector<float> halvingPoints;
    for (float lo = 0.0f, hi = max; hi - lo > max / 64.0f;) {
        float mid = 0.5f * (lo + hi);
        halvingPoints.push_back(mid);
        (halvingPoints.size() % 2 ? lo : hi) = mid;
    }
    std::vector<float> cases = {curve.lands(0.0f), curve.lands(max), std::nextafter(curve.lands(0.0f), 0.0f),
                                std::nextafter(curve.lands(max), 100.0f), curve.lands(max) - 1.0f,
                                curve.lands(0.0f) + 1.0f};
    for (float at : halvingPoints) cases.push_back(curve.lands(at));
    GunLaying laying;
    for (int pass = 0; pass < 2; ++pass) {
        for (float distance : cases) {
            SCOPED_TRACE(distance);
            // Each case after a look that lowered the gun half way, so the search starts from a hint.
            laying.lay(curve.lands, curve.lands(0.5f * max), max);
            EXPECT_TRUE(sameBits(laying.lay(curve.lands, distance, max), GunLaying::plain(curve.lands, distance, max)));
        }
        laying.forget();
    }
    EXPECT_EQ(GunLaying::plain(curve.lands, curve.lands(0.0f), max), 0.0f);
    EXPECT_EQ(GunLaying::plain(curve.lands, curve.lands(max), max), max);
}

TEST(GunLayingTest, ANewRangeOfDepressionsStartsAfresh) {
    const Curve curve = curves()[0];
    GunLaying laying;
    const float distance = curve.lands(12.0f);
    for (float max : {30.0f, 20.0f, 13.0f, 30.0f, 11.0f}) {
        SCOPED_TRACE(max);
        EXPECT_TRUE(sameBits(laying.lay(curve.lands, distance, max), GunLaying::plain(curve.lands, distance, max)));
    }
}

} // namespace
} // namespace tb
