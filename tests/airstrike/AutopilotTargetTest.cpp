// The autopilot knows an armed flyer ends the mission when its countdown runs out: it drives at it
// before any nearer tank, and back at the tanks once the flyer is gone or already flying.
#include <gtest/gtest.h>

#include "AirStrikeFixture.h"
#include "battle/Autopilot.h"

namespace tb {
namespace {

using AutopilotTarget = AirStrikeFixture;

TEST_F(AutopilotTarget, AnArmedFlyerComesBeforeNearerTanks) {
    for (StrikeKind kind : {StrikeKind::Helicopter, StrikeKind::Rocket}) {
        SCOPED_TRACE(kind == StrikeKind::Helicopter ? "helicopter" : "rocket");
        openStrike(kind);
        Autopilot bot;
        const glm::vec3 from = player()->transform().position();
        GameObject* nearestTank = glm::distance(from, enemy(0)->transform().position()) <
                                          glm::distance(from, enemy(1)->transform().position())
                                      ? enemy(0)
                                      : enemy(1);
        ASSERT_LT(glm::distance(from, nearestTank->transform().position()),
                  glm::distance(from, flyerObject()->transform().position()));
        EXPECT_EQ(bot.nearestEnemy(*director, from), nearestTank) << "unarmed: just an enemy";
        clickStart();
        step();
        EXPECT_EQ(bot.nearestEnemy(*director, from), flyerObject()) << "counting down";
        while (!flying()) step();
        EXPECT_EQ(bot.nearestEnemy(*director, from), nearestTank) << "too late once it flies";
        clickRetry();
        step();
        EXPECT_EQ(bot.nearestEnemy(*director, from), flyerObject());
        flyerObject()->getComponent<TankHealth>()->TakeDamage(1000.0f);
        EXPECT_EQ(bot.nearestEnemy(*director, from), nearestTank) << "destroyed";
    }
}

} // namespace
} // namespace tb
