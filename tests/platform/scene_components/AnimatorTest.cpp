/*
 * Drives an Animator through whole runtime frames and compares the pose it writes to its object's
 * transform with values worked out by hand from the keys. Each test builds its own Runtime, so its
 * game clock and objects start fresh. The keys and flags are set first, then frames are run,
 * because the clip advances only as frames pass. Clips with a start parameter stay at time zero
 * until that parameter is set; the rotor has none and runs from its first frame.
 */
#include <gtest/gtest.h>

#include <cmath>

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

    // Three seconds have already passed, yet the clip begins at zero here: the ten frames that
    // follow bring it to 1.0, not 4.0.
    animator->setFloat("engineStartTime", 3.0f);
    for (int i = 0; i < 10; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(animator->clipTime(), 1.0f, 1e-4f);
    glm::vec3 half = flyer->transform().position();
    EXPECT_NEAR(half.y, 5.0f, 1e-3f) << "smooth step is symmetric at the middle";

    runtime.time().timeScale = 0.0f;
    for (int i = 0; i < 10; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(animator->clipTime(), 1.0f, 1e-4f) << "a paused game freezes the flight";
    runtime.time().timeScale = 1.0f;
    // Two more seconds take the clip to 3.0, past its last key at 2.0, so this checks the hold and
    // not just the arrival.
    for (int i = 0; i < 20; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(flyer->transform().position().z, 20.0f, 1e-3f) << "the last key holds";
    EXPECT_NEAR(flyer->transform().eulerAngles().y, 90.0f, 1e-2f);
}

// A rotor: a looping quarter-turn clip at a constant rate, keyed relative to where the rotor sits.
TEST(Animator, ALoopingRelativeClipSpinsInPlaceAtAConstantRate) {
    Runtime runtime;
    GameObject* heli = runtime.createObject("Helicopter");
    GameObject* rotor = runtime.createObject("Rotor");
    rotor->transform().setParent(&heli->transform(), false);
    rotor->transform().setLocalPosition({0, 2.5f, 0.1f});
    auto* spin = rotor->addComponent<Animator>();
    spin->loop = true;
    spin->smooth = false;
    spin->relative = true;
    // Five keys from 0 to 360 degrees over 0.4 s; the last is the same rotation as the first, so
    // the loop wraps without a jump.
    for (int i = 0; i <= 4; ++i) spin->keys.push_back({0.1f * i, {0, 0, 0}, {0, 90.0f * i, 0}});
    struct Sample {
        int frames; // of 1/80 s since the clip started
        float yaw;  // degrees about the mast
    };
    // Frame 24 is 0.3 s, 270 degrees or -90; frame 36 is 0.45 s, which wraps to 0.05 s and so 45
    // degrees.
    const Sample samples[] = {{4, 45.0f}, {8, 90.0f}, {12, 135.0f}, {24, -90.0f}, {36, 45.0f}, {40, 90.0f}};
    int done = 0;
    for (const Sample& s : samples) {
        for (; done < s.frames; ++done) runtime.frame(1.0f / 80.0f);
        SCOPED_TRACE(s.frames);
        // Compares where the blade points, since Euler angles can describe one rotation in several
        // ways.
        const glm::vec3 blade = rotor->transform().localRotation() * glm::vec3(0, 0, 1);
        const float r = glm::radians(s.yaw);
        EXPECT_NEAR(glm::distance(blade, glm::vec3(std::sin(r), 0, std::cos(r))), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::distance(rotor->transform().localPosition(), glm::vec3(0, 2.5f, 0.1f)), 0.0f, 1e-5f)
            << "the rotor stays on its mast";
    }
}

// A flight keyed relative to its start: it begins wherever the flyer was put, along the flyer's own
// heading, and a re-enabled animator waits for its parameter again instead of resuming.
TEST(Animator, ARelativeFlightStartsFromThePlacedPoseAndReEnablingRestartsIt) {
    Runtime runtime;
    GameObject* flyer = runtime.createObject("Flyer");
    flyer->transform().setPosition({10, 0, 5});
    flyer->transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))); // facing -z
    auto* flight = flyer->addComponent<Animator>();
    flight->startParameter = "engineStartTime";
    flight->relative = true;
    // Turned by 180 degrees, the offset (0, 4, 20) becomes (0, 4, -20), which added to (10, 0, 5)
    // gives (10, 4, -15).
    flight->keys = {{0.0f, {0, 0, 0}, {0, 0, 0}}, {1.0f, {0, 4, 20}, {0, 0, 0}}};
    flight->setFloat("engineStartTime", 0.5f);
    for (int i = 0; i < 12; ++i) runtime.frame(0.1f);
    EXPECT_NEAR(glm::distance(flyer->transform().position(), glm::vec3(10, 4, -15)), 0.0f, 1e-3f)
        << "twenty units along its own heading";

    flyer->setActive(false);
    flyer->transform().setPosition({10, 0, 5});
    flyer->setActive(true);
    // Switching the object off and on has cleared the parameter, which is what keeps the flight
    // parked below.
    EXPECT_FLOAT_EQ(flight->getFloat("engineStartTime"), 0.0f);
    EXPECT_FALSE(flight->playing());
    for (int i = 0; i < 5; ++i) runtime.frame(0.1f);
    EXPECT_EQ(flyer->transform().position(), glm::vec3(10, 0, 5)) << "parked until its engine starts again";
}

} // namespace
} // namespace tb
