// Bodies are drawn between their last two physics steps: smooth at any frame rate, while the
// simulation itself steps exactly as it does without interpolation.
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/core/PoseInterpolation.h"

namespace tb::test {
namespace {

constexpr float kSpeed = 8.0f;

class InterpolationTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        poses = std::make_unique<PoseInterpolation>(*runtime);
        runtime->addSystem(poses.get());
    }
    void TearDown() override {
        runtime->removeSystem(poses.get());
        PhysicsFixture::TearDown();
        poses.reset();
    }
    // A body gliding along +x at kSpeed, without gravity or drag, with a turret child 1 above.
    GameObject* glider() {
        GameObject* o = object("Glider", {0, 0, 0});
        Rigidbody* rb = body(o, false);
        rb->drag = 0.0f;
        box(o, glm::vec3(1));
        turret = object("Turret", {0, 1, 0}, 0, o);
        runtime->frame(GameTime::kFixedDeltaTime);
        rb->setVelocity({kSpeed, 0, 0});
        return o;
    }
    std::unique_ptr<PoseInterpolation> poses;
    GameObject* turret = nullptr;
};

TEST_F(InterpolationTest, ABodyAtConstantSpeedMovesSpeedTimesFrameTimeOnEveryFrame) {
    for (double frameRate : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(frameRate);
        GameObject* o = glider();
        const float dt = float(1.0 / frameRate);
        for (int i = 0; i < 10; ++i) runtime->frame(dt); // settle past the first steps
        float last = PoseInterpolation::drawnPosition(o->transform()).x;
        for (int i = 0; i < 60; ++i) {
            runtime->frame(dt);
            const float drawn = PoseInterpolation::drawnPosition(o->transform()).x;
            EXPECT_NEAR(drawn - last, kSpeed * dt, 2e-3f) << "frame " << i;
            last = drawn;
            // The drawn pose trails the simulated one by less than a step, and children ride with it.
            EXPECT_LE(o->transform().position().x - drawn, kSpeed * GameTime::kFixedDeltaTime + 1e-4f);
            EXPECT_GE(o->transform().position().x - drawn, -1e-4f);
            const glm::vec3 child = glm::vec3(PoseInterpolation::drawnMatrix(turret->transform())[3]);
            EXPECT_NEAR(child.x, drawn, 1e-4f);
            EXPECT_NEAR(child.y, 1.0f, 1e-4f);
        }
        runtime->destroy(o);
        runtime->frame(dt);
    }
}

// What rides a moving body (the body, its turret) keeps its shadow at the lean quality levels;
// scenery, which no tracked body carries, does not.
TEST_F(InterpolationTest, WhatRidesATrackedBodyIsToldFromTheScenery) {
    GameObject* o = glider();
    GameObject* rock = object("Rock", {3, 0, 0});
    box(rock, glm::vec3(1));
    EXPECT_TRUE(PoseInterpolation::ridesTracked(o->transform()));
    EXPECT_TRUE(PoseInterpolation::ridesTracked(turret->transform()));
    EXPECT_FALSE(PoseInterpolation::ridesTracked(rock->transform()));
    turret->transform().setParent(&rock->transform());
    EXPECT_FALSE(PoseInterpolation::ridesTracked(turret->transform())) << "taken off the body";
    runtime->destroy(o);
    runtime->frame(GameTime::kFixedDeltaTime);
    EXPECT_FALSE(PoseInterpolation::ridesTracked(rock->transform()));
}

// Nobody looking (a headless run without a dump), a body reads as drawn where it stands; once the
// run is drawn again it is drawn between its steps from the next step on.
TEST_F(InterpolationTest, UnseenABodyIsDrawnWhereItStandsAndSmoothlyOnceSeenAgain) {
    GameObject* o = glider();
    const float dt = 1.0f / 144;
    auto lag = [&] { return o->transform().position().x - PoseInterpolation::drawnPosition(o->transform()).x; };
    auto maxLagOver = [&](int frames) {
        float most = 0.0f;
        for (int i = 0; i < frames; ++i) {
            runtime->frame(dt);
            most = std::max(most, lag());
            EXPECT_NEAR(PoseInterpolation::drawnMatrix(turret->transform())[3].x,
                        PoseInterpolation::drawnPosition(o->transform()).x, 1e-4f)
                << "the turret rides with its body's drawn pose";
        }
        return most;
    };
    EXPECT_GT(maxLagOver(20), 0.01f) << "drawn between steps";
    runtime->setDrawn(false);
    EXPECT_EQ(maxLagOver(20), 0.0f) << "unseen";
    runtime->setLookWritten(true);
    EXPECT_GT(maxLagOver(20), 0.01f) << "a dump writes the drawn pose";
    runtime->setLookWritten(false);
    runtime->setDrawn(true);
    runtime->frame(GameTime::kFixedDeltaTime);
    EXPECT_GT(maxLagOver(20), 0.01f) << "drawn again";
}

TEST_F(InterpolationTest, TheSimulationStepsTheSameWithOrWithoutInterpolation) {
    auto trajectory = [&](bool interpolated) {
        GameObject* o = glider();
        o->getComponent<Rigidbody>()->interpolate = interpolated;
        o->setActive(false);
        o->setActive(true);
        o->getComponent<Rigidbody>()->setVelocity({kSpeed, 0, 3});
        // The pose after each step (the clock's phase against the steps differs between the runs).
        std::vector<glm::vec3> out;
        for (long step = physics->stats().steps; out.size() < 20;) {
            runtime->frame(1.0f / 144);
            if (physics->stats().steps == step) continue;
            step = physics->stats().steps;
            out.push_back(o->transform().position());
        }
        EXPECT_EQ(PoseInterpolation::tracked(*o), interpolated);
        runtime->destroy(o);
        runtime->frame(1.0f / 144);
        return out;
    };
    EXPECT_EQ(trajectory(true), trajectory(false));
}

TEST_F(InterpolationTest, ATeleportIsDrawnAtOnceNotSweptThrough) {
    GameObject* o = glider();
    const float dt = 1.0f / 144;
    for (int i = 0; i < 10; ++i) runtime->frame(dt);
    const glm::vec3 far(100, 0, 50);
    o->getComponent<Rigidbody>()->setPositionAndRotation(far, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(PoseInterpolation::drawnPosition(o->transform()), far) << "drawn where it was put";
    float last = far.x;
    for (int i = 0; i < 20; ++i) {
        runtime->frame(dt);
        const float drawn = PoseInterpolation::drawnPosition(o->transform()).x;
        EXPECT_GE(drawn, last - 1e-4f) << "frame " << i;
        EXPECT_LT(drawn - last, kSpeed * GameTime::kFixedDeltaTime + 1e-3f) << "frame " << i << ": a jump";
        last = drawn;
    }
    // Reactivated elsewhere (a tank slot's reset): drawn where it now is.
    o->setActive(false);
    o->transform().setPosition({-20, 0, 0});
    o->setActive(true);
    EXPECT_EQ(PoseInterpolation::drawnPosition(o->transform()), glm::vec3(-20, 0, 0));
    runtime->frame(dt);
    EXPECT_LT(std::fabs(PoseInterpolation::drawnPosition(o->transform()).x + 20.0f), 0.2f);
}

TEST_F(InterpolationTest, ABodyTurnedByCodeBetweenStepsIsStillCarriedSmoothly) {
    // An enemy's crew turns its hull towards its path in every frame while physics carries the body:
    // the turn shows at once and the body still glides, rather than standing still on frames
    // without a step.
    GameObject* o = glider();
    const float dt = 1.0f / 60;
    for (int i = 0; i < 10; ++i) runtime->frame(dt);
    float last = PoseInterpolation::drawnPosition(o->transform()).x;
    for (int i = 0; i < 60; ++i) {
        const glm::quat turned = glm::angleAxis(glm::radians(float(i)), glm::vec3(0, 1, 0));
        runtime->frame(dt);
        o->transform().setRotation(turned);
        const float drawn = PoseInterpolation::drawnPosition(o->transform()).x;
        EXPECT_NEAR(drawn - last, kSpeed * dt, 2e-3f) << "frame " << i;
        last = drawn;
        const glm::quat shown = PoseInterpolation::drawnRotation(o->transform());
        EXPECT_GT(std::fabs(glm::dot(shown, turned)), 1.0f - 1e-5f) << "frame " << i << ": drawn with its turn";
    }
    // Moved by code between steps, it is drawn where it was put.
    o->transform().setPosition({-20, 0, 0});
    EXPECT_EQ(PoseInterpolation::drawnPosition(o->transform()), glm::vec3(-20, 0, 0));
}

// Anything moved only in physics steps can be tracked, like the battle camera's rig.
class StepMover : public Component {
public:
    void fixedUpdate() override { transform().setPosition(transform().position() + glm::vec3(0, 0, 0.1f)); }
};

TEST_F(InterpolationTest, AnObjectMovedInStepsByCodeIsDrawnSmoothlyWhenTracked) {
    GameObject* rig = object("Rig", {0, 0, 0});
    rig->addComponent<StepMover>();
    GameObject* camera = object("Camera", {0, 10, -5}, 0, rig);
    PoseInterpolation::track(*rig);
    const float dt = 1.0f / 60;
    for (int i = 0; i < 5; ++i) runtime->frame(dt);
    float last = PoseInterpolation::drawnPosition(camera->transform()).z;
    for (int i = 0; i < 30; ++i) {
        runtime->frame(dt);
        const float drawn = PoseInterpolation::drawnPosition(camera->transform()).z;
        EXPECT_NEAR(drawn - last, 0.1f / GameTime::kFixedDeltaTime * dt, 1e-3f) << "frame " << i;
        last = drawn;
    }
    PoseInterpolation::untrack(*rig);
    EXPECT_EQ(PoseInterpolation::drawnPosition(camera->transform()), camera->transform().position());
}

} // namespace
} // namespace tb::test
