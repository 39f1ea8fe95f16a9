// Particle timing and simulation, headless.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/ParticleEmitter.h"

namespace tb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Advances in whole steps of dt. The step count is rounded, not truncated, because a quotient such
// as 0.5 / kDt may land just under 30 and would lose a step.
void run(ParticleEmitter& e, float seconds, float dt = kDt) {
    int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) e.update(dt);
}

// Baseline for the timing tests: 10 particles per second for 1 s, each living 0.5 s and standing
// still. Tests change only the fields they are about, so a new value here shifts the expected
// counts of many of them.
ParticleEmitterDesc steadyDesc() {
    ParticleEmitterDesc d;
    d.duration = 1.0f;
    d.looping = false;
    d.rateOverTime = 10.0f;
    d.startLifetime = 0.5f;
    d.startSpeed = 0.0f;
    return d;
}

TEST(ParticleEmitter, NotPlayingUntilPlayed) {
    ParticleEmitter e(steadyDesc());
    EXPECT_FALSE(e.isPlaying());
    // Updates before play must neither emit nor move the emitter into the playing state.
    run(e, 1.0f);
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_FALSE(e.isPlaying());
}

TEST(ParticleEmitter, NonLoopingEmitsForItsDurationThenStopsWhenTheLastParticleDies) {
    ParticleEmitter e(steadyDesc());
    e.play();
    EXPECT_TRUE(e.isPlaying());
    // 0.5 s at 10 per second gives 5, and none of them has reached the end of its life yet.
    run(e, 0.5f);
    EXPECT_EQ(e.aliveCount(), 5); // 10 per second, lifetime 0.5 s
    EXPECT_TRUE(e.isEmitting());
    run(e, 0.5f); // system time 1.0: emission over
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isPlaying()); // still playing while particles live
    EXPECT_GT(e.aliveCount(), 0);
    // Particles born just before 1.0 s die by about 1.5 s. Running to 1.55 s leaves a few steps of
    // margin before asking for an empty emitter.
    run(e, 0.55f);
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_FALSE(e.isPlaying());
    EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitter, DurationIsTheAuthoredValue) {
    ParticleEmitterDesc d = steadyDesc();
    d.duration = 2.5f;
    ParticleEmitter e(d);
    EXPECT_FLOAT_EQ(e.desc().duration, 2.5f);
}

TEST(ParticleEmitter, TotalEmittedMatchesRateTimesDuration) {
    ParticleEmitterDesc d = steadyDesc();
    // With a life far longer than the run nothing dies, so the alive count equals the number
    // emitted: 30 * 2 = 60. The run lasts 3 s to show that emission ends with the duration.
    d.startLifetime = 100.0f;
    d.rateOverTime = 30.0f;
    d.duration = 2.0f;
    ParticleEmitter e(d);
    e.play();
    run(e, 3.0f);
    EXPECT_EQ(e.aliveCount(), 60);
}

TEST(ParticleEmitter, EmissionDoesNotDependOnFrameLength) {
    // 12 per second is 0.4 of a particle per step at 1/30 s and 3 per step at 0.25 s. The fraction
    // has to carry over from step to step, or short steps would emit nothing.
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.25f}) {
        ParticleEmitterDesc d = steadyDesc();
        d.startLifetime = 100.0f;
        d.rateOverTime = 12.0f;
        ParticleEmitter e(d);
        e.play();
        run(e, 1.0f, dt);
        EXPECT_EQ(e.aliveCount(), 12) << "dt " << dt;
    }
}

TEST(ParticleEmitter, LoopingKeepsPlayingAndRefiresBursts) {
    ParticleEmitterDesc d;
    d.duration = 1.0f;
    d.looping = true;
    d.rateOverTime = 0.0f;
    d.bursts = {{0.0f, 5}, {0.5f, 2}};
    d.startLifetime = 100.0f;
    ParticleEmitter e(d);
    e.play();
    // One extra step fires the burst at 0 and puts the clock slightly past each later burst time,
    // so the checks do not sit on an edge.
    e.update(kDt);
    EXPECT_EQ(e.aliveCount(), 5);
    run(e, 0.5f);
    EXPECT_EQ(e.aliveCount(), 7);
    // These 2 s cross the bursts at 1.0, 1.5, 2.0 and 2.5, so the count grows from 7 by 5 + 2 + 5
    // + 2 to 21.
    run(e, 2.0f);                  // loops at 1.0 and 2.0 s
    EXPECT_EQ(e.aliveCount(), 21); // bursts of three loops (0, 1 and 2 s; 0.5, 1.5 and 2.5 s)
    EXPECT_TRUE(e.isPlaying());
    EXPECT_TRUE(e.isEmitting());
    // time() is the position within the current loop, not the total of about 2.5 s.
    EXPECT_NEAR(e.time(), 0.5f + kDt, 1e-3f);
}

TEST(ParticleEmitter, StopEndsEmissionAndPlayingAtOnceButParticlesLiveOn) {
    ParticleEmitterDesc d = steadyDesc();
    // Looping rules out the duration as the reason emission ends; only stop can end it here.
    d.looping = true;
    ParticleEmitter e(d);
    e.play();
    run(e, 0.3f);
    int alive = e.aliveCount();
    ASSERT_GT(alive, 0);
    e.stop();
    // Unlike a natural end, where the emitter counts as playing until its last particle dies, stop
    // ends the playing state immediately. Only isAlive still reports the remaining particles.
    EXPECT_FALSE(e.isPlaying());
    EXPECT_FALSE(e.isEmitting());
    EXPECT_TRUE(e.isAlive());
    EXPECT_EQ(e.aliveCount(), alive);
    run(e, 0.2f);
    EXPECT_LE(e.aliveCount(), alive); // none new
    // 0.6 s after stop exceeds the 0.5 s lifetime, so even the youngest particle is gone.
    run(e, 0.4f);
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitter, StopAndClearRemovesEverything) {
    ParticleEmitter e(steadyDesc());
    e.play();
    run(e, 0.3f);
    e.stop(StopMode::Clear);
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_FALSE(e.isAlive());
}

TEST(ParticleEmitter, PlayRestarts) {
    ParticleEmitterDesc d = steadyDesc();
    d.bursts = {{0.0f, 3}};
    ParticleEmitter e(d);
    e.play();
    run(e, 0.4f);
    e.play();
    // play drops the particles of the earlier run and sets the clock to 0 before any update.
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_FLOAT_EQ(e.time(), 0.0f);
    // Fires the burst of 3 again. The steady rate adds only 10 / 60 of a particle in one step, so
    // the count is exactly 3.
    e.update(kDt);
    EXPECT_EQ(e.aliveCount(), 3);
}

TEST(ParticleEmitter, StartDelayPostponesEmission) {
    ParticleEmitterDesc d = steadyDesc();
    d.startDelay = 0.5f;
    d.bursts = {{0.0f, 4}};
    ParticleEmitter e(d);
    e.play();
    // 0.45 s is still inside the delay. It holds back the burst at time 0 too, yet the emitter
    // already counts as playing.
    run(e, 0.45f);
    EXPECT_EQ(e.aliveCount(), 0);
    EXPECT_TRUE(e.isPlaying());
    run(e, 0.1f);
    // At least 4, because the steady rate may have added to the burst by now.
    EXPECT_GE(e.aliveCount(), 4);
}

TEST(ParticleEmitter, SameSeedSameParticlesOtherSeedOthers) {
    ParticleEmitterDesc d;
    d.duration = 1.0f;
    d.rateOverTime = 50.0f;
    d.startSpeed = {1.0f, 5.0f};
    d.startSize = {0.5f, 2.0f};
    d.shape = EmitterShape::Sphere;
    d.seed = 42;
    // Each emitter has to keep its own copy of the settings: the change of d.seed below may reach
    // c but not a and b.
    ParticleEmitter a(d), b(d);
    d.seed = 43;
    ParticleEmitter c(d);
    for (ParticleEmitter* e : {&a, &b, &c}) {
        e->play();
        run(*e, 0.5f);
    }
    ASSERT_EQ(a.aliveCount(), b.aliveCount());
    bool differs = false;
    for (int i = 0; i < a.aliveCount(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
        EXPECT_EQ(a.particles()[i].startSize, b.particles()[i].startSize);
        differs = differs || a.particles()[i].position != c.particles()[i].position;
    }
    EXPECT_TRUE(differs);
    // Replaying gives the same particles again.
    std::vector<Particle> first = a.particles();
    a.play();
    run(a, 0.5f);
    ASSERT_EQ(first.size(), a.particles().size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, a.particles()[i].position);
}

TEST(ParticleEmitter, StartRangesAreRespected) {
    ParticleEmitterDesc d;
    d.rateOverTime = 200.0f;
    d.startLifetime = {1.0f, 2.0f};
    d.startSpeed = {2.0f, 3.0f};
    d.startSize = {0.25f, 0.75f};
    d.shape = EmitterShape::Point;
    ParticleEmitter e(d);
    e.play();
    run(e, 0.5f);
    // 200 per second for 0.5 s is about 100, and with lives of at least 1 s none has died, so the
    // loop below checks a real sample.
    ASSERT_GT(e.aliveCount(), 50);
    for (const Particle& p : e.particles()) {
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_GE(p.startSize, 0.25f);
        EXPECT_LE(p.startSize, 0.75f);
        float speed = glm::length(p.velocity);
        // The speed is recomputed from the velocity vector, so it gets a small rounding margin
        // that the stored lifetime and size do not need.
        EXPECT_GE(speed, 2.0f - 1e-4f);
        EXPECT_LE(speed, 3.0f + 1e-4f);
    }
}

TEST(ParticleEmitter, GravityPullsParticles) {
    ParticleEmitterDesc d;
    d.rateOverTime = 0.0f;
    d.bursts = {{0.0f, 1}};
    d.startSpeed = 0.0f;
    d.startLifetime = 10.0f;
    d.gravity = {0.0f, -9.81f, 0.0f};
    d.shape = EmitterShape::Point;
    ParticleEmitter e(d);
    e.play();
    run(e, 1.0f);
    ASSERT_EQ(e.aliveCount(), 1);
    // Free fall for 1 s covers 4.905. Integrating in steps of 1/60 s can miss that by about 0.08,
    // which the margin of 0.15 covers. The velocity margin of 0.05 is less than one step's 0.16,
    // so all 60 steps must apply gravity.
    EXPECT_NEAR(e.particles()[0].position.y, -0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(e.particles()[0].velocity.y, -9.81f, 0.05f);
}

TEST(ParticleEmitter, SizeAndColourOverLife) {
    ParticleEmitterDesc d;
    d.rateOverTime = 0.0f;
    d.bursts = {{0.0f, 1}};
    d.startLifetime = 1.0f;
    d.startSize = 2.0f;
    d.startColor = {1.0f, 0.5f, 0.0f, 1.0f};
    // Equal start colours make the expected colour independent of how the two are combined.
    d.startColor2 = d.startColor;
    d.sizeOverLifeStart = 1.0f;
    d.sizeOverLifeEnd = 0.0f;
    d.colorOverLifeStart = {1, 1, 1, 1};
    d.colorOverLifeEnd = {1, 1, 1, 0};
    ParticleEmitter e(d);
    e.play();
    // The particle is born at time 0 inside this single step and must be aged by all of it: half
    // of its 1 s life. Size is then 2 * 0.5 = 1 and alpha 1 * 0.5, while red and green keep their
    // start values.
    e.update(0.5f);
    ASSERT_EQ(e.aliveCount(), 1);
    const Particle& p = e.particles()[0];
    EXPECT_NEAR(e.particleSize(p), 1.0f, 1e-4f);
    glm::vec4 c = e.particleColor(p);
    EXPECT_NEAR(c.r, 1.0f, 1e-5f);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST(ParticleEmitter, LocalSpaceParticlesFollowTheEmitterWorldSpaceOnesStay) {
    for (bool world : {false, true}) {
        ParticleEmitterDesc d;
        d.rateOverTime = 0.0f;
        d.bursts = {{0.0f, 1}};
        d.startSpeed = 0.0f;
        d.startLifetime = 10.0f;
        d.shape = EmitterShape::Point;
        d.worldSpace = world;
        ParticleEmitter e(d);
        e.setTransform(glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)));
        e.play();
        // The particle is born under the first transform. The emitter then moves, so the drawn
        // position shows which transform was used: the one at birth for world space, the current
        // one for local space.
        e.update(kDt);
        e.setTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 7)));
        e.update(kDt);
        std::vector<ParticleVertex> out;
        e.appendDrawParticles(out);
        ASSERT_EQ(out.size(), 1u);
        glm::vec3 expected = world ? glm::vec3(5, 0, 0) : glm::vec3(0, 0, 7);
        EXPECT_NEAR(glm::length(out[0].position - expected), 0.0f, 1e-4f) << "worldSpace " << world;
    }
}

TEST(ParticleEmitter, ConeEmitsAlongLocalForwardWithinItsAngle) {
    ParticleEmitterDesc d;
    d.rateOverTime = 300.0f;
    d.shape = EmitterShape::Cone;
    d.coneAngleDeg = 20.0f;
    // With no radius the particles start at the apex. Forward is +Z, so a direction within 20
    // degrees has a z of at least cos(20) = 0.94.
    d.shapeRadius = 0.0f;
    d.startSpeed = 1.0f;
    ParticleEmitter e(d);
    e.play();
    run(e, 0.2f);
    ASSERT_GT(e.aliveCount(), 30);
    for (const Particle& p : e.particles()) {
        glm::vec3 v = glm::normalize(p.velocity);
        EXPECT_GE(v.z, std::cos(glm::radians(20.0f)) - 1e-4f);
    }
}

TEST(ParticleEmitter, CountScaleAndCap) {
    ParticleEmitterDesc d = steadyDesc();
    d.startLifetime = 100.0f;
    d.rateOverTime = 40.0f;
    d.bursts = {{0.0f, 10}};
    ParticleEmitter half(d);
    // Set before play so that it covers the burst at 0. The scale applies to both sources: 40
    // becomes 20 over the second and 10 becomes 5.
    half.setCountScale(0.5f);
    half.play();
    run(half, 1.0f);
    EXPECT_EQ(half.aliveCount(), 20 + 5);

    // Without the cap there would be 10 + 40 = 50. Nothing dies within the run, so no place under
    // the cap becomes free.
    d.maxParticles = 12;
    ParticleEmitter capped(d);
    capped.play();
    run(capped, 1.0f);
    EXPECT_EQ(capped.aliveCount(), 12);
}

TEST(ParticleEmitter, ZeroAndHugeStepsAreSafe) {
    ParticleEmitterDesc d = steadyDesc();
    d.looping = true;
    d.duration = 0.0f; // degenerate, must not hang
    ParticleEmitter e(d);
    e.play();
    e.update(0.0f);
    e.update(-1.0f);
    e.update(0.1f);
    EXPECT_TRUE(e.isPlaying());
    ParticleEmitter big(steadyDesc());
    big.play();
    // One step covers the whole second of emission and every particle's life, so the emitter must
    // end empty and stopped within a single update.
    big.update(100.0f);
    EXPECT_EQ(big.aliveCount(), 0);
    EXPECT_FALSE(big.isPlaying());
}

} // namespace
} // namespace tb
