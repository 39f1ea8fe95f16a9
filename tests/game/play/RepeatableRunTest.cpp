// A headless run repeats exactly: the same seed (fixed by default) gives byte-identical dumps and
// logs, and the seed reaches the game's random choices.
#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb::gametest {
namespace {

class RepeatableRun : public ProgramTest {};

TEST_F(RepeatableRun, TwoAutopilotRunsOfAMissionWriteTheSameDumpAndLog) {
    const int missions = shipped::missionCount();
    ASSERT_GT(missions, 0);
    for (int m = 1; m <= missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const std::string args = "--mission " + std::to_string(m) + " --autopilot --seconds 45";
        GameRun first = play(args, "", "first");
        GameRun second = play(args, "", "second");
        ASSERT_EQ(first.status, 0);
        ASSERT_EQ(second.status, 0);
        ASSERT_TRUE(first.dump.loaded());
        EXPECT_TRUE(first.logged("autopilot: start"));
        EXPECT_TRUE(first.dumpText == second.dumpText) << "the dumps differ";
        EXPECT_TRUE(first.logText == second.logText) << "the logs differ";
    }
}

TEST_F(RepeatableRun, TheSeedDecidesTheRandomChoices) {
    const std::string args = "--mission 1 --autopilot --seconds 20";
    GameRun byDefault = play(args, "", "default");
    GameRun one = play(args + " --seed 1", "", "one");
    GameRun other = play(args + " --seed 987654321", "", "other");
    ASSERT_EQ(other.status, 0);
    EXPECT_TRUE(byDefault.dumpText == one.dumpText) << "the headless default is seed 1";
    // The engine sound's pitch is chosen at random at each switch between idling and driving.
    EXPECT_FALSE(byDefault.dumpText == other.dumpText) << "another seed changes nothing";
    GameRun bad = play(args + " --seed minus", "", "bad");
    EXPECT_EQ(bad.status, 2);
}

} // namespace
} // namespace tb::gametest
