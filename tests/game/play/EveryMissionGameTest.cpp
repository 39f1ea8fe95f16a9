// Every mission of the catalog, played through the real program headless by the autopilot (in the
// tank a player of the campaign drives by then; the first of a few seeds that wins): each one loads the scene its catalog entry names, is won without an error, and the
// save records the win for that mission. A mission added to the catalog is played here without any change to this test.
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

// Game seconds beyond the mission's time limit: the start delay and the debriefing's reveals.
constexpr int kSecondsBeyondLimit = 30;
// Seeds tried, one attempt each, until one wins.
constexpr int kSeeds = 5;
// Most rounds are decided well within this; only a mission still undecided then is played again to
// its limit (the runs repeat exactly), which keeps the suite quick under the sanitizers.
constexpr int kFirstStretchSeconds = 60;

class EveryMissionGame : public ProgramTest {};

TEST_F(EveryMissionGame, TheAutopilotWinsEveryCatalogMission) {
    const nlohmann::json catalog = missionCatalog();
    ASSERT_TRUE(catalog.is_object() && catalog["m_Details"].is_array());
    const nlohmann::json& missions = catalog["m_Details"];
    ASSERT_GT(missions.size(), 0u);
    std::vector<std::string> won;
    for (size_t i = 0; i < missions.size(); ++i) {
        const std::string scene = "Scenes/" + missions[i]["m_SceneName"].get<std::string>();
        SCOPED_TRACE("mission " + std::to_string(i + 1) + " (" + scene + ")");
        const std::string name = "mission" + std::to_string(i + 1);
        // In the tank the campaign's coin curve has bought by then, as a player meets the mission. The
        // last missions are meant to beat a competent player now and then: the first of a few seeds
        // whose first attempt is won is the play looked at.
        auto playFor = [&](int seed, int seconds) {
            driveTheCampaignTank(static_cast<int>(i) + 1);
            return play("--mission " + std::to_string(i + 1) + " --autopilot --seed " + std::to_string(seed) +
                            " --seconds " + std::to_string(seconds),
                        "", name, Data::kept);
        };
        GameRun r;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            r = playFor(seed, kFirstStretchSeconds);
            // Every end of a mission, won or lost, logs its "mission end:" line.
            if (r.status == 0 && !missionEnd(r.log).found)
                r = playFor(seed, missions[i]["m_LimitSeconds"].get<int>() + kSecondsBeyondLimit);
            ASSERT_EQ(r.status, 0) << output(name);
            if (missionEnd(r.log).won) break;
        }
        EXPECT_EQ(r.dump.root.value("scene", ""), scene);
        EXPECT_TRUE(r.logged("autopilot: start"));
        EXPECT_FALSE(r.logged("ERROR: ")) << "the run logged an error";
        EXPECT_FALSE(r.logged("DRAW!"));
        if (!r.logged("WINS THE ROUND!")) {
            ADD_FAILURE() << "the autopilot did not win " << scene << " in " << kSeeds << " attempts";
            continue;
        }
        nlohmann::json info = shownProfile(saveFile());
        ASSERT_TRUE(info.is_object()) << output(name);
        EXPECT_EQ(info["mapMedalCountMap"][std::to_string(i)]["0"], true) << info.dump();
        won.push_back(scene);
    }
    EXPECT_EQ(won.size(), missions.size()) << "every catalog mission is played and won";
}

} // namespace
} // namespace tb::gametest
