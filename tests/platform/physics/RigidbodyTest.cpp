/*
 * Drives rigid bodies through fixed steps and compares the outcome with hand-derived numbers:
 * gravity, drag, explosions, kinematic moves, walls, sleeping, and changes to objects between
 * steps. Forces and moves are requested on the Rigidbody, take effect in the next step, and then
 * show up in the Transform; teleports and collider changes are instead visible to overlap queries
 * at once. Expected values are built from the fixed step length, so a test that needs an exact
 * result counts its steps exactly. The last tests cover loading from scene files, the step clock,
 * and a system that ends before its runtime.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "platform/core/SceneFile.h"

namespace tb::test {
namespace {

using RigidbodyTest = PhysicsFixture;
constexpr float kDt = GameTime::kFixedDeltaTime;

TEST_F(RigidbodyTest, GravityIntegratesOnceAStepAndThePoseReachesTheTransform) {
    GameObject* crate = object("Crate", {0, 10, 0});
    Rigidbody* rb = body(crate);
    box(crate, glm::vec3(1));
    steps(10);
    // Velocity first, then position, each step: y = y0 - g dt^2 (1 + 2 + ... + n).
    float expected = 10.0f - 9.81f * kDt * kDt * (10 * 11 / 2);
    // With a step of 0.02 the drop is 9.81 * 0.0004 * 55, about 0.216, so y ends near 9.784.
    // Moving before updating the velocity would sum to 45 instead of 55 and miss by about 0.04,
    // far outside the tolerance.
    EXPECT_NEAR(crate->transform().position().y, expected, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * kDt * 10, 1e-4f);
    EXPECT_EQ(rb->position(), crate->transform().position());
}

TEST_F(RigidbodyTest, BodiesComeToRestOnTheGround) {
    ground();
    GameObject* crate = object("Crate", {0, 2, 0});
    body(crate);
    box(crate, glm::vec3(1));
    // Three seconds is well beyond the half second or so the fall takes, so the crate has time to
    // settle with its centre half a unit above the floor.
    steps(150);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
}

TEST_F(RigidbodyTest, DragSlowsTheBodyByDragTimesTheStepEachStep) {
    GameObject* puck = object("Puck", {0, 0, 0});
    Rigidbody* rb = body(puck, false);
    rb->drag = 5.0f;
    sphere(puck, 0.5f);
    rb->setVelocity({10, 0, 0});
    steps(1);
    // The factor is 1 - 5 * 0.02 = 0.9, so the speed drops from 10 to 9. The position check
    // expects 9 * 0.02 = 0.18, which shows that drag is applied before the body is moved.
    EXPECT_NEAR(rb->velocity().x, 10.0f * (1.0f - 5.0f * kDt), 1e-3f);
    EXPECT_NEAR(puck->transform().position().x, 10.0f * (1.0f - 5.0f * kDt) * kDt, 1e-4f);
}

struct ExplosionCase {
    glm::vec3 bodyAt; // a 1-unit box; blast at the origin, radius 5
    float nearest;    // distance from the blast to the box's nearest point
};

class ExplosionTest : public PhysicsFixture, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, PushesAwayFromTheCentreWithLinearFalloffFromTheNearestPointOverOneStep) {
    const ExplosionCase& c = GetParam();
    GameObject* tank = object("Tank", c.bodyAt, kPlayers);
    Rigidbody* rb = body(tank, false);
    rb->mass = 2.0f;
    box(tank, glm::vec3(1));
    steps(1);
    rb->addExplosionForce(100.0f, {0, 0, 0}, 5.0f);
    steps(1);
    // Beyond the radius the falloff turns negative, as with 1 - 5.5 / 5, and the clamp makes that
    // no push instead of a pull.
    const float push = std::max(0.0f, 100.0f * (1.0f - c.nearest / 5.0f));
    // Strength comes from the nearest point but direction from the body's centre. For the box at
    // (-1, 2, 2) the nearest point is 2.17945 away, so the force is about 56.4; divided by mass 2
    // and held for 0.02 seconds it gives a speed of about 0.564, split as -1/3, 2/3, 2/3.
    glm::vec3 expected = glm::normalize(c.bodyAt) * (push / rb->mass * kDt);
    EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, expected.y, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, expected.z, 1e-4f);
    steps(1); // a continuous force lasts one step only
    EXPECT_NEAR(glm::length(rb->velocity()), glm::length(expected), 1e-4f);
}

// The cases near the radius show that range is measured to the box and not to its centre: at x =
// 5.3 the centre is outside, yet the side at 4.8 still receives 100 * (1 - 4.8 / 5) = 4.
INSTANTIATE_TEST_SUITE_P(Distances, ExplosionTest,
                         ::testing::Values(ExplosionCase{{1.25f, 0, 0}, 0.75f}, ExplosionCase{{0, 0, -2.5f}, 2.0f},
                                           ExplosionCase{{0, 4, 0}, 3.5f}, ExplosionCase{{-1, 2, 2}, 2.17945f},
                                           ExplosionCase{{0.2f, 0, 0}, 0.0f},  // the blast inside the box
                                           ExplosionCase{{3, 0, 4}, 4.30116f}, // centre on the sphere, side inside
                                           ExplosionCase{{5.3f, 0, 0}, 4.8f},  // centre outside, side inside
                                           ExplosionCase{{0, 0, 5.5f}, 5.0f},  // the side just at the sphere
                                           ExplosionCase{{0, 0, 6}, 5.5f}));

TEST_F(RigidbodyTest, ExplosionDirectionUsesTheCentreOfMassAndTheUpwardModifierLowersTheBlast) {
    GameObject* tank = object("Tank", {2, 0, 0}, kPlayers);
    Rigidbody* rb = body(tank, false);
    auto* hull = box(tank, glm::vec3(1));
    hull->center = {0, 1, 0}; // the hull's centre, and so the body's centre of mass, is 1 above the origin
    steps(1);
    // The blast is level with the centre of mass at (2, 1, 0), so the push is purely sideways.
    // Aiming at the object's origin instead would send the tank downwards.
    rb->addExplosionForce(100.0f, {0, 1, 0}, 4.0f);
    steps(1);
    glm::vec3 v = rb->velocity();
    EXPECT_GT(v.x, 0.0f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    const float falloff = 1.0f - 1.5f / 4.0f; // the box's near side is 1.5 from the blast
    // The falloff is 0.625, which gives a speed of 1.25. The mass is left at its default, and the
    // formula has no division by it, so this also relies on that default being 1.
    EXPECT_NEAR(v.x, 100.0f * falloff * kDt, 1e-4f);

    // Speed and pose are put back so that the second blast starts from the same state as the first
    // and the two can be compared.
    rb->setVelocity(glm::vec3(0));
    rb->setPositionAndRotation({2, 0, 0}, glm::quat(1, 0, 0, 0));
    rb->addExplosionForce(100.0f, {0, 1, 0}, 4.0f, 2.0f);
    steps(1);
    glm::vec3 w = rb->velocity();
    EXPECT_NEAR(w.y / w.x, 1.0f, 1e-3f); // from (0, -1, 0) to (2, 1, 0): 45 degrees up
    // The modifier changes the direction alone. The strength is still measured from the real blast
    // point, 1.5 away; from the lowered point the nearest distance would be about 2.12 and the
    // speed about 0.94 instead of 1.25.
    EXPECT_NEAR(glm::length(w), 100.0f * falloff * kDt, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndGravity) {
    GameObject* tank = object("Tank", {1, 3, 0}, kPlayers);
    Rigidbody* rb = body(tank, true, true);
    box(tank, glm::vec3(1));
    // Several kinds of push are repeated before each step, so that neither a single one nor a
    // build-up over ten steps can shift the body.
    for (int i = 0; i < 10; ++i) {
        rb->addForce({0, 500, 0});
        rb->addForce({5, 0, 0}, ForceMode::VelocityChange);
        rb->addExplosionForce(1000.0f, {0, 3, 0}, 10.0f);
        rb->setVelocity({3, 3, 3});
        steps(1);
    }
    EXPECT_EQ(tank->transform().position(), glm::vec3(1, 3, 0));
    EXPECT_EQ(rb->velocity(), glm::vec3(0));

    // Made dynamic again it falls; made kinematic it stops where it is.
    rb->setKinematic(false);
    // The fall also shows that the earlier pushes were dropped and not stored: the upward forces,
    // if released now, would lift the tank above 3.
    steps(5);
    float y = tank->transform().position().y;
    EXPECT_LT(y, 3.0f);
    rb->setKinematic(true);
    steps(5);
    EXPECT_EQ(tank->transform().position().y, y);
}

TEST_F(RigidbodyTest, KinematicBodiesPushDynamicOnesWhenMoved) {
    ground();
    GameObject* crate = object("Crate", {2, 0.5f, 0});
    body(crate);
    box(crate, glm::vec3(1));
    GameObject* pusher = object("Pusher", {0, 0.5f, 0});
    Rigidbody* rb = body(pusher, false, true);
    box(pusher, glm::vec3(1));
    steps(5);
    // The pusher's front face starts 1 unit from the crate, so about ten steps close the gap and
    // the other forty do the pushing.
    for (int i = 0; i < 50; ++i) {
        rb->movePosition(rb->position() + glm::vec3(0.1f, 0, 0));
        steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 5.0f, 1e-4f);
    // The pusher ends at x = 5 with its front face at 5.5, so a crate resting against it has its
    // centre at 6; the limit leaves 0.1 for overlap.
    EXPECT_GT(crate->transform().position().x, 5.9f);
}

TEST_F(RigidbodyTest, MovePositionReachesItsTargetInOneStepAndLeavesNoVelocity) {
    GameObject* tank = object("Tank", {0, 0, 0}, kPlayers);
    Rigidbody* rb = body(tank, false);
    rb->drag = 2.0f; // damping must not shorten the move
    box(tank, glm::vec3(1));
    steps(1);
    rb->movePosition({0.3f, 0, -0.1f});
    rb->moveRotation(glm::angleAxis(glm::radians(3.6f), glm::vec3(0, 1, 0)));
    EXPECT_EQ(tank->transform().position(), glm::vec3(0)); // not before the step
    steps(1);
    EXPECT_NEAR(tank->transform().position().x, 0.3f, 1e-4f);
    EXPECT_NEAR(tank->transform().position().z, -0.1f, 1e-4f);
    EXPECT_NEAR(glm::degrees(glm::angle(tank->transform().rotation())), 3.6f, 1e-3f);
    // The step needs some motion to carry the body to its target, but none of it may remain
    // afterwards, or the body would coast on.
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-4f);
    // Further steps without a new request must leave the body where it is, so a target is used
    // once and then forgotten.
    steps(3);
    EXPECT_NEAR(tank->transform().position().x, 0.3f, 1e-4f);
}

TEST_F(RigidbodyTest, DrivingIntoAWallWithMovePositionStopsAtTheWall) {
    ground();
    GameObject* wall = object("Wall", {5, 1, 0}, kEnvironment);
    box(wall, {1, 2, 10}); // its face at x = 4.5
    GameObject* tank = object("Tank", {0, 0.5f, 0}, kPlayers);
    Rigidbody* rb = body(tank);
    // Only turning about the vertical axis stays free, so hitting the wall cannot tip the tank and
    // blur the position where it stops.
    rb->freezeRotationX = rb->freezeRotationZ = true;
    box(tank, glm::vec3(1));
    // The tank reaches the wall after about 17 steps, and the rest of the loop keeps pressing
    // against it. Unhindered it would travel 24 units.
    for (int i = 0; i < 100; ++i) {
        rb->movePosition(rb->position() + glm::vec3(0.24f, 0, 0)); // 12 units a second
        steps(1);
    }
    float x = tank->transform().position().x;
    // Contact puts the centre at 4.5 - 0.5 = 4. The lower limit catches a tank that stops short or
    // is thrown back, the upper one a tank that sinks in more than 0.05.
    EXPECT_GT(x, 3.9f);
    EXPECT_LT(x, 4.05f);
    EXPECT_LT(rb->velocity().x, 0.5f); // no store of speed to burst through or bounce back with
    EXPECT_GT(rb->velocity().x, -0.5f);
}

TEST_F(RigidbodyTest, VelocityDrivenTankStopsAtTheWall) {
    ground();
    GameObject* wall = object("Wall", {5, 1, 0}, kEnvironment);
    box(wall, {1, 2, 10});
    GameObject* tank = object("Tank", {0, 0.5f, 0}, kPlayers);
    Rigidbody* rb = body(tank);
    rb->freezeRotationX = rb->freezeRotationZ = true;
    box(tank, glm::vec3(1));
    for (int i = 0; i < 100; ++i) {
        // The vertical speed is passed through, because writing 0 there would wipe out what
        // gravity and the floor did in the previous step.
        rb->setVelocity({12, rb->velocity().y, 0});
        steps(1);
    }
    EXPECT_LT(tank->transform().position().x, 4.05f);
}

class FrozenTiltTest : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

// The same blow is struck with the tilt axes frozen and free, so the free case proves that it is
// hard enough to tip the box and that the upright result comes from the freeze.
TEST_P(FrozenTiltTest, ABlowHighOnTheSideTipsTheBoxOnlyWhenTiltIsFree) {
    bool frozen = GetParam();
    ground();
    GameObject* tank = object("Tank", {0, 1, 0}, kPlayers);
    Rigidbody* rb = body(tank);
    rb->freezeRotationX = rb->freezeRotationZ = frozen;
    box(tank, {1, 2, 1});
    // The tall box settles on the floor first, so that any tilt seen later comes from the ram.
    steps(20);
    // At height 1.8 the ram strikes 0.8 above the box's centre, which gives the blow a long lever.
    // It covers 0.3 per step and arrives after about 8 steps.
    GameObject* ram = object("Ram", {-3, 1.8f, 0});
    Rigidbody* ramBody = body(ram, false);
    ramBody->mass = 20.0f;
    sphere(ram, 0.2f);
    ramBody->setVelocity({15, 0, 0});
    steps(60);
    glm::vec3 up = tank->transform().up();
    if (frozen) {
        EXPECT_GT(up.y, 0.9999f);
        EXPECT_GT(tank->transform().position().x, 0.5f); // it was pushed, upright
    } else {
        // An upward component of 0.95 is a tilt of about 18 degrees, while the limit of the frozen
        // case allows less than 1.
        EXPECT_LT(up.y, 0.95f);
    }
}

INSTANTIATE_TEST_SUITE_P(Frozen, FrozenTiltTest, ::testing::Bool());

TEST_F(RigidbodyTest, CodeMovingTheTransformTeleportsTheBody) {
    GameObject* crate = object("Crate", {0, 0, 0});
    Rigidbody* rb = body(crate, false);
    box(crate, glm::vec3(1));
    rb->setVelocity({1, 0, 0});
    steps(1);
    crate->transform().setPosition({20, 0, 0});
    steps(1);
    EXPECT_NEAR(crate->transform().position().x, 20.0f + kDt, 1e-4f); // from the new place, same velocity
    rb->setPositionAndRotation({-5, 0, 0}, glm::quat(1, 0, 0, 0));
    // No step lies between the call and these checks: the body's pose and the overlap query both
    // have to show the new place immediately.
    EXPECT_EQ(rb->position(), glm::vec3(-5, 0, 0));
    EXPECT_EQ(Physics::overlapSphere({-5, 0, 0}, 0.1f).size(), 1u);
}

TEST_F(RigidbodyTest, CollidersOnChildrenMakeOneBodyThatFollowsTheirChanges) {
    GameObject* tank = object("Tank", {0, 10, 0}, kPlayers);
    body(tank);
    GameObject* hull = object("Hull", {0, 0, 0}, kPlayers, tank);
    box(hull, glm::vec3(1));
    GameObject* turret = object("Turret", {0, 1, 0}, kPlayers, tank);
    BoxCollider* turretBox = box(turret, glm::vec3(0.5f));
    // The turret has no body of its own, so its collider attaches to the one on its parent.
    EXPECT_EQ(turretBox->attachedRigidbody(), tank->getComponent<Rigidbody>());
    steps(10);
    EXPECT_EQ(turret->transform().localPosition(), glm::vec3(0, 1, 0)); // children ride along
    float y = tank->transform().position().y;
    EXPECT_LT(y, 10.0f);
    // The turret box covers 0.75 to 1.25 above the tank and the hull ends at 0.5, so a sphere of
    // 0.1 around the turret can touch only the turret.
    EXPECT_EQ(Physics::overlapSphere(turret->transform().position(), 0.1f).size(), 1u);

    // Turning the turret part moves its collider with it.
    turret->transform().setLocalPosition({2, 1, 0});
    // Queried without a step in between, so a moved child has to be found at its new place right
    // away.
    EXPECT_EQ(Physics::overlapSphere(tank->transform().position() + glm::vec3(2, 1, 0), 0.1f).size(), 1u);

    // Disabling a part's collider takes it out of the body's shape.
    turretBox->setEnabled(false);
    EXPECT_TRUE(Physics::overlapSphere(turret->transform().position(), 0.1f).empty());
    steps(1);
    EXPECT_THAT(names(Physics::overlapSphere(tank->transform().position(), 0.1f)), ::testing::ElementsAre("Hull"));
}

TEST_F(RigidbodyTest, ASleepingBodyFallsWhenItsSupportGoesAway) {
    GameObject* shelf = object("Shelf", {0, 4.5f, 0}, kEnvironment);
    BoxCollider* shelfBox = box(shelf, {4, 1, 4});
    GameObject* crate = object("Crate", {0, 5.5f, 0});
    body(crate);
    box(crate, glm::vec3(1));
    steps(300); // long enough to fall asleep on the shelf
    float resting = crate->transform().position().y;
    EXPECT_NEAR(resting, 5.5f, 0.05f);
    shelfBox->setEnabled(false);
    // Ten steps of free fall drop the crate about 0.216, so passing the 0.1 limit means that it
    // woke almost at once after the shelf was disabled.
    steps(10);
    EXPECT_LT(crate->transform().position().y, resting - 0.1f);
}

TEST_F(RigidbodyTest, AddingOrDestroyingABodyTurnsCollidersDynamicOrStatic) {
    GameObject* crate = object("Crate", {0, 10, 0});
    box(crate, glm::vec3(1));
    steps(3);
    // Exact equality is meant: a collider without a body is not moved by gravity at all, not even
    // by a rounding error.
    EXPECT_EQ(crate->transform().position().y, 10.0f); // static
    Rigidbody* rb = body(crate);
    steps(3);
    EXPECT_LT(crate->transform().position().y, 10.0f);
    runtime->destroy(rb);
    steps(1);
    // The height is read after a step has passed since the destroy, so the body's last motion
    // cannot count against the comparison that follows.
    float y = crate->transform().position().y;
    steps(3);
    EXPECT_EQ(crate->transform().position().y, y);
    // Losing the body must not take the collider out of the world; it stays there as a static one.
    EXPECT_EQ(Physics::overlapSphere({0, y, 0}, 0.1f).size(), 1u);
}

TEST_F(RigidbodyTest, ABodyBackFromDeactivationStartsAtRest) {
    GameObject* tank = object("Tank", {0, 0, 0}, kPlayers);
    Rigidbody* rb = body(tank, false);
    box(tank, glm::vec3(1));
    rb->setVelocity({4, 0, 0});
    steps(2);
    tank->setActive(false);
    tank->transform().setPosition({-10, 0, 0});
    steps(2);
    EXPECT_EQ(tank->transform().position(), glm::vec3(-10, 0, 0));
    tank->setActive(true);
    steps(2);
    // Had the old speed of 4 survived, two steps would have carried the tank 0.16 away. The move
    // made while it was inactive must also hold and not be overwritten by the body's earlier pose.
    EXPECT_EQ(tank->transform().position(), glm::vec3(-10, 0, 0));
    EXPECT_EQ(rb->velocity(), glm::vec3(0));
}

TEST_F(RigidbodyTest, SceneFilesNameThePhysicsComponentsAndTheirFields) {
    nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Tank", "layer": 8, "position": [0, 5, 0], "components": [
         {"type": "Rigidbody", "mass": 3, "drag": 0.5, "useGravity": false, "isKinematic": true,
          "freezeRotationX": true, "freezeRotationZ": true},
         {"type": "BoxCollider", "size": [2, 1, 3], "center": [0, 0.5, 0]},
         {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2, "isTrigger": true},
         {"type": "SphereCollider", "radius": 0.7}]}]})");
    SceneFile::Loaded loaded;
    std::string error;
    ASSERT_TRUE(SceneFile::build(doc, "tank.json", loaded, error)) << error;
    GameObject& tank = *loaded.roots[0];
    auto* rb = tank.getComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 3.0f);
    EXPECT_FLOAT_EQ(rb->drag, 0.5f);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_TRUE(rb->isKinematic);
    // The Y axis is not mentioned in the document, so it has to keep its default of false while
    // its neighbours are set.
    EXPECT_TRUE(rb->freezeRotationX && !rb->freezeRotationY && rb->freezeRotationZ);
    EXPECT_EQ(tank.getComponent<BoxCollider>()->size, glm::vec3(2, 1, 3));
    EXPECT_EQ(tank.getComponent<BoxCollider>()->center, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(tank.getComponent<CapsuleCollider>()->direction, 2);
    EXPECT_TRUE(tank.getComponent<CapsuleCollider>()->isTrigger);
    EXPECT_FLOAT_EQ(tank.getComponent<SphereCollider>()->radius, 0.7f);
}

// One clock setting and the steps it should produce: frames times frameSeconds times timeScale,
// divided by 0.02 and rounded down, unless a single frame is so long that it is cut.
struct StepCountCase {
    float frameSeconds;
    float timeScale;
    int frames;
    long expectedSteps;
};

class FixedStepTest : public PhysicsFixture, public ::testing::WithParamInterface<StepCountCase> {};

TEST_P(FixedStepTest, StepsFollowTheScaledGameClock) {
    const StepCountCase& c = GetParam();
    GameObject* crate = object("Crate", {0, 0, 0});
    Rigidbody* rb = body(crate, false);
    box(crate, glm::vec3(1));
    rb->setVelocity({1, 0, 0});
    Time::setTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) runtime->frame(c.frameSeconds);
    EXPECT_EQ(physics->stats().steps, c.expectedSteps);
    // Each step moves the body by exactly one fixed step at its velocity.
    EXPECT_NEAR(crate->transform().position().x, c.expectedSteps * kDt, 1e-4f);
}

// Time left over is carried from frame to frame: ten frames of 0.01 give 5 steps, and three of
// 0.03 give 4 with 0.01 to spare. A scale of 0 gives no steps. One frame of a whole second gives
// 16 steps and not 50, so a long stall is not fully caught up.
INSTANTIATE_TEST_SUITE_P(Clocks, FixedStepTest,
                         ::testing::Values(StepCountCase{0.1f, 1.0f, 1, 5}, StepCountCase{0.01f, 1.0f, 10, 5},
                                           StepCountCase{0.1f, 0.5f, 4, 10}, StepCountCase{0.1f, 0.0f, 10, 0},
                                           StepCountCase{1.0f, 1.0f, 1, 16}, StepCountCase{0.03f, 1.0f, 3, 4}));

// Built without the fixture, whose TearDown ends the two in the opposite order. Here the
// components outlive the system that simulated them.
TEST(PhysicsSystemLifetime, ASystemGoneBeforeTheRuntimeLeavesComponentsHarmless) {
    registerPhysicsComponents();
    Runtime runtime;
    auto physics = std::make_unique<PhysicsSystem>();
    runtime.addSystem(physics.get());
    GameObject* tank = runtime.createObject("Tank");
    Rigidbody* rb = tank->addComponent<Rigidbody>();
    tank->addComponent<BoxCollider>();
    runtime.frame(0.02f);
    physics.reset();
    EXPECT_EQ(PhysicsSystem::current(), nullptr);
    // From here on each call reaches a component whose system is gone: a force, a frame, a
    // deactivation and a destroy must all run through without touching it.
    rb->addForce({1, 0, 0});
    runtime.frame(0.02f);
    tank->setActive(false);
    runtime.destroy(tank);
    runtime.frame(0.02f);
}

} // namespace
} // namespace tb::test
