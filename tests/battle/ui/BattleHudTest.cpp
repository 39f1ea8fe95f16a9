// The battle screen's reading aids on their own: where an edge arrow goes for a threat out of view
// and how large it is, the mission clock's text, and the reason a debriefing gives for a loss.
#include <gtest/gtest.h>

#include <string>

#include "battle/MissionClock.h"
#include "battle/ResultBanner.h"
#include "battle/ThreatIndicators.h"

namespace tb {
namespace {

TEST(ThreatIndicators, ArrowsSitOnTheEdgeTowardsTheThreat) {
    const glm::vec2 screen(1280, 720); // pixels, origin bottom left
    struct Case {
        const char* name;
        glm::vec2 target;
        bool onScreen;
        ThreatIndicators::Edge edge;
        glm::vec2 at;
    } cases[] = {
        {"in view", {640, 360}, true, ThreatIndicators::Top, {0, 0}},
        {"on the very edge counts as in view", {1280, 720}, true, ThreatIndicators::Top, {0, 0}},
        {"straight north", {640, 2000}, false, ThreatIndicators::Top, {640, 720 - 100}},
        {"straight south", {640, -500}, false, ThreatIndicators::Bottom, {640, 50}},
        {"far east", {5000, 360}, false, ThreatIndicators::Right, {1230, 360}},
        {"west", {-100, 360}, false, ThreatIndicators::Left, {50, 360}},
        // North-east but mostly east: the ray from the centre meets the right edge first.
        {"east by north", {3000, 700}, false, ThreatIndicators::Right, {1230, 360 + 340 * 590.0f / 2360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreatIndicators::Placement p = ThreatIndicators::place(c.target, screen, 50, 100);
        EXPECT_EQ(p.onScreen, c.onScreen);
        if (c.onScreen) continue;
        EXPECT_EQ(p.edge, c.edge);
        EXPECT_NEAR(p.position.x, c.at.x, 0.01);
        EXPECT_NEAR(p.position.y, c.at.y, 0.01);
    }
}

TEST(ThreatIndicators, NearerThreatsGetLargerArrows) {
    ThreatIndicators t;
    EXPECT_FLOAT_EQ(t.sizeFor(0.0f), t.nearSize);
    EXPECT_FLOAT_EQ(t.sizeFor(t.nearDistance), t.nearSize);
    EXPECT_FLOAT_EQ(t.sizeFor(t.farDistance + 100.0f), t.farSize);
    EXPECT_GT(t.sizeFor(30.0f), t.sizeFor(40.0f));
}

TEST(MissionClock, MinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {{0.0f, "0:00"},  {-3.0f, "0:00"},  {59.99f, "0:59"},
                                                   {60.0f, "1:00"}, {150.0f, "2:30"}, {725.5f, "12:05"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(MissionClock::clockText(seconds), text) << seconds;
}

TEST(ResultBanner, TheReasonOfALoss) {
    // The player's tank gone is the reason whatever else arrived; otherwise what got through.
    EXPECT_EQ(ResultBanner::lossReasonKey(false, ""), "loss_tank_destroyed");
    EXPECT_EQ(ResultBanner::lossReasonKey(false, "EnemyCar"), "loss_tank_destroyed");
    EXPECT_EQ(ResultBanner::lossReasonKey(true, "EnemyCar"), "loss_base_reached");
    EXPECT_EQ(ResultBanner::lossReasonKey(true, "EnemyProperty"), "loss_flyer_escaped");
    EXPECT_EQ(ResultBanner::lossReasonKey(true, ""), "");
}

} // namespace
} // namespace tb
