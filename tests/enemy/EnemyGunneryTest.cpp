/*
 * Steps an enemy tank's gun frame by frame and checks, largely through its log lines, when it
 * aims, how hard it fires and when it holds back. A test sets the driver's distance, runs the
 * runtime, then reads force and timing out of the captured text. Line counts cover everything
 * since the last clear of the log, and the wording of those lines is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/TankShooting.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Calls the gun's enemy step every frame while `distance` is set, as a chasing enemy does.
class ChaseDriver : public Component {
public:
    Ref<TankShooting> gun;
    float distance = -1.0f; // below 0: not chasing, no call
    void update() override {
        if (gun && distance >= 0.0f) gun->enemyCheckFire(distance);
    }
};

class EnemyGunneryTest : public ::testing::Test {
protected:
    Runtime runtime;
    LogCapture log;
    TankShooting* gun = nullptr;
    ChaseDriver* driver = nullptr;

    EnemyGunneryTest() {
        GameObject* tank = runtime.createObject("EnemyTank");
        gun = tank->addComponent<TankShooting>();
        gun->enemy = true;
        gun->tankName = "enemy";
        GameObject* slider = runtime.createObject("AimSlider", tank);
        gun->m_AimSlider = slider->addComponent<Slider>();
        driver = tank->addComponent<ChaseDriver>();
        driver->gun = gun;
        run(1.0f); // past the first fire gap
        log.clear();
    }

    void run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame, so 0.45 s gives 27 frames even
        // if the division lands just below 27.
        int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.frame(kDt);
    }
    // Frames until the next "enemy fire" line (at most `limit`); the force it fired at.
    float framesUntilShot(int limit, int* frames) {
        size_t seen = shots().size();
        // The frame that fires is counted; without a shot, `*frames` ends at `limit` + 1.
        for (*frames = 1; *frames <= limit; ++*frames) {
            runtime.frame(kDt);
            // 10 is the length of "enemy fire", so "enemy fire15" parses as 15.
            if (shots().size() > seen) return std::stof(shots().back().substr(10));
        }
        return -1.0f;
    }
    std::vector<std::string> shots() const { return linesStartingWith("enemy fire"); }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

struct DistanceCase {
    float distance;
    float minForce; // the shot's force is above this (or equal, when equal to maxForce)
    float maxForce;
    int minFrames;
    int maxFrames;
};

TEST_F(EnemyGunneryTest, TheReleaseForceGrowsWithTheDistanceToTheTarget) {
    // At 20 units the force must pass 15 + 2.5 x 5 = 27.5; charging at 20 a second, that takes
    // about 38 frames. The force grows in steps of 20 / 60, hence the upper bound one step higher.
    // At 25 the same rule asks for 40, so the shot leaves at the cap of 30, after about 45 frames
    // of charge.
    const DistanceCase cases[] = {
        {10.0f, 15.0f, 15.0f, 2, 2},                       // start aim, then fire at the minimum
        {15.0f, 15.0f, 15.0f + 20.0f * kDt + 1e-4f, 3, 3}, // one frame of charge
        {20.0f, 27.5f, 27.5f + 20.0f * kDt + 1e-4f, 30, 45},
        {25.0f, 30.0f, 30.0f, 40, 50}, // full charge, fired at exactly 30
    };
    for (const DistanceCase& c : cases) {
        log.clear();
        driver->distance = c.distance;
        int frames = 0;
        float force = framesUntilShot(120, &frames);
        EXPECT_EQ(linesStartingWith("enemy start aim!").size(), 1u) << c.distance;
        if (c.minForce == c.maxForce) {
            EXPECT_FLOAT_EQ(force, c.minForce) << c.distance;
        } else {
            EXPECT_GT(force, c.minForce) << c.distance;
            EXPECT_LE(force, c.maxForce) << c.distance;
        }
        EXPECT_GE(frames, c.minFrames) << c.distance;
        EXPECT_LE(frames, c.maxFrames) << c.distance;
        EXPECT_TRUE(gun->fired());
        EXPECT_FLOAT_EQ(gun->currentLaunchForce(), 15.0f) << "back to the minimum after the shot";
        EXPECT_FLOAT_EQ(gun->m_AimSlider->value(), 15.0f) << "the bar drops back with the release";
        EXPECT_GE(log.count("shooting while stop.enemy"), 1);

        // Nothing within the gap, whatever the distance.
        driver->distance = 5.0f;
        run(0.45f);
        EXPECT_EQ(shots().size(), 1u) << c.distance;
        // The calls must go on past the gap: a gun whose target vanishes right after a shot stays
        // fired, and the next case would never see its press.
        run(0.2f);
        driver->distance = -1.0f;
        run(1.0f);
    }
}

TEST_F(EnemyGunneryTest, HoldAndAimLogsTheForceAndTheSlider) {
    driver->distance = 25.0f;
    // One frame goes to the press, leaving two that hold; just the first hold line is to carry "
    // enemyTrue".
    run(3 * kDt);
    std::vector<std::string> holds = linesStartingWith("enemy hold and aim!");
    ASSERT_GE(holds.size(), 2u);
    EXPECT_NE(holds[0].find("mAnimValue:"), std::string::npos);
    EXPECT_NE(holds[0].find(" enemyTrue"), std::string::npos) << holds[0];
    EXPECT_EQ(holds[1].find(" enemy"), std::string::npos) << holds[1];
    EXPECT_NEAR(gun->m_AimSlider->value(), gun->currentLaunchForce(), 1e-5f);
}

TEST_F(EnemyGunneryTest, ATargetLostRightAfterAShotIsShotOnlyWhenClose) {
    driver->distance = 10.0f;
    int frames = 0;
    ASSERT_FLOAT_EQ(framesUntilShot(10, &frames), 15.0f);
    driver->distance = -1.0f; // out of view in the very next frame
    // Three seconds outlast the fire gap, so the silence at 25 units below comes from the fired
    // state alone.
    run(3.0f);
    log.clear();

    driver->distance = 25.0f;
    run(2.0f);
    EXPECT_EQ(linesStartingWith("enemy start aim!").size(), 0u) << "no press while the last shot stays fired";
    EXPECT_EQ(linesStartingWith("enemy hold and aim!").size(), 0u);
    EXPECT_TRUE(shots().empty());

    driver->distance = 12.0f;
    runtime.frame(kDt);
    ASSERT_EQ(shots().size(), 1u) << "closer than the direct-fire range: at once";
    EXPECT_EQ(shots()[0], "enemy fire15");

    // The normal cycle is back from this shot on.
    driver->distance = 25.0f;
    // 36 frames let the gap end and a new press begin, but are too few for a full charge.
    run(0.6f);
    EXPECT_EQ(linesStartingWith("enemy start aim!").size(), 1u);
}

TEST_F(EnemyGunneryTest, TheEnemyGunIgnoresThePlayersFrameStep) {
    // The distance is still -1, so any log line here would come from the gun's own update.
    run(2.0f);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(gun->fired());
}

} // namespace
} // namespace tb
