// The rotation helpers: a look rotation faces where it is asked to, and gives the very bits of the
// plain glm composition (lengths and normals through glm::length and glm::normalize), since hulls
// and turrets turned by it must move the same in every run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/MathUtil.h"

namespace tb {
namespace {

// The look rotation written out with glm's own length and normalize, nothing shared.
glm::quat plainLookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    glm::vec3 f = forwardIn / len;
    glm::vec3 up = glm::length(upIn) < 1e-6f ? glm::vec3(0, 1, 0) : glm::normalize(upIn);
    glm::vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        glm::vec3 alt = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
        right = glm::cross(alt, f);
    }
    right = glm::normalize(right);
    glm::vec3 newUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, newUp, f)));
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(LookRotation, GivesThePlainCompositionBitForBitAndFacesTheForward) {
    const glm::vec3 forwards[] = {
        {0.0f, 0.0f, 1.0f},     {0.0f, 0.0f, -1.0f},   {-0.0f, 0.0f, -1.0f},   {1.0f, 0.0f, 0.0f},
        {-1.0f, -0.0f, 0.0f},   {0.6f, 0.0f, 0.8f},    {0.3f, -0.2f, -0.93f},  {12.0f, 3.0f, -40.0f},
        {0.0f, 1.0f, 0.0f},     {0.0f, -2.0f, 0.0f},   {1e-3f, 1.0f, 0.0f},    {0.7071068f, 0.0f, 0.7071068f},
        {std::sin(1.3f), 0.0f, std::cos(1.3f)},        {std::sin(-2.9f), 0.0f, std::cos(-2.9f)},
    };
    const glm::vec3 ups[] = {
        {0.0f, 1.0f, 0.0f},  {-0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -0.0f}, {0.0f, 3.0f, 0.0f},
        {0.0f, 0.0f, 0.0f},  {1.0f, 0.0f, 0.0f},  {0.2f, 0.9f, 0.1f},  {0.0f, -1.0f, 0.0f},
    };
    for (const glm::vec3& f : forwards)
        for (const glm::vec3& up : ups) {
            const glm::quat got = lookRotation(f, up);
            const glm::quat want = plainLookRotation(f, up);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(bits(got[i]), bits(want[i]))
                    << "forward " << f.x << ' ' << f.y << ' ' << f.z << ", up " << up.x << ' ' << up.y << ' ' << up.z
                    << ", component " << i;
            const glm::vec3 facing = got * glm::vec3(0, 0, 1);
            const glm::vec3 wanted = glm::normalize(f);
            EXPECT_NEAR(facing.x, wanted.x, 1e-5f);
            EXPECT_NEAR(facing.y, wanted.y, 1e-5f);
            EXPECT_NEAR(facing.z, wanted.z, 1e-5f);
        }
}

TEST(LookRotation, NoForwardGivesNoTurn) {
    EXPECT_EQ(lookRotation(glm::vec3(0.0f)), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(lookRotation(glm::vec3(1e-8f, 0.0f, 0.0f), glm::vec3(0, 1, 0)), glm::quat(1, 0, 0, 0));
}

} // namespace
} // namespace tb
