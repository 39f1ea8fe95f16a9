// The battle as a player reads it, through the real program run headless: the result banner and
// the reason of a loss, the arrows for enemies out of view, the auto-aim marker, and the pause
// that a lost window focus opens.
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb::gametest {
namespace {

const std::string kStart = "BattleCanvas/Dialog/Card/StartGroup/StartBtn";
const std::string kBanner = "BattleCanvas/Hud/ResultBanner/Text";
const std::string kReason = "BattleCanvas/Dialog/Card/ResultLine";
// The on-screen stick's centre at 1280 x 720 and a point above it: drive north.
const std::string kDriveNorth = "4.0 down 0 200 520\n4.05 drag 0 200 430\n";

class BattleFeelTest : public ProgramTest {
protected:
    // Plays `mission` for `seconds` with this input script (and options), on the profile the test's
    // earlier plays saved; the dump is read back.
    Dump play(int mission, double seconds, const std::string& script, const std::string& options = "") {
        GameRun game = ProgramTest::play("--mission " + std::to_string(mission) + " --seconds " +
                                             std::to_string(seconds) + " " + options,
                                         script, "game", Data::kept);
        EXPECT_EQ(game.status, 0) << output("game");
        EXPECT_TRUE(game.dump.loaded());
        log = game.log;
        return game.dump;
    }
    static std::string textOf(const Dump& dump, const std::string& path) {
        const nlohmann::json* o = dump.object(path);
        return o && (*o)["active"].get<bool>() && o->contains("text") ? (*o)["text"].get<std::string>() : "<hidden>";
    }
    std::vector<std::string> log;
};

// The first defence mission (an enemy truck drives at our base) and the first town map of the catalog.
int defenceMission() { return shipped::firstMissionWhoseSceneHolds("\"EnemyTargetReachedScript\""); }
int townMission() { return shipped::firstMissionWhoseSceneHolds("{\"name\": \"House0\""); }

// Each way a mission ends: the banner's word and the line on the card that says why.
TEST_F(BattleFeelTest, TheResultBannerAndTheReasonOfEachEnding) {
    ASSERT_GT(defenceMission(), 0);
    struct Case {
        const char* name;
        int mission;
        double seconds;
        std::string script;
        const char* options;
        const char* banner;
        const char* reason;
    } cases[] = {
        {"won by the autopilot", 1, 200, "0.5 click " + kStart + "\n", "--autopilot", "VICTORY", "<hidden>"},
        {"the player's tank destroyed", 1, 90, "0.5 click " + kStart + "\n" + kDriveNorth, "", "DEFEAT",
         "Your tank was destroyed"},
        {"the truck reached the base", defenceMission(), 150, "0.5 click " + kStart + "\n", "", "DEFEAT",
         "The truck reached your base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dump dump = play(c.mission, c.seconds, c.script, c.options);
        EXPECT_EQ(textOf(dump, kBanner), c.banner);
        EXPECT_EQ(textOf(dump, kReason), c.reason);
        // The card has come in after the beat, back at its authored place.
        const nlohmann::json* card = dump.object("BattleCanvas/Dialog/Card");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE((*card)["active"].get<bool>());
        EXPECT_NEAR((*card)["screenRect"][1].get<double>(), 28.0, 0.5);
    }
}

// The dialog opens its debriefing at once (as the director hands over), but its card waits below
// the screen while the banner has the screen.
TEST_F(BattleFeelTest, TheCardWaitsForTheBanner) {
    // The truck of the defence mission reaches the base some 33 s in; the run ends a moment after.
    ASSERT_GT(defenceMission(), 0);
    Dump late = play(defenceMission(), 150, "0.5 click " + kStart + "\n");
    ASSERT_TRUE(contains(log, "level dailog manager awake!"));
    const double endedAt = late.root["time"].get<double>(); // game time froze at the arrival
    Dump during = play(defenceMission(), endedAt + 0.5, "0.5 click " + kStart + "\n");
    EXPECT_EQ(textOf(during, kBanner), "DEFEAT");
    EXPECT_TRUE((*during.object("BattleCanvas/Dialog"))["active"].get<bool>());
    EXPECT_TRUE((*during.object("BattleCanvas/Dialog/Card/FinishGroup"))["active"].get<bool>());
    EXPECT_GT((*during.object("BattleCanvas/Dialog/Card"))["screenRect"][1].get<double>(), 720.0);
}

// At the start of mission 1 both enemies are far to the north: one arrow each on the top edge.
TEST_F(BattleFeelTest, ArrowsPointAtEnemiesOutOfView) {
    Dump dump = play(1, 2.0, "0.5 click " + kStart + "\n");
    const nlohmann::json* director = nullptr;
    for (const nlohmann::json& o : dump.root["objects"])
        if (Dump::component(o, "GameManager")) director = Dump::component(o, "GameManager");
    ASSERT_NE(director, nullptr);
    const size_t enemies = (*director)["m_EnemyTanks"].size();
    ASSERT_GT(enemies, 0u);
    int shown = 0;
    for (int i = 0; i < 8; ++i) {
        const nlohmann::json* arrow = dump.object("BattleCanvas/Hud/Threats/Arrow" + std::to_string(i));
        ASSERT_NE(arrow, nullptr);
        if (!(*arrow)["active"].get<bool>()) continue;
        ++shown;
        const nlohmann::json& r = (*arrow)["screenRect"];
        const double centreY = r[1].get<double>() + r[3].get<double>() / 2;
        EXPECT_LT(centreY, 200.0) << "an arrow for an enemy to the north sits at the top";
        EXPECT_GT(r[2].get<double>(), 30.0) << "arrows are large enough to see";
    }
    EXPECT_EQ(shown, static_cast<int>(enemies));
    EXPECT_EQ(textOf(dump, "BattleCanvas/Hud/Status/EnemiesLeft"), "Enemies: " + std::to_string(enemies));
    EXPECT_EQ(textOf(dump, "BattleCanvas/Hud/Status/Clock").substr(0, 4), "0:01");
}

// The marker sits under the enemy whose slot auto-aim last picked, the one the next shot goes to.
TEST_F(BattleFeelTest, TheAutoAimMarkerIsUnderTheEnemyTheNextShotGoesTo) {
    // Eight seconds in, the autopilot's tank is closing in on the first enemies.
    Dump dump = play(1, 8.0, "0.5 click " + kStart + "\n", "--autopilot");
    int picked = -1; // auto-aim's last decision: an enemy slot, or -1 for straight ahead
    for (const std::string& line : log) {
        if (line.rfind("aim at enemey:", 0) == 0) picked = std::stoi(line.substr(14));
        if (line == "look at the tank fwd") picked = -1;
    }
    ASSERT_GE(picked, 0) << "auto-aim's last decision had no enemy in reach";
    const nlohmann::json* marker = dump.object("Targeting/AutoAimMarker");
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE((*marker)["active"].get<bool>());
    EXPECT_EQ((*Dump::component(*dump.object("Targeting"), "AutoAimMarker"))["targetIndex"], picked);
    // Enemy tanks are created in slot order, so the n-th enemy tank (of any template) is slot n.
    std::vector<const nlohmann::json*> tanks;
    for (const nlohmann::json& o : dump.root["objects"])
        if (const std::string path = o.value("path", "");
            path.rfind("EnemyTank", 0) == 0 && path.find('/') == std::string::npos)
            tanks.push_back(&o);
    ASSERT_LT(static_cast<size_t>(picked), tanks.size());
    const nlohmann::json& at = (*tanks[static_cast<size_t>(picked)])["position"];
    EXPECT_NEAR((*marker)["position"][0].get<double>(), at[0].get<double>(), 0.01);
    EXPECT_NEAR((*marker)["position"][2].get<double>(), at[2].get<double>(), 0.01);
}

// After a win, the next briefing of the mission shows each medal earned then in its earned-before
// look, and the medal still to win in plain grey; the ticks stay off as the dialog resets them.
TEST_F(BattleFeelTest, MedalsEarnedInAnEarlierPlayHaveTheirOwnLook) {
    // Long enough for the autopilot's win (mission 1 takes it some 35 s of the fight).
    play(1, 90.0, "0.5 click " + kStart + "\n", "--autopilot");
    ProgramRun shown = run("profile show " + saveFile().string());
    ASSERT_EQ(shown.status, 0) << shown.output;
    const nlohmann::json medals = nlohmann::json::parse(shown.output)["mapMedalCountMap"]["0"];
    ASSERT_TRUE(medals.is_object()) << shown.output;
    Dump briefing = play(1, 1.0, "");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string medal = "BattleCanvas/Dialog/Card/Objective" + std::to_string(i) + "/Medal";
        const bool earned = medals.value(std::to_string(i), false);
        EXPECT_EQ((*briefing.object(medal + "/EarnedBefore"))["active"].get<bool>(), earned);
        EXPECT_FALSE((*briefing.object(medal))["isOn"].get<bool>());
    }
}

// A destroyed enemy leaves a burning wreck on the ground where it died, for some seconds only.
TEST_F(BattleFeelTest, AKillLeavesAWreckForItsTime) {
    // When the autopilot's first kill happens, from a run of its own (the wreck's log line).
    play(1, 200.0, "0.5 click " + kStart + "\n", "--autopilot");
    std::vector<float> kills;
    for (const std::string& line : log)
        if (auto at = line.find(" from game clock "); line.rfind("wreck of ", 0) == 0 && at != std::string::npos)
            kills.push_back(std::stof(line.substr(at + 17)));
    ASSERT_FALSE(kills.empty()) << "the autopilot destroyed nobody";
    const double moment = kills[0] + 1.0;
    Dump fighting = play(1, moment, "0.5 click " + kStart + "\n", "--autopilot");
    const std::string left = textOf(fighting, "BattleCanvas/Hud/Status/EnemiesLeft");
    ASSERT_EQ(left.rfind("Enemies: ", 0), 0u) << left;
    const int killed = 2 - std::stoi(left.substr(9));
    ASSERT_GE(killed, 1) << "the autopilot has destroyed an enemy a second before";
    // Every kill of the last eight seconds still burns.
    int burning = 0;
    for (float k : kills) burning += k <= moment && k > moment - 8.0 ? 1 : 0;
    std::vector<const nlohmann::json*> wrecks = fighting.objects("TankWreck");
    EXPECT_EQ(static_cast<int>(wrecks.size()), burning);
    for (const nlohmann::json* wreck : wrecks) {
        EXPECT_TRUE((*wreck)["active"].get<bool>());
        EXPECT_NEAR((*wreck)["position"][1].get<double>(), 0.0, 1e-3);
    }
    EXPECT_FALSE(fighting.objects("TankWreck/Fire").empty());

    // Long after the last kill the wrecks have burnt out.
    Dump after = play(1, 200.0, "0.5 click " + kStart + "\n", "--autopilot");
    EXPECT_EQ(textOf(after, kBanner), "VICTORY");
    EXPECT_TRUE(after.objects("TankWreck").empty());
}

// Driven up the main street of the town and then west along the back of the first house until a
// garden wall stops it, the player's tank is partly hidden by the house's roof and wall: the house
// fades while the tank stands there.
TEST_F(BattleFeelTest, AHouseBetweenTheCameraAndThePlayerFadesOut) {
    ASSERT_GT(townMission(), 0);
    Dump dump = play(townMission(), 8.0,
                     "0.5 click " + kStart + "\n4.0 down 0 200 520\n4.02 drag 0 200 430\n5.6 drag 0 110 520\n");
    const nlohmann::json& tank = (*dump.object("PlayerTank1"))["position"];
    ASSERT_LT(tank[0].get<double>(), -8.0) << "the tank stands behind the house (north of it)";
    ASSERT_GT(tank[0].get<double>(), -17.0);
    ASSERT_GT(tank[2].get<double>(), -20.0);
    auto alpha = [&](const std::string& path) {
        const nlohmann::json* o = dump.object(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? (*Dump::component(*o, "MeshRenderer"))["color"][3].get<double>() : -1.0;
    };
    EXPECT_LT(alpha("Scenery/House0"), 0.5);
    EXPECT_LT(alpha("Scenery/House0/Roof"), 0.5);
    EXPECT_DOUBLE_EQ(alpha("Scenery/House1"), 1.0) << "a house across the street is not in the way";
    EXPECT_DOUBLE_EQ(alpha("Scenery/House11/Roof"), 1.0);
}

// A lost focus pauses a battle in play (the pause dialog, time scale 0) and it stays paused when
// the window comes back; in the briefing there is nothing to pause.
TEST_F(BattleFeelTest, LosingFocusOpensThePauseDialog) {
    Dump paused = play(1, 8.0, "0.5 click " + kStart + "\n5.0 focus out\n6.0 focus in\n");
    EXPECT_EQ(paused.root["timeScale"], 0.0);
    EXPECT_TRUE((*paused.object("BattleCanvas/Dialog"))["active"].get<bool>());
    EXPECT_TRUE((*paused.object("BattleCanvas/Dialog/Card/Back2GameBtn"))["active"].get<bool>());
    EXPECT_FALSE((*paused.object("BattleCanvas/Dialog/Card/StartGroup"))["active"].get<bool>());
    EXPECT_TRUE(contains(log, "focus lost: battle paused"));
    EXPECT_NEAR(paused.root["time"].get<double>(), 5.0, 0.05) << "the game clock stood still from the focus loss";

    Dump briefing = play(1, 3.0, "1.0 focus out\n2.0 focus in\n");
    EXPECT_EQ(briefing.root["timeScale"], 1.0);
    EXPECT_TRUE((*briefing.object("BattleCanvas/Dialog/Card/StartGroup"))["active"].get<bool>());
    EXPECT_FALSE(contains(log, "focus lost: battle paused"));
}

} // namespace
} // namespace tb::gametest
