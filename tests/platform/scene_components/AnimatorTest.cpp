#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {

TEST(Animator, TheFlightWaitsForItsParameterThenFollowsTheKeysOnTheGameClock) {
    Runtime runtime;
    GameObject* flyer = runtime.createObject("Flyer");
    auto* animator = flyer->addComponent<Animator>();
    animator->startParameter = "engineStartTime";
    animator->keys = {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, 10, 20}, {0, 90, 0}}};
    for (int i = 0; i < 30; ++i) runtime.frame(0.1f);
    EXPECT_FLOAT_EQ(animator->clipTime(), 0.0f) << "parked until the engine starts";

    animator->setFloat("engineStartTime", 3.0f);
    for (int i = 0; i < 10; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(animator->clipTime(), 1.0f, 1e-4f);
    glm::vec3 half = flyer->transform().position();
    EXPECT_NEAR(half.y, 5.0f, 1e-3f) << "smooth step is symmetric at the middle";

    runtime.time().timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(animator->clipTime(), 1.0f, 1e-4f) << "a paused game freezes the flight";
    runtime.time().timeScale = 1.0f;
    for (int i = 0; i < 20; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(flyer->transform().position().z, 20.0f, 1e-3f) << "the last key holds";
    EXPECT_NEAR(flyer->transform().eulerAngles().y, 90.0f, 1e-2f);
}

} // namespace
} // namespace tb
