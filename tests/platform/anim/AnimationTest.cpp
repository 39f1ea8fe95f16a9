// Keyframe sampling, clips and the animator state, headless.
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorState.h"

namespace tb {
namespace {

// The axis must have unit length for angleAxis, which (0, 1, 0) has. Angles go in as degrees so
// the key tables below stay readable.
glm::quat yaw(float deg) { return glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)); }
// Turns +Z by the quaternion and reads the heading back from x and z: yaw(90) moves +Z to +X, and
// atan2(1, 0) gives 90. The result lies between -180 and 180, so a turn of 300 degrees reads as
// -60. It is only meaningful for rotations about Y.
float yawOf(const glm::quat& q) {
    glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(KeyframeTrack, LinearTable) {
    Vec3Track t;
    t.add(0.0f, {0, 0, 0}).add(1.0f, {10, 0, 0}).add(3.0f, {10, 20, 0});
    struct Case {
        float time;
        glm::vec3 expected;
    };
    // The times cover before the first key, on the keys, between them and after the last. Outside
    // the keys the end value holds. At 2.0 the sample is halfway between the keys at 1 and 3, so y
    // is 20 * 0.5 = 10, which also shows that uneven key spacing is taken into account.
    const Case cases[] = {
        {-1.0f, {0, 0, 0}},  {0.0f, {0, 0, 0}},   {0.25f, {2.5f, 0, 0}}, {1.0f, {10, 0, 0}},
        {2.0f, {10, 10, 0}}, {3.0f, {10, 20, 0}}, {9.0f, {10, 20, 0}},
    };
    for (const Case& c : cases) {
        glm::vec3 v = t.sample(c.time);
        EXPECT_NEAR(glm::length(v - c.expected), 0.0f, 1e-4f) << "t=" << c.time;
    }
}

TEST(KeyframeTrack, KeysAreKeptInTimeOrder) {
    FloatTrack t;
    // Added out of order on purpose. The sample at 1.5 gives 15 only if the keys 10 and 20 end up
    // as neighbours.
    t.add(2.0f, 20.0f).add(0.0f, 0.0f).add(1.0f, 10.0f);
    EXPECT_FLOAT_EQ(t.keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(t.keys[2].time, 2.0f);
    EXPECT_NEAR(t.sample(1.5f), 15.0f, 1e-4f);
}

TEST(KeyframeTrack, StepHoldsTheLastKey) {
    FloatTrack t;
    t.interpolation = Interpolation::Step;
    t.add(0.0f, 1.0f).add(1.0f, 2.0f);
    EXPECT_FLOAT_EQ(t.sample(0.99f), 1.0f);
    // A key takes effect exactly at its own time, not just after it.
    EXPECT_FLOAT_EQ(t.sample(1.0f), 2.0f);
}

TEST(KeyframeTrack, SmoothPassesThroughKeysEasesAtTheEnds) {
    FloatTrack t;
    t.interpolation = Interpolation::Smooth;
    t.add(0.0f, 0.0f).add(1.0f, 1.0f).add(2.0f, 2.0f);
    EXPECT_NEAR(t.sample(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(t.sample(1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(t.sample(2.0f), 2.0f, 1e-5f);
    // Zero slope at the first key: slower than linear right after it.
    EXPECT_LT(t.sample(0.1f), 0.1f);
    // Straight through the middle key (tangent = average slope = 1).
    EXPECT_NEAR(t.sample(1.01f) - t.sample(0.99f), 0.02f, 1e-3f);
    // Monotonic keys give a monotonic curve here.
    float prev = -1.0f;
    // 41 samples from 0 to 2.0 in steps of 0.05 cross both segments. prev starts below the first
    // value, so the first comparison holds.
    for (int i = 0; i <= 40; ++i) {
        float v = t.sample(static_cast<float>(i) * 0.05f);
        EXPECT_GE(v, prev);
        prev = v;
    }
}

TEST(KeyframeTrack, EmptyAndSingleKey) {
    Vec3Track empty;
    EXPECT_EQ(empty.sample(1.0f), glm::vec3(0.0f));
    QuatTrack q;
    // glm::quat takes w first, so this is the identity rotation, not a half turn about X.
    EXPECT_EQ(q.sample(1.0f), glm::quat(1, 0, 0, 0));
    FloatTrack one;
    one.add(0.5f, 3.0f);
    EXPECT_FLOAT_EQ(one.sample(0.0f), 3.0f);
    EXPECT_FLOAT_EQ(one.sample(5.0f), 3.0f);
}

TEST(KeyframeTrack, RotationLinearIsSlerp) {
    QuatTrack t;
    t.add(0.0f, yaw(0.0f)).add(1.0f, yaw(90.0f));
    EXPECT_NEAR(yawOf(t.sample(0.5f)), 45.0f, 1e-3f);
    // The quarter point is what tells slerp from a normalised linear blend. Both give 45 degrees
    // halfway, but the blend would give about 21.6 here instead of 22.5.
    EXPECT_NEAR(yawOf(t.sample(0.25f)), 22.5f, 1e-3f);
}

TEST(KeyframeTrack, RotationSpinAcrossTheFullTurn) {
    // A rotor: 0, 120, 240, 360 degrees.
    QuatTrack t;
    // Neighbouring keys are 120 degrees apart, so the shorter way round is also the intended
    // direction. With keys at 0 and 360 alone, both ends would be the same orientation and no turn
    // would remain between them.
    for (int i = 0; i <= 3; ++i) t.add(static_cast<float>(i), yaw(120.0f * static_cast<float>(i)));
    EXPECT_NEAR(yawOf(t.sample(0.5f)), 60.0f, 1e-3f);
    // A half turn can read as 180 or -180, depending on the sign of a tiny rounding error in x,
    // hence the absolute value.
    EXPECT_NEAR(std::abs(yawOf(t.sample(1.5f))), 180.0f, 1e-2f);
    EXPECT_NEAR(yawOf(t.sample(2.5f)), -60.0f, 1e-3f); // 300 degrees
}

TEST(KeyframeTrack, RotationSmoothPassesThroughKeys) {
    QuatTrack t;
    t.interpolation = Interpolation::Smooth;
    t.add(0.0f, yaw(0.0f)).add(1.0f, yaw(60.0f)).add(2.0f, yaw(90.0f)).add(3.0f, yaw(200.0f));
    for (int i = 0; i <= 3; ++i) {
        glm::quat k = t.keys[static_cast<std::size_t>(i)].value;
        glm::quat s = t.sample(static_cast<float>(i));
        // q and -q are the same rotation, so the dot product of two matching unit quaternions may
        // be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(k, s)), 1.0f, 1e-4f) << "key " << i;
    }
    // Easing means the midpoint need not be 30 degrees. It only has to stay between the two keys,
    // without overshoot.
    float mid = yawOf(t.sample(0.5f));
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 60.0f);
}

// Shared by the clip and animator tests, whose numbers depend on these keys. The root runs to 4 s
// and the rotor only to 1 s, so the clip length comes from the longest track. The root is bound
// first, and the tests rely on finding it at poses[0].
std::shared_ptr<AnimationClip> flightClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Fly";
    ClipBinding& root = clip->binding("");
    root.position.add(0.0f, {0, 0, 0}).add(2.0f, {0, 10, 0}).add(4.0f, {20, 10, 0});
    root.rotation.add(0.0f, yaw(0.0f)).add(4.0f, yaw(90.0f));
    clip->binding("Rotor").rotation.add(0.0f, yaw(0.0f)).add(1.0f, yaw(90.0f));
    return clip;
}

TEST(AnimationClip, SamplesEveryBindingAndClampsOrLoops) {
    auto clip = flightClip();
    EXPECT_FLOAT_EQ(clip->length(), 4.0f);
    std::vector<SampledPose> poses;
    // Time 1.0 is halfway between the root keys at 0 and 2, so y is 5. A has flag is set only for
    // a track with keys, so a caller can leave the other parts of the transform alone.
    clip->sample(1.0f, poses);
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(*poses[0].path, "");
    EXPECT_TRUE(poses[0].hasPosition);
    EXPECT_TRUE(poses[0].hasRotation);
    EXPECT_FALSE(poses[0].hasScale);
    EXPECT_NEAR(poses[0].position.y, 5.0f, 1e-4f);
    EXPECT_EQ(*poses[1].path, "Rotor");
    EXPECT_FALSE(poses[1].hasPosition);

    clip->sample(10.0f, poses); // not looping: the last pose holds
    EXPECT_NEAR(poses[0].position.x, 20.0f, 1e-4f);
    clip->loop = true;
    clip->sample(5.0f, poses); // wraps to 1.0
    EXPECT_NEAR(poses[0].position.y, 5.0f, 1e-4f);
    // 8.0 is exactly two lengths of 4, and a whole multiple wraps to the start rather than the
    // end.
    EXPECT_FLOAT_EQ(clip->wrapTime(8.0f), 0.0f);

    SampledPose p;
    EXPECT_TRUE(clip->samplePath("Rotor", 0.5f, p));
    EXPECT_NEAR(yawOf(p.rotation), 45.0f, 1e-3f);
    EXPECT_FALSE(clip->samplePath("Nope", 0.5f, p));
    // The override replaces the 4 s derived from the keys.
    clip->lengthOverride = 2.0f;
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);
}

TEST(AnimatorState, PlaysOnTheClockWhileEnabled) {
    AnimatorState a(flightClip());
    a.update(1.0f);
    EXPECT_FALSE(a.isPlaying()); // disabled
    a.setEnabled(true);
    // The update that enters the clip does not spend its 0.1 s on it, so time starts at exactly 0
    // and later sums stay simple.
    a.update(0.1f); // enters the clip at time 0
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FLOAT_EQ(a.time(), 0.0f);
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.time(), 1.0f);
    std::vector<SampledPose> poses;
    a.sample(poses);
    ASSERT_FALSE(poses.empty());
    EXPECT_NEAR(poses[0].position.y, 5.0f, 1e-4f);
    a.speed = 2.0f;
    // At speed 2, half a second adds 1.0 to the clip time: 1.0 + 0.5 * 2 = 2.0.
    a.update(0.5f);
    EXPECT_FLOAT_EQ(a.time(), 2.0f);
    // 2.0 + 5 * 2 = 12 is well past the 4 s length, and the clip does not loop, so it finishes.
    a.update(5.0f);
    EXPECT_TRUE(a.finished());
}

TEST(AnimatorState, FlightWaitsForTheEngineStartParameter) {
    AnimatorState a(flightClip());
    a.setStartCondition("engineStartTime", 0.0f);
    EXPECT_TRUE(a.hasFloat("engineStartTime"));
    a.setEnabled(true);
    // The parameter still equals the threshold of 0, and equality does not start the clip: the
    // value has to rise above it. While waiting, sample yields no poses at all.
    for (int i = 0; i < 10; ++i) a.update(0.1f);
    EXPECT_EQ(a.phase(), AnimatorPhase::Waiting);
    std::vector<SampledPose> poses;
    a.sample(poses);
    EXPECT_TRUE(poses.empty());
    a.setFloat("engineStartTime", 0.5f);
    EXPECT_FLOAT_EQ(a.getFloat("engineStartTime"), 0.5f);
    // This update sees the condition met and enters at time 0; the next one is the first to
    // advance the clip.
    a.update(0.1f);
    EXPECT_TRUE(a.isPlaying());
    a.update(0.5f);
    EXPECT_FLOAT_EQ(a.time(), 0.5f);
    // The clip runs on the clock, not on the parameter's value.
    a.setFloat("engineStartTime", 3.0f);
    a.update(0.5f);
    EXPECT_FLOAT_EQ(a.time(), 1.0f);
}

TEST(AnimatorState, DisableFreezesReenableRestartsFromEntry) {
    AnimatorState a(flightClip());
    a.declareFloat("speed", 1.0f);
    a.setEnabled(true);
    // A zero step is enough to enter the clip, so the 1.5 s that follow count in full.
    a.update(0.0f);
    a.update(1.5f);
    a.setFloat("speed", 7.0f);
    a.setEnabled(false);
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.time(), 1.5f); // frozen
    EXPECT_FALSE(a.isPlaying());
    // Enabling again resets phase, time and parameters at once, before any update runs.
    a.setEnabled(true);
    EXPECT_EQ(a.phase(), AnimatorPhase::Waiting);
    EXPECT_FLOAT_EQ(a.time(), 0.0f);
    EXPECT_FLOAT_EQ(a.getFloat("speed"), 1.0f); // back to its default

    AnimatorState keep(flightClip());
    keep.keepStateOnDisable = true;
    keep.setEnabled(true);
    keep.update(0.0f);
    keep.update(1.5f);
    keep.setEnabled(false);
    keep.setEnabled(true);
    // With the state kept there is no second entry step: 1.5 + 0.5 = 2.0 straight away.
    keep.update(0.5f);
    EXPECT_FLOAT_EQ(keep.time(), 2.0f);
}

TEST(AnimatorState, UnknownParametersReadZeroAndSetDeclares) {
    AnimatorState a;
    // Reading an unknown parameter gives 0 and does not declare it; setting it does.
    EXPECT_FLOAT_EQ(a.getFloat("x"), 0.0f);
    EXPECT_FALSE(a.hasFloat("x"));
    a.setFloat("x", 2.0f);
    EXPECT_TRUE(a.hasFloat("x"));
    EXPECT_FLOAT_EQ(a.getFloat("x"), 2.0f);
    a.setEnabled(true);
    a.update(1.0f); // no clip: stays waiting, no crash
    EXPECT_FALSE(a.isPlaying());
}

} // namespace
} // namespace tb
