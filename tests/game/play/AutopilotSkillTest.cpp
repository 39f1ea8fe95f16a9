// The autopilot as the balance bench uses it, in the real program: its skill is read from its
// template (a copy with another value plays differently), a missing template is named and the bot
// plays on with its built-in values, and the run's seed changes how it plays, as a player's day does.
#include <string>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class AutopilotSkill : public ProgramTest {
protected:
    GameRun mission1(const std::string& options, const std::string& environment = "", float seconds = 30.0f) {
        GameRun r = play("--mission 1 --autopilot --seconds " + std::to_string(seconds) + " " + options, "", "run",
                         Data::fresh, environment);
        EXPECT_EQ(r.status, 0) << output();
        EXPECT_TRUE(r.logged("autopilot: start"));
        return r;
    }
    // The assets with the autopilot template's `field` set to `value`.
    std::string assetsWith(const std::string& field, const std::string& value) {
        fs::path copy = linkedAssetCopy(dir / ("assets-" + field), {{"Prefabs/Autopilot.json", [&](std::string text) {
                                                                         nlohmann::json t = nlohmann::json::parse(text);
                                                                         t["objects"][0]["components"][0][field] =
                                                                             nlohmann::json::parse(value);
                                                                         return t.dump();
                                                                     }}});
        return "TANKBATTLE_ASSETS=" + copy.string();
    }
};

TEST_F(AutopilotSkill, ItsReactionTimeComesFromItsTemplate) {
    GameRun shipped = mission1("");
    EXPECT_TRUE(shipped.logged("autopilot: fire at EnemyTank")) << "the shipped bot fires within 30 s";
    EXPECT_FALSE(shipped.logged("ERROR: "));
    // A bot that needs a thousand seconds to react to what it sees never aims a shot in thirty; only
    // an enemy right on top of it (closer than 3, inside any blast) is tapped at by reflex.
    GameRun slow = mission1("", assetsWith("reactionSeconds", "1000"));
    EXPECT_FALSE(slow.logged("ERROR: "));
    for (const std::string& line : slow.log) {
        if (auto at = line.find(" distance "); line.rfind("autopilot: fire at", 0) == 0 && at != std::string::npos) {
            EXPECT_LT(std::stof(line.substr(at + 10)), 3.05f) << line;
        }
    }
    EXPECT_TRUE(slow.logged("enemy fire")) << "the enemies fought it";
}

TEST_F(AutopilotSkill, WithoutItsTemplateTheBotIsNamedAndPlaysOn) {
    fs::path copy =
        linkedAssetCopy(dir / "assets", {{"Prefabs/Autopilot.json", [](std::string) { return std::string("{"); }}});
    GameRun r = mission1("", "TANKBATTLE_ASSETS=" + copy.string());
    EXPECT_TRUE(r.logged("ERROR: Prefabs/Autopilot"));
    EXPECT_TRUE(r.logged("autopilot: fire at"));
}

TEST_F(AutopilotSkill, TheSeedChangesThePlayAndRepeatsIt) {
    // Mission 1 to its end under three seeds: its errors are drawn from the seed, so the wins differ.
    std::vector<MissionEnd> ends;
    for (int seed : {1, 2, 1}) {
        GameRun r = mission1("--seed " + std::to_string(seed), "", 200.0f);
        ends.push_back(missionEnd(r.log));
        ASSERT_TRUE(ends.back().found) << "seed " << seed;
    }
    EXPECT_NE(ends[0].gameClock, ends[1].gameClock);
    EXPECT_EQ(ends[0].gameClock, ends[2].gameClock);
    EXPECT_EQ(ends[0].health, ends[2].health);
}

// In the forest ambush three light tanks can come at the scout at once; it falls back, outnumbered,
// and they are faster. In these plays a bot that slid along the map's edge as it fled ended in a
// corner with the three upon it and lost; breaking out across their line, it wins.
TEST_F(AutopilotSkill, FallingBackItIsNotDrivenIntoACorner) {
    for (int seed : {2, 9, 14}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        driveTheCampaignTank(3);
        GameRun r =
            play("--mission 3 --autopilot --seed " + std::to_string(seed) + " --seconds 120", "", "run", Data::kept);
        EXPECT_EQ(r.status, 0) << output();
        EXPECT_TRUE(r.logged("autopilot: outnumbered, falls back"));
        MissionEnd end = missionEnd(r.log);
        ASSERT_TRUE(end.found);
        EXPECT_TRUE(end.won);
    }
}

} // namespace
} // namespace tb::gametest
