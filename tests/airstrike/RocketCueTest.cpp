// The rocket's countdown cue: once per countdown, at the first update with less than 11 s left.
#include <gtest/gtest.h>

#include "AirStrikeFixture.h"

namespace tb {
namespace {

class RocketCue : public AirStrikeFixture {
protected:
    void SetUp() override {
        AirStrikeFixture::SetUp();
        openStrike(StrikeKind::Rocket);
    }
    // Arms the rocket and counts its cue calls from then on (still handing them to the controller).
    void armCounting() {
        clickStart();
        installCounter();
    }
    void installCounter() {
        cues = 0;
        auto* manager = object("AirStrike")->getComponent<RocketManager>();
        rocket()->setFlyCountDownStartCb([this, manager] {
            ++cues;
            cueRemain = rocket()->countDownSeconds - (Time::time() - rocket()->countDownStartTime());
            manager->onFlyCountDown();
        });
    }
    int cues = 0;
    float cueRemain = 0.0f;
};

TEST_F(RocketCue, OncePerCountdownAtTheFirstUpdateBelowElevenSeconds) {
    struct Case {
        float countDown;
        float cueRemainAtMost, cueRemainAtLeast;
        const char* labelAfterCue;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 10.0f - 2 * kStep, "9"},         // the first update after arming
        {20.0f, 11.0f, 11.0f - 0.5f - 2 * kStep, "10"}, // the first update with less than 11 s left
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countDown);
        object("AirStrike")->getComponent<RocketManager>()->countDownSeconds = c.countDown;
        if (first) {
            armCounting();
        } else {
            clickRetry(); // arms again
            installCounter();
        }
        first = false;
        int framesToCue = 0;
        while (cues == 0 && framesToCue < 1000) {
            step();
            ++framesToCue;
        }
        ASSERT_EQ(cues, 1);
        EXPECT_LE(cueRemain, c.cueRemainAtMost);
        EXPECT_GE(cueRemain, c.cueRemainAtLeast);
        step();
        EXPECT_EQ(label(), c.labelAfterCue);
        while (!rocket()->isFlying()) step();
        play(2.0f);
        EXPECT_EQ(cues, 1) << "once per countdown";
    }
}

TEST_F(RocketCue, ARetryReArmsTheCueAndAKillStopsIt) {
    object("AirStrike")->getComponent<RocketManager>()->countDownSeconds = 20.0f;
    armCounting();
    play(12.0f);
    EXPECT_EQ(cues, 1);
    EXPECT_TRUE(rocket()->countDownCueGiven());
    clickRetry();
    EXPECT_FALSE(rocket()->countDownCueGiven());
    installCounter();
    play(5.0f);
    EXPECT_EQ(cues, 0) << "15 s left: not yet";
    rocket()->gameObject().getComponent<TankHealth>()->TakeDamage(1000.0f);
    play(20.0f);
    EXPECT_EQ(cues, 0) << "a destroyed rocket gives no cue";
    EXPECT_FALSE(rocket()->isFlying());
}

} // namespace
} // namespace tb
