/*
 * Checks the gun from the fire button to the flying shell, and the turret's auto-aim. Presses and
 * releases go through the button's EventTrigger and are remembered until the gun acts on them in a
 * later frame, so tests press, run time and then count the live shells among the root objects.
 * Several checks read captured log lines, which makes the exact wording of those messages part of
 * what is tested. The derived fixtures reuse the same tank with another top speed, or with a
 * turret and enemy slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TankTestKit.h"
#include "battle/ShellExplosion.h"
#include "battle/TankManager.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {
using namespace tanktest;

// The shell has no collider, so it never detonates on contact. With no gravity it keeps its launch
// speed, and a life time of 30 s outlasts the tests, so a fired shell stays countable.
const char* kShellJson = R"({"objects": [{"name": "Shell", "components": [
    {"type": "Rigidbody", "useGravity": false},
    {"type": "ShellExplosion", "m_TankMask": -1, "m_MaxLifeTime": 30,
     "m_ExplosionParticles": "Shell/ShellExplosion#ParticleSystem"}],
  "children": [{"name": "ShellExplosion", "components": [{"type": "ParticleSystem"}]}]}]})";

// A positive angle turns +z towards +x.
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// The player's gun on a tank standing at the origin, facing +z, with three muzzles further and
// further ahead. The half- and full-speed muzzles point elsewhere: shots still follow the first.
class TankShootingTest : public ::testing::Test {
public:
    Runtime runtime;
    PhysicsSystem physics;
    LogCapture log;
    GameObject* tank = nullptr;
    Rigidbody* body = nullptr;
    TankShooting* gun = nullptr;
    EventTrigger* fireTrigger = nullptr;
    GameObject* muzzles[3] = {};
    PointerEventData pointer;
    float topSpeed = 0.0f; // above 0: the tank has a driving component with this full speed

    // The setup runs here and not in a constructor so that a derived fixture can set topSpeed in
    // its own constructor and have it seen.
    void SetUp() override {
        registerComponents();
        runtime.addSystem(&physics);
        tank = runtime.createObject("Tank");
        body = tank->addComponent<Rigidbody>();
        body->useGravity = false;
        // Added before the gun, so the driving component is already there when the gun is created.
        if (topSpeed > 0.0f) tank->addComponent<TankMovement>()->m_Speed = topSpeed;
        gun = tank->addComponent<TankShooting>();
        gun->tankName = "tank_0";
        gun->m_Shell = prefabFrom(kShellJson, "Prefabs/TestGunShell");
        const float ahead[3] = {2.0f, 3.0f, 4.0f};
        const char* names[3] = {"FireTransform", "FireTransformHalf", "FireTransformFull"};
        for (int i = 0; i < 3; ++i) {
            muzzles[i] = runtime.createObject(names[i], tank);
            // Different distances tell the muzzles apart by position. The rotations of 0, 30 and
            // 60 degrees would expose a shot that took its direction from the wrong one.
            muzzles[i]->transform().setLocalPosition({0, 1, ahead[i]});
            muzzles[i]->transform().setLocalRotation(yaw(i * 30.0f));
        }
        gun->m_FireTransform = muzzles[0];
        gun->m_FireTransform_HalfSpeed = muzzles[1];
        gun->m_FireTransform_FullSpeed = muzzles[2];
        GameObject* sliderObject = runtime.createObject("AimSlider", tank);
        gun->m_AimSlider = sliderObject->addComponent<Slider>();
        GameObject* audioObject = runtime.createObject("ShootingAudio", tank);
        gun->m_ShootingAudio = audioObject->addComponent<AudioSourceComponent>();
        gun->m_ChargingClip = clip("Audio/shot_charging");
        gun->m_FireClip = clip("Audio/shot_firing");
        GameObject* button = runtime.createObject("FireBtn");
        gun->fireBtn = button->addComponent<Button>();
        // Left empty here: the gun adds its own press and release entries, which are in place once
        // the run below is over.
        fireTrigger = button->addComponent<EventTrigger>();
        // The clock starts past the first fire gap, as after a briefing.
        run(1.0f);
    }
    void TearDown() override { runtime.removeSystem(&physics); }

    void run(float seconds) {
        // Adding a half rounds to the nearest frame. Without it, a quotient just under 18 for 0.3
        // s would be cut to 17.
        int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.frame(kDt);
    }
    void press() { fireTrigger->onPointerDown(pointer); }
    void release() { fireTrigger->onPointerUp(pointer); }

    std::vector<GameObject*> shells() const {
        std::vector<GameObject*> out;
        for (GameObject* o : runtime.rootObjects())
            if (o->getComponent<ShellExplosion>() && !o->destroyRequested()) out.push_back(o);
        return out;
    }
    static float shellSpeed(GameObject* shell) { return glm::length(shell->getComponent<Rigidbody>()->velocity()); }
    int count(const std::string& line) const { return log.count(line); }
};

TEST_F(TankShootingTest, TheFireButtonIsBoundToPressAndRelease) {
    ASSERT_EQ(fireTrigger->triggers.size(), 2u);
    EXPECT_EQ(fireTrigger->triggers[0].eventID, EventTriggerType::PointerDown);
    EXPECT_EQ(fireTrigger->triggers[1].eventID, EventTriggerType::PointerUp);
    release(); // a release without a press does nothing more
    EXPECT_EQ(count("point down up"), 1);
    // The trigger logs each release, but the gun's own handler acts only when a press came before
    // it.
    EXPECT_EQ(count("onFireBtnUp"), 0);
    press();
    release();
    EXPECT_EQ(count("on Fire btn Down"), 1);
    EXPECT_EQ(count("onFireBtnUp"), 1);
    EXPECT_FLOAT_EQ(gun->m_AimSlider->minValue, 15.0f);
    EXPECT_FLOAT_EQ(gun->m_AimSlider->maxValue, 30.0f);
    // The charge covers the range in 0.75 s: (30 - 15) / 0.75 = 20 units of force per second.
    EXPECT_FLOAT_EQ(gun->chargeSpeed(), 20.0f);
}

TEST_F(TankShootingTest, ATapFiresOneShellAtTheMinimumForceInTheFrameAfterTheChargeStarts) {
    press();
    // Both events arrive before any frame, so the gun has to remember the press and the release
    // and handle them in successive frames.
    release();
    runtime.frame(kDt);
    EXPECT_TRUE(shells().empty()) << "the first frame starts the charge";
    EXPECT_EQ(gun->m_ShootingAudio->clip.path(), "Audio/shot_charging");
    runtime.frame(kDt);
    ASSERT_EQ(shells().size(), 1u);
    // The firing frame adds no charge of its own; one frame's worth would be 20 / 60, about 0.33,
    // far outside the tolerance.
    EXPECT_NEAR(shellSpeed(shells()[0]), 15.0f, 1e-4f);
    EXPECT_EQ(gun->m_ShootingAudio->clip.path(), "Audio/shot_firing");
    EXPECT_EQ(shells()[0]->getComponent<ShellExplosion>()->tankName, "tank_0");
    EXPECT_EQ(count("shooting while stop.tank_0"), 1);
    run(1.0f);
    EXPECT_EQ(shells().size(), 1u);
}

TEST_F(TankShootingTest, HoldingForTheFullChargeFiresOnceAtTheMaximum) {
    press();
    run(0.8f); // 0.75 s of charge, then the frame that fires
    ASSERT_EQ(shells().size(), 1u) << "the full charge fires by itself";
    EXPECT_NEAR(shellSpeed(shells()[0]), 30.0f, 1e-4f);
    // Longer than the 0.5 s gap between shots, so a press that was still remembered would have
    // fired again by now.
    run(1.0f); // holding on
    release();
    run(1.0f);
    EXPECT_EQ(shells().size(), 1u) << "neither holding on nor the release fires again";
}

TEST_F(TankShootingTest, TheAimSliderShowsTheChargeOnlyWhileItRises) {
    press();
    run(0.3f);
    EXPECT_NEAR(gun->m_AimSlider->value(), gun->currentLaunchForce(), 1e-4f);
    // After 0.3 s, less the frame that starts the charge, the force is near 15 + 20 * 17 / 60 =
    // 20.7; the bound leaves room for a frame or two.
    EXPECT_GT(gun->m_AimSlider->value(), 18.0f);
    release();
    run(0.1f);
    EXPECT_FLOAT_EQ(gun->m_AimSlider->value(), 15.0f);
}

TEST_F(TankShootingTest, PressesDuringTheGapAreActedOnWhenItEnds) {
    press();
    release();
    // Three frames: the charge starts, the shot is fired, and one more passes.
    run(0.05f);
    ASSERT_EQ(shells().size(), 1u);
    const float firstShot = gun->lastShotTime();
    run(0.2f);
    press();
    release(); // a tap inside the gap
    // About 0.42 s since the shot, still inside the gap of 0.5 s. The next wait takes it to about
    // 0.72 s.
    run(0.2f);
    EXPECT_EQ(shells().size(), 1u) << "nothing within the gap";
    run(0.3f);
    ASSERT_EQ(shells().size(), 2u) << "one shot right after the gap";
    const float gap = gun->lastShotTime() - firstShot;
    EXPECT_GE(gap, 0.5f);
    // The slack of three frames covers noticing that the gap is over, starting the charge and
    // firing.
    EXPECT_LE(gap, 0.5f + 3 * kDt);
    EXPECT_NEAR(shellSpeed(shells()[1]), 15.0f, 1e-4f);
    run(1.0f);
    EXPECT_EQ(shells().size(), 2u);
}

struct MuzzleCase {
    float tankSpeed;
    int muzzle;
    const char* logLine;
};

// A free function, so that both fixtures can share it; this is why the base fixture's members are
// public.
void expectMuzzleChoice(TankShootingTest& t, const MuzzleCase& c);

// With top speed 12 (no driving component): r = 0.25 normal, 0.3 normal, 0.42 half, 0.67 full.
TEST_F(TankShootingTest, TheMuzzleMovesForwardWithSpeedAndTheTanksSpeedAddsToTheShells) {
    // Both limits belong to the slower muzzle: 3.6 / 12 = 0.3 still uses the normal one and 7.2 /
    // 12 = 0.6 still the half-speed one.
    const MuzzleCase cases[] = {
        {0.0f, 0, "shooting while stop.tank_0"},      {3.0f, 0, "shooting while moving.3tank_0"},
        {3.6f, 0, "shooting while moving.3.6tank_0"}, {5.0f, 1, "shooting while moving.5tank_0"},
        {7.2f, 1, "shooting while moving.7.2tank_0"}, {8.0f, 2, "shooting while moving.8tank_0"},
    };
    for (const MuzzleCase& c : cases) expectMuzzleChoice(*this, c);
}

class FastTankShootingTest : public TankShootingTest {
protected:
    FastTankShootingTest() { topSpeed = 20.0f; }
};

// The driving component's full speed is the reference: 8 of 20 is only the half-speed muzzle.
TEST_F(FastTankShootingTest, TheMuzzleChoiceFollowsTheTanksOwnTopSpeed) {
    // The ratios are 0.25, 0.4 and 0.65. Against a top speed of 12, the first two would pick the
    // half- and full-speed muzzles instead.
    const MuzzleCase cases[] = {
        {5.0f, 0, "shooting while moving.5tank_0"},
        {8.0f, 1, "shooting while moving.8tank_0"},
        {13.0f, 2, "shooting while moving.13tank_0"},
    };
    for (const MuzzleCase& c : cases) expectMuzzleChoice(*this, c);
}

void expectMuzzleChoice(TankShootingTest& t, const MuzzleCase& c) {
    // Leaves more than the 0.5 s gap between the shots of successive cases.
    t.run(0.6f);
    t.log.clear();
    // No frame runs between setting the speed and firing, so the tank has not moved and the muzzle
    // positions read below are those of the shot.
    t.body->setVelocity({0, 0, c.tankSpeed});
    t.gun->Fire();
    // A failed assertion leaves only this helper, so the caller still goes on to its next case.
    ASSERT_EQ(t.log.count(c.logLine), 1) << c.logLine;
    std::vector<GameObject*> all = t.shells();
    ASSERT_FALSE(all.empty());
    GameObject* shell = all.back();
    const glm::vec3 muzzle = t.muzzles[c.muzzle]->transform().position();
    EXPECT_LT(glm::length(shell->transform().position() - muzzle), 1e-4f) << c.tankSpeed;
    // Along the normal muzzle's aim, whichever muzzle it starts from.
    const glm::vec3 expected = t.muzzles[0]->transform().forward() * (15.0f + 0.5f * c.tankSpeed);
    // Half the tank's speed is added to the minimum force of 15: at 8 the shell leaves with 15 + 4
    // = 19.
    EXPECT_LT(glm::length(shell->getComponent<Rigidbody>()->velocity() - expected), 1e-3f) << c.tankSpeed;
    EXPECT_FLOAT_EQ(t.gun->currentLaunchForce(), 15.0f);
    // The shells are removed and the tank stopped, so that the next case finds only its own shell.
    for (GameObject* s : all) t.runtime.destroy(s);
    t.body->setVelocity(glm::vec3(0.0f));
    t.runtime.frame(kDt);
}

TEST_F(TankShootingTest, SwitchingTheGunOffAndOnClearsTheLatchesAndTheCharge) {
    press();
    run(0.3f);
    ASSERT_GT(gun->currentLaunchForce(), 15.0f);
    gun->setEnabled(false);
    gun->setEnabled(true);
    EXPECT_FLOAT_EQ(gun->currentLaunchForce(), 15.0f);
    // Longer than the full charge of 0.75 s, so a press that survived would have fired by itself.
    run(1.0f);
    EXPECT_TRUE(shells().empty()) << "the held press was forgotten";
}

// Auto-aim over enemy slots whose instances are plain objects (no navigation: they read -1).
class AutoAimTest : public TankShootingTest {
protected:
    GameObject* tower = nullptr;
    std::vector<GameObject*> enemies;

    void SetUp() override {
        TankShootingTest::SetUp();
        tower = runtime.createObject("TankTurret", tank);
        gun->m_Tower = tower;
        // The tank is turned so that straight ahead differs from world +z, which a turret merely
        // reset to no rotation would face.
        tank->transform().setRotation(yaw(20.0f));
    }

    void placeEnemies(const std::vector<glm::vec3>& at) {
        // The slots are emptied before their objects are destroyed, so the gun's list never keeps
        // an instance that is going away.
        gun->m_EnemyTanks.clear();
        for (GameObject* e : enemies) runtime.destroy(e);
        enemies.clear();
        for (size_t i = 0; i < at.size(); ++i) {
            GameObject* e = runtime.createObject("Enemy" + std::to_string(i));
            e->transform().setPosition(at[i]);
            enemies.push_back(e);
            TankManager slot;
            slot.m_Instance = e;
            gun->m_EnemyTanks.push_back(slot);
        }
    }

    bool aimsAt(GameObject* enemy) const {
        glm::vec3 to = glm::normalize(enemy->transform().position() - tower->transform().position());
        // The dot product of two unit vectors is the cosine of their angle, so this allows about
        // 0.8 degrees of error. It works in three dimensions and so covers the upward tilt as
        // well.
        return glm::dot(tower->transform().forward(), to) > 0.9999f;
    }
    bool straightAhead() const { return glm::dot(tower->transform().forward(), tank->transform().forward()) > 0.9999f; }
};

struct AimCase {
    std::vector<glm::vec3> enemies;
    std::vector<bool> active;
    int aimed; // -1: straight ahead
    std::string minLine;
};

TEST_F(AutoAimTest, TurnsToTheNearestActiveEnemyWithinRangeOrStraightAhead) {
    // The range includes 40 itself, while 40.1 is outside. The nearest enemy is searched for and
    // logged before the range is applied, so even the case out of range has its line. Height
    // counts towards the distance: (0, 8, 15) is 17 away.
    const AimCase cases[] = {
        {{{0, 0, 20}, {25, 0, 0}}, {true, true}, 0, "minIndex:0minDistance:20"},
        {{{0, 0, 30}, {25, 0, 0}}, {true, true}, 1, "minIndex:1minDistance:25"},
        {{{0, 0, 20}, {-20, 0, 0}}, {true, true}, 0, "minIndex:0minDistance:20"}, // a tie keeps the lower slot
        {{{0, 0, 10}, {0, 0, 35}}, {false, true}, 1, "minIndex:1minDistance:35"}, // the gone one is skipped
        {{{40, 0, 0}}, {true}, 0, "minIndex:0minDistance:40"},
        {{{40.1f, 0, 0}}, {true}, -1, "minIndex:0minDistance:40.1"},
        {{{0, 8, 15}}, {true}, 0, "minIndex:0minDistance:17"}, // the turret tilts up
    };
    for (const AimCase& c : cases) {
        placeEnemies(c.enemies);
        for (size_t i = 0; i < c.active.size(); ++i) enemies[i]->setActive(c.active[i]);
        // Turned well away first, so a case passes only if the turret really moves.
        tower->transform().setLocalRotation(yaw(-70.0f));
        log.clear();
        // Long enough for at least one aim update, which come about every 0.1 s.
        run(0.15f);
        EXPECT_GE(log.count(c.minLine), 1) << c.minLine;
        if (c.aimed < 0) {
            EXPECT_TRUE(straightAhead()) << c.minLine;
            EXPECT_GE(log.count("look at the tank fwd"), 1);
        } else {
            EXPECT_TRUE(aimsAt(enemies[static_cast<size_t>(c.aimed)])) << c.minLine;
            EXPECT_GE(log.count("aim at enemey:" + std::to_string(c.aimed)), 1);
        }
    }
}

TEST_F(AutoAimTest, LeavesTheTurretAloneWithoutLiveEnemiesOrWhenSwitchedOff) {
    placeEnemies({{0, 0, 10}});
    enemies[0]->setActive(false);
    tower->transform().setLocalRotation(yaw(-70.0f));
    const glm::quat before = tower->transform().rotation();
    run(0.5f);
    // Exact equality is meant: with no live enemy the rotation must not be written at all, not
    // even with a nearly equal value.
    EXPECT_EQ(tower->transform().rotation(), before);
    EXPECT_EQ(log.count("look at the tank fwd"), 0);
    // Searching backwards from position 0 matches only at the start of the line, so this is a test
    // for the prefix: no nearest enemy may be reported at all.
    for (const std::string& line : log.lines()) EXPECT_NE(line.rfind("minIndex:", 0), 0u) << line;

    // With the enemy back in range, only the switched-off flag can keep the turret still.
    enemies[0]->setActive(true);
    gun->m_AutoAim = false;
    run(0.5f);
    EXPECT_EQ(tower->transform().rotation(), before);
}

TEST_F(AutoAimTest, UpdatesAtMostOncePerGap) {
    placeEnemies({{0, 0, 10}});
    log.clear();
    run(1.0f);
    int updates = 0;
    for (const std::string& line : log.lines())
        if (line.rfind("minIndex:", 0) == 0) ++updates;
    // At a gap of about 0.1 s, one second holds ten updates at most. The lower bound allows for
    // one lost because updates can fall only on whole frames.
    EXPECT_GE(updates, 9);
    EXPECT_LE(updates, 10);
}

} // namespace
} // namespace tb
