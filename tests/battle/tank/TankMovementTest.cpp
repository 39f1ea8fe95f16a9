/*
 * Checks how a tank turns stick, axis and brake input into heading and velocity, and how its
 * engine sound and kinematic state follow. The fixture builds one bare tank; tests attach a stick
 * or brake when they need one, set the input, run a counted number of physics steps and then read
 * the body or transform. Input takes a step or more to show in the motion, so many tests run a
 * step before they start measuring. The scripted axes are global state, which is why the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TankTestKit.h"
#include "battle/TankMovement.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {
using namespace tanktest;

// The arguments are x then z so that +z reads as 0 and +x as 90. The result lies between -180 and
// 180 degrees.
float headingOf(const Transform& t) {
    glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Measures the shorter way round: 350 against 10 differs by 340, which becomes 20. Without this, a
// tank facing 180 could read as -180 and fail by a full turn.
float angleBetween(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// One tank on its own, without gravity, so only the driving moves it.
class TankMovementTest : public ::testing::Test {
protected:
    Runtime runtime;
    PhysicsSystem physics;
    GameObject* tank = nullptr;
    Rigidbody* body = nullptr;
    TankMovement* movement = nullptr;
    ScriptedStick* stick = nullptr;
    Toggle* brake = nullptr;

    TankMovementTest() {
        Input::reset();
        runtime.addSystem(&physics);
        tank = runtime.createObject("Tank");
        body = tank->addComponent<Rigidbody>();
        body->useGravity = false;
        // Locks tipping about x and z and leaves y free, the axis the tank steers around.
        body->freezeRotationX = body->freezeRotationZ = true;
        tank->addComponent<BoxCollider>();
        movement = tank->addComponent<TankMovement>();
    }
    ~TankMovementTest() override {
        // The system is removed while runtime and physics are both still alive.
        runtime.removeSystem(&physics);
        Input::reset();
    }

    // Tests that skip this leave the joystick unset, so the axes alone drive the tank.
    void withStick() {
        GameObject* ui = runtime.createObject("Joystick");
        stick = ui->addComponent<ScriptedStick>();
        movement->joystick = stick;
    }
    void withBrake() {
        GameObject* ui = runtime.createObject("BreakToggle");
        brake = ui->addComponent<Toggle>();
        brake->isOn = false;
        movement->toggleBreak = brake;
    }
    long steps() const { return physics.stats().steps; }
    // Counts the steps physics has really made instead of trusting that a frame of one fixed step
    // always runs exactly one.
    void runSteps(long n) {
        long until = steps() + n;
        while (steps() < until) runtime.frame(GameTime::kFixedDeltaTime);
    }
};

struct StickCase {
    glm::vec2 deflection;
    float heading; // degrees, 0 = +z, 90 = +x
    float speed;
};

TEST_F(TankMovementTest, TheStickSetsAnAbsoluteHeadingAndAForwardSpeed) {
    withStick();
    // The speed is 12 times the larger of the two components, not the length of the deflection:
    // (0.5, 0.5) gives 6 where the length would give about 8.5, and (0.2, -0.6) gives 7.2. The
    // heading is the angle of the deflection measured from +z.
    const StickCase cases[] = {
        {{1.0f, 0.0f}, 90.0f, 12.0f},   {{0.5f, 0.5f}, 45.0f, 6.0f},   {{0.0f, 1.0f}, 0.0f, 12.0f},
        {{0.0f, -1.0f}, 180.0f, 12.0f}, {{-0.3f, 0.0f}, -90.0f, 3.6f}, {{0.2f, -0.6f}, 161.565f, 7.2f},
    };
    for (const StickCase& c : cases) {
        stick->hold(c.deflection);
        runSteps(3); // the drive of a step follows the heading of the step before
        EXPECT_LT(angleBetween(headingOf(tank->transform()), c.heading), 0.05f)
            << c.deflection.x << "," << c.deflection.y;
        glm::vec3 v = body->velocity();
        EXPECT_NEAR(glm::length(v), c.speed, 1e-3f) << c.deflection.x << "," << c.deflection.y;
        EXPECT_GT(glm::dot(v, tank->transform().forward()), 0.0f) << "always forward, never backward";
    }
}

TEST_F(TankMovementTest, ALiftedStickStopsTheTankAndKeepsItsHeading) {
    withStick();
    stick->hold({1.0f, 0.0f});
    runSteps(3);
    ASSERT_NEAR(glm::length(body->velocity()), 12.0f, 1e-3f);
    stick->lift();
    runSteps(2); // the frame's input is read after that frame's physics step
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-4f);
    // A centred stick has no direction of its own, so the extra steps would reveal a tank swinging
    // back towards 0.
    runSteps(5);
    EXPECT_LT(angleBetween(headingOf(tank->transform()), 90.0f), 0.05f);
}

TEST_F(TankMovementTest, AnUntouchedStickKeepsTheSpawnHeadingWhateverItsReleasedFlag) {
    withStick();
    // Starts at 30 degrees because a heading wrongly computed from a zero deflection would come
    // out as 0 and go unnoticed on an unturned tank.
    tank->transform().setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    for (bool released : {true, false}) {
        stick->pointerUp = released;
        runSteps(5);
        EXPECT_LT(angleBetween(headingOf(tank->transform()), 30.0f), 0.05f) << released;
        EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-4f) << released;
    }
}

// The keyboard and gamepad drive whenever no finger is on the stick; a finger on it overrides them.
TEST_F(TankMovementTest, TheAxesDriveWhileTheStickIsNotHeld) {
    withStick();
    stick->pointerUp = true;
    Input::setScriptedAxis("Vertical1", 1.0f);
    runSteps(1);
    // Measured after one step, when the axis has reached the body, so that the ten steps that
    // follow are all at full speed: 10 * 12 * 0.02 = 2.4 units.
    glm::vec3 start = tank->transform().position();
    runSteps(10);
    EXPECT_NEAR(glm::dot(tank->transform().position() - start, glm::vec3(0, 0, 1)), 10 * 12.0f * 0.02f, 0.05f)
        << "the untouched stick's zero does not hold the tank";

    // Held, the stick's heading and speed win over the axis.
    stick->hold({1.0f, 0.0f});
    // The vertical axis is still at 1 here, so both sources compete, and only the stick can bring
    // the tank round to 90 degrees.
    runSteps(3);
    EXPECT_LT(angleBetween(headingOf(tank->transform()), 90.0f), 0.05f);
    EXPECT_NEAR(glm::dot(body->velocity(), glm::vec3(1, 0, 0)), 12.0f, 1e-3f);

    // Released: the stick's velocity is gone at once and the axes take over from the new heading.
    Input::setScriptedAxis("Vertical1", 0.0f);
    stick->lift();
    runSteps(2);
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-4f);
    start = tank->transform().position();
    Input::setScriptedAxis("Horizontal1", -1.0f);
    runSteps(1);
    // Plain subtraction works below because the tank turns from about 90 down to about 70 degrees,
    // far from the jump at 180.
    const float before = headingOf(tank->transform());
    runSteps(5);
    EXPECT_NEAR(headingOf(tank->transform()) - before, -5 * 3.6f, 0.05f);
    EXPECT_LT(glm::length(tank->transform().position() - start), 1e-3f) << "turning alone does not move it";
}

TEST_F(TankMovementTest, TheBrakeStopsDrivingButNotTurning) {
    withStick();
    withBrake();
    brake->isOn = true;
    stick->hold({1.0f, 0.0f});
    runSteps(4);
    EXPECT_LT(angleBetween(headingOf(tank->transform()), 90.0f), 0.05f) << "turns on the spot";
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-4f) << "no velocity set";

    brake->isOn = false;
    runSteps(1);
    EXPECT_NEAR(glm::dot(body->velocity(), glm::vec3(1, 0, 0)), 12.0f, 1e-3f);

    // Hidden (auto-aim on), the toggle still brakes when it is on.
    brake->gameObject().setActive(false);
    brake->isOn = true;
    // Clears the 12 left over from driving, so that any speed read afterwards could only come from
    // a new drive.
    body->setVelocity(glm::vec3(0.0f));
    runSteps(2);
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-4f);
}

TEST_F(TankMovementTest, AxisInputTurnsByTheTurnSpeedPerStepAndDrivesBothWays) {
    // From 10 degrees the six steps end near 32, so the headings can be subtracted without
    // wrapping.
    tank->transform().setRotation(glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0)));
    Input::setScriptedAxis("Horizontal1", 1.0f);
    runSteps(1);
    const float before = headingOf(tank->transform());
    runSteps(5);
    EXPECT_NEAR(headingOf(tank->transform()) - before, 5 * 3.6f, 0.05f) << "1 x 180 deg/s x 0.02 s per step";

    Input::setScriptedAxis("Horizontal1", 0.0f);
    Input::setScriptedAxis("Vertical1", -1.0f);
    runSteps(1);
    const glm::vec3 start = tank->transform().position();
    // Taken after the turn, so the distance is measured along the tank's own heading and not along
    // world z. Ten steps backward give -2.4.
    const glm::vec3 forward = tank->transform().forward();
    runSteps(10);
    glm::vec3 moved = tank->transform().position() - start;
    EXPECT_NEAR(glm::dot(moved, forward), -10 * 12.0f * 0.02f, 0.05f) << "negative input drives backward";
}

struct EngineCase {
    glm::vec2 deflection;
    bool driving;
};

TEST_F(TankMovementTest, EngineSoundSwitchesAtATenthOfDeflection) {
    withStick();
    GameObject* audioObject = runtime.createObject("EngineAudio", tank);
    auto* source = audioObject->addComponent<AudioSourceComponent>();
    source->pitch = 1.0f;
    movement->m_MovementAudio = source;
    movement->m_EngineIdling = clip("Audio/engine_idle");
    movement->m_EngineDriving = clip("Audio/engine_driving");
    source->clip = movement->m_EngineIdling;
    runtime.frame(kDt);

    // Each component is compared with 0.1 on its own and by its absolute value. Exactly 0.1 counts
    // as driving, while (0.099, 0.099) is idle although its length is about 0.14.
    const EngineCase cases[] = {
        {{0.1f, 0.0f}, true},  {{0.0f, 0.1f}, true},  {{0.099f, 0.099f}, false}, {{0.0f, -0.1f}, true},
        {{0.0f, 0.0f}, false}, {{-0.5f, 0.5f}, true}, {{0.05f, -0.09f}, false},
    };
    for (const EngineCase& c : cases) {
        // From each clip: a switch only when the state differs from the clip playing.
        for (bool startDriving : {false, true}) {
            source->clip = startDriving ? movement->m_EngineDriving : movement->m_EngineIdling;
            // Zero lies outside the range of 0.8 to 1.2 that a switch sets, so it shows whether
            // the pitch was touched.
            source->pitch = 0.0f;
            stick->hold(c.deflection);
            runtime.frame(kDt);
            EXPECT_EQ(source->clip == movement->m_EngineDriving, c.driving) << c.deflection.x << "," << c.deflection.y;
            if (startDriving != c.driving) {
                // Only the range is checked, as the pitch of a switch is not a fixed value.
                EXPECT_GE(source->pitch, 0.8f);
                EXPECT_LE(source->pitch, 1.2f);
            } else {
                EXPECT_EQ(source->pitch, 0.0f) << "left alone without a switch";
            }
        }
    }

    // A source that starts with neither clip never switches.
    source->clip = clip("Audio/shot_firing");
    // Full deflection would switch an idling engine to the driving clip, so the unchanged clip
    // shows that a foreign one is left alone.
    stick->hold({1.0f, 1.0f});
    runtime.frame(kDt);
    EXPECT_EQ(source->clip.path(), "Audio/shot_firing");
}

TEST_F(TankMovementTest, SwitchingTheControlsOffMakesTheBodyKinematicAndOnAgainDynamic) {
    runtime.frame(kDt);
    EXPECT_FALSE(body->kinematic());
    movement->setEnabled(false);
    // Forces do not move a kinematic body, so a tank whose controls are off cannot be shoved
    // about.
    EXPECT_TRUE(body->kinematic());
    movement->setEnabled(true);
    EXPECT_FALSE(body->kinematic());
    // Switching on also starts from zero input, so nothing held earlier drives the tank on.
    EXPECT_EQ(movement->movementInput(), 0.0f);
    EXPECT_EQ(movement->turnInput(), 0.0f);
}

} // namespace
} // namespace tb
