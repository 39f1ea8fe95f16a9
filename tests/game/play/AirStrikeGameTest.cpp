// The air strike missions as a player meets them, in the real program: the autopilot destroys the
// flyer before its countdown ends and wins; a player who only presses start watches it take off and
// loses when it reaches its target, which the debriefing shows as a lost mission. These missions are
// the hard end of the campaign, so the autopilot (a competent player, not a perfect one) may need more
// than one attempt: the first of its seeds that wins is the play looked at.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

// Game seconds for the autopilot's whole mission: the time limit with room to spare.
constexpr int kMissionSeconds = 300;
// Seeds the autopilot tries, one attempt each, until one wins.
constexpr int kSeeds = 12;

struct StrikeMission {
    int number = 0;    // 1-based mission number
    std::string flyer; // the flyer's object name in the scene ("Helicopter", "Rocket")
    float countDown = 0.0f;
};

// The catalog's missions whose scene holds an air strike controller, with the controller's countdown.
std::vector<StrikeMission> strikeMissions() {
    nlohmann::json catalog = missionCatalog();
    std::vector<StrikeMission> found;
    if (!catalog.is_object()) return found;
    for (size_t i = 0; i < catalog["m_Details"].size(); ++i) {
        std::string scene = catalog["m_Details"][i]["m_SceneName"];
        nlohmann::json doc = readJson(fs::path(TB_SOURCE_ASSET_DIR) / "Scenes" / (scene + ".json"));
        if (!doc.is_object()) continue;
        for (const auto& root : doc["objects"])
            for (const auto& c : root.value("components", nlohmann::json::array())) {
                std::string type = c.value("type", "");
                if (type != "HelicopterFlyManager" && type != "RocketManager") continue;
                found.push_back({static_cast<int>(i) + 1, type == "RocketManager" ? "Rocket" : "Helicopter",
                                 c.value("countDownSeconds", 0.0f)});
            }
    }
    return found;
}

class AirStrikeGame : public ProgramTest {
protected:
    GameRun playMission(const StrikeMission& m, const std::string& options, float seconds, const std::string& script) {
        GameRun r = play(
            "--mission " + std::to_string(m.number) + " " + options + " --seconds " + std::to_string(seconds), script);
        EXPECT_EQ(r.status, 0) << output();
        return r;
    }
    nlohmann::json profile() { return shownProfile(saveFile()); }

    // A copy of the assets whose enemy tanks only patrol and never shoot, so that nothing but the
    // flyer can end the mission of a player who does nothing.
    fs::path assetsWithCalmEnemies() {
        AssetEdits edits;
        for (const auto& entry : fs::directory_iterator(fs::path(TB_SOURCE_ASSET_DIR) / "Prefabs"))
            if (entry.path().filename().string().rfind("EnemyTank", 0) == 0)
                edits["Prefabs/" + entry.path().filename().string()] = [](std::string text) {
                    for (size_t at; (at = text.find("\"chasePlayer\": true")) != std::string::npos;)
                        text.replace(at, 19, "\"chasePlayer\": false");
                    return text;
                };
        return linkedAssetCopy(dir / "assets", edits);
    }
};

TEST_F(AirStrikeGame, TheCatalogHoldsAHelicopterAndARocketMission) {
    std::vector<StrikeMission> missions = strikeMissions();
    ASSERT_EQ(missions.size(), 2u);
    EXPECT_EQ(missions[0].flyer, "Helicopter");
    EXPECT_EQ(missions[1].flyer, "Rocket");
}

TEST_F(AirStrikeGame, TheAutopilotDestroysTheFlyerBeforeItsCountdownEndsAndWins) {
    for (const StrikeMission& m : strikeMissions()) {
        SCOPED_TRACE("mission " + std::to_string(m.number));
        GameRun r;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            // In the tank the campaign's coin curve has bought by then, as a player meets the mission.
            driveTheCampaignTank(m.number);
            r = play("--mission " + std::to_string(m.number) + " --autopilot --seed " + std::to_string(seed) +
                         " --seconds " + std::to_string(kMissionSeconds),
                     "", "run", Data::kept);
            EXPECT_EQ(r.status, 0) << output();
            if (missionEnd(r.log).won) break;
        }
        const std::vector<std::string>& log = r.log;
        ASSERT_TRUE(missionEnd(log).won) << "no win in " << kSeeds << " attempts";
        ASSERT_TRUE(r.dump.loaded());
        EXPECT_TRUE(contains(log, "autopilot: fire at " + m.flyer));
        EXPECT_TRUE(contains(log, "WINS THE ROUND!"));
        EXPECT_FALSE(contains(log, "engineStartTime")) << "the flyer took off";
        EXPECT_FALSE(contains(log, "ERROR: ")) << "the run logged an error";
        const nlohmann::json* flyer = r.object(m.flyer);
        ASSERT_NE(flyer, nullptr);
        EXPECT_FALSE(flyer->value("active", true)) << "destroyed";
        // The countdown stopped where the flyer died, well before zero.
        const nlohmann::json* number = r.object("StrikeCanvas/Countdown/Number");
        ASSERT_NE(number, nullptr);
        EXPECT_GT(std::stoi(number->value("text", "0")), 0);
        EXPECT_EQ(r.dump.root.value("timeScale", 0.0f), 1.0f);

        nlohmann::json info = profile();
        const nlohmann::json& medals = info["mapMedalCountMap"][std::to_string(m.number - 1)];
        ASSERT_TRUE(medals.is_object()) << info.dump();
        EXPECT_EQ(medals["0"], true) << "the win's medal";
    }
}

// The rocket stands on its pad beside the gantry, where sight lines over the navigation mesh stop
// short of it at the mesh's edge. In these plays the autopilot reaches the pad with the rocket's
// escorts gone: a bot that asked the sight line only would sit beside the pad without a shot until
// the rocket left.
TEST_F(AirStrikeGame, TheAutopilotSeesTheRocketOnItsPadFromWhereItClosesIn) {
    StrikeMission rocket;
    for (const StrikeMission& m : strikeMissions())
        if (m.flyer == "Rocket") rocket = m;
    ASSERT_GT(rocket.number, 0);
    for (int seed : {3, 4}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        driveTheCampaignTank(rocket.number);
        GameRun r = play("--mission " + std::to_string(rocket.number) + " --autopilot --seed " + std::to_string(seed) +
                             " --seconds " + std::to_string(static_cast<int>(rocket.countDown) + 30),
                         "", "run", Data::kept);
        EXPECT_EQ(r.status, 0) << output();
        EXPECT_TRUE(contains(r.log, "autopilot: fire at Rocket"));
        EXPECT_FALSE(contains(r.log, "engineStartTime")) << "the rocket took off";
        EXPECT_TRUE(missionEnd(r.log).won);
    }
}

TEST_F(AirStrikeGame, APlayerWhoOnlyPressesStartLosesWhenTheFlyerReachesItsTarget) {
    for (const StrikeMission& m : strikeMissions()) {
        SCOPED_TRACE("mission " + std::to_string(m.number));
        // Start, then hands off: the countdown runs out and the flight takes well under 30 s. The
        // enemy tanks would destroy an idle player before that; here they only patrol.
        GameRun r = play("--mission " + std::to_string(m.number) + " --seconds " + std::to_string(m.countDown + 30.0f),
                         kStartLine, "run", Data::fresh, "TANKBATTLE_ASSETS=" + assetsWithCalmEnemies().string());
        EXPECT_EQ(r.status, 0) << output();
        const std::vector<std::string>& log = r.log;
        ASSERT_TRUE(r.dump.loaded());
        EXPECT_TRUE(contains(log, "engineStartTime")) << "the flyer never took off";
        EXPECT_FALSE(contains(log, "msg:")) << "the director ended the round: the loss was not the flyer's";
        EXPECT_FALSE(contains(log, "ERROR: ")) << "the run logged an error";
        EXPECT_EQ(r.dump.root.value("timeScale", 1.0f), 0.0f) << "the target volume freezes the battle";
        // Frozen where it met the volume: within the volume's reach, high above the ground.
        const nlohmann::json* flyer = r.object(m.flyer);
        const nlohmann::json* target = r.object("FlyTarget");
        ASSERT_TRUE(flyer && target);
        EXPECT_TRUE(flyer->value("active", false));
        const nlohmann::json* box = Dump::component(*target, "BoxCollider");
        ASSERT_NE(box, nullptr);
        for (int axis : {0, 2}) {
            float reach = (*box)["size"][axis].get<float>() / 2 + 10.0f; // the flyer's own length
            EXPECT_LT(std::abs((*flyer)["position"][axis].get<float>() - (*target)["position"][axis].get<float>()),
                      reach)
                << "axis " << axis;
        }
        EXPECT_GT((*flyer)["position"][1].get<float>(), 5.0f);
        const nlohmann::json* number = r.object("StrikeCanvas/Countdown/Number");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->value("text", ""), "0");
        // The debriefing of a lost mission: retry offered, continue not, no medal earned.
        const nlohmann::json* dialog = r.object("BattleCanvas/Dialog");
        const nlohmann::json* finish = r.object("BattleCanvas/Dialog/Card/FinishGroup");
        const nlohmann::json* next = r.object("BattleCanvas/Dialog/Card/FinishGroup/ContinueBtn");
        ASSERT_TRUE(dialog && finish && next);
        EXPECT_TRUE(dialog->value("active", false));
        EXPECT_TRUE(finish->value("active", false));
        EXPECT_FALSE(next->value("active", true));
        // The card names the reason (the English text, the run's default language).
        const nlohmann::json* reason = r.object("BattleCanvas/Dialog/Card/ResultLine");
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->value("text", ""), "The helicopter or rocket got away");
        for (int i = 0; i < 3; ++i) {
            const nlohmann::json* medal = r.object("BattleCanvas/Dialog/Card/Objective" + std::to_string(i) + "/Medal");
            ASSERT_NE(medal, nullptr);
            EXPECT_FALSE(medal->value("isOn", true)) << "objective " << i;
        }
        nlohmann::json info = profile();
        EXPECT_TRUE(info["mapMedalCountMap"].is_null() ||
                    !info["mapMedalCountMap"].contains(std::to_string(m.number - 1)))
            << info.dump();
    }
}

} // namespace
} // namespace tb::gametest
