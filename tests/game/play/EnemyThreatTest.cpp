// The enemies as a player who does nothing meets them, in the real program: in every mission of the
// catalog the enemies find an idle player's tank and destroy it within a minute of the start (unless
// a truck or a flyer has already lost the mission), and the line the balance bench reads says so.
#include <string>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

// Game seconds from the start button within which an idle player is dead.
constexpr float kIdleLifetime = 60.0f;

using EnemyThreat = ProgramTest;

TEST_F(EnemyThreat, AnIdlePlayerIsDestroyedWithinAMinuteInEveryMission) {
    const nlohmann::json catalog = missionCatalog();
    ASSERT_TRUE(catalog.is_object());
    const size_t missions = catalog["m_Details"].size();
    ASSERT_GT(missions, 0u);
    for (size_t m = 1; m <= missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        GameRun r = play("--mission " + std::to_string(m) + " --seconds " + std::to_string(kIdleLifetime + 4.0f),
                         kStartLine, "mission" + std::to_string(m));
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.logged("ERROR: "));
        MissionEnd end = missionEnd(r.log);
        ASSERT_TRUE(end.found) << "an idle player lived through " << kIdleLifetime << " s";
        EXPECT_FALSE(end.won);
        EXPECT_LE(end.seconds, kIdleLifetime);
        // Lost by the enemies' guns (the director ends the round), or a defended place fell first (a
        // truck or a flyer got through, which the director does not see).
        if (r.logged("msg:")) {
            EXPECT_EQ(end.health, 0.0f);
            EXPECT_TRUE(r.logged("enemy fire")) << "destroyed without an enemy shot";
        }
    }
}

// Blasts can knock an idle tank off the navigation mesh into a nook between a building and the
// map's edge, where the crews' sight lines stop at the mesh's edge and a shell at the least force
// flies over a hull so near. These plays of the first mission end with the tank there: with crews
// that neither notice a tank beside them nor lower their guns for it, it lives through the minute.
TEST_F(EnemyThreat, AnIdlePlayerKnockedIntoANookIsStillDestroyed) {
    for (int seed : {6, 8, 17}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameRun r =
            play("--mission 1 --seed " + std::to_string(seed) + " --seconds " + std::to_string(kIdleLifetime + 4.0f),
                 kStartLine, "seed" + std::to_string(seed));
        EXPECT_EQ(r.status, 0);
        MissionEnd end = missionEnd(r.log);
        ASSERT_TRUE(end.found) << "an idle player lived through " << kIdleLifetime << " s";
        EXPECT_FALSE(end.won);
        EXPECT_EQ(end.health, 0.0f);
    }
}

} // namespace
} // namespace tb::gametest
