// The lobby as a player meets it: the real program, started with no scene or mission, opens the
// lobby; an input script buys a tank and starts a mission; the save file is read back through the
// program's own profile command. Also the way back (lobby, mission, lobby, mission) and the campaign
// played from the lobby by the autopilot.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

int count(const std::vector<std::string>& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : log) n += line.find(text) != std::string::npos;
    return n;
}

class LobbyGameTest : public ProgramTest {
protected:
    // A returning player's save, written by the program's own import; the runs then keep it.
    void importProfile(const std::string& json) {
        fs::create_directories(saveFile().parent_path());
        std::ofstream(dir / "profile.json") << json;
        ProgramRun imported = run("profile import " + (dir / "profile.json").string() + " " + saveFile().string());
        ASSERT_EQ(imported.status, 0) << imported.output;
        data_ = Data::kept;
    }
    nlohmann::json profile() { return shownProfile(saveFile()); }
    // The game from its front door with this script; runs after the first keep what it saved.
    GameRun lobby(const std::string& script, const std::string& arguments) {
        GameRun r = play(arguments, script, "run", data_);
        EXPECT_EQ(r.status, 0) << output();
        data_ = Data::kept;
        return r;
    }
    static int objectsNamed(const GameRun& r, const std::string& name) {
        int n = 0;
        for (const auto& o : r.dump.root["objects"]) n += o.value("name", "") == name;
        return n;
    }
    static int rootsStartingWith(const GameRun& r, const std::string& prefix) {
        int n = 0;
        for (const auto& o : r.dump.root["objects"]) {
            std::string path = o.value("path", "");
            n += path.rfind(prefix, 0) == 0 && path.find('/') == std::string::npos;
        }
        return n;
    }
    static std::string scene(const GameRun& r) { return r.dump.loaded() ? r.dump.root.value("scene", "") : ""; }

    Data data_ = Data::fresh;
};

TEST_F(LobbyGameTest, TheGameOpensOnTheLobby) {
    GameRun dump = lobby("", "--frames 5");
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(scene(dump), "Scenes/Lobby");
    EXPECT_EQ(count(dump.log, "ERROR: "), 0);
}

// Until the game has video services, watching a video tells the player that none is ready.
TEST_F(LobbyGameTest, WatchVideoSaysNoVideoIsReady) {
    GameRun dump = lobby("0.5 click LobbyCanvas/WatchVideoBtn\n", "--seconds 1");
    EXPECT_EQ(count(dump.log, "video not ready!"), 1);
    const nlohmann::json* dialog = dump.object("LobbyCanvas/Dialog");
    const nlohmann::json* hint = dump.object("LobbyCanvas/Dialog/Card/HintContent/HintText");
    ASSERT_TRUE(dialog && hint);
    EXPECT_TRUE(dialog->value("active", false));
    EXPECT_FALSE(hint->value("text", "").empty());
}

TEST_F(LobbyGameTest, BuyingATankInTheGarageSendsItIntoBattle) {
    importProfile(R"({"coin": 1000, "medal": 0, "tankIndex": 0, "currentMissionIndex": 0, "unlockedTankList": [],
                      "unlockedMapList": [], "mapMedalCountMap": {}})");
    // Next shows the locked second tank (800 coins); the hint after buying is closed before going on.
    GameRun dump = lobby("0.5 click LobbyCanvas/TankPanel/NextBtn\n"
                         "1.0 click LobbyCanvas/TankPanel/InfoCard/UnlockBtn\n"
                         "1.5 click LobbyCanvas/Dialog/Card/CloseBtn\n"
                         "2.0 click LobbyCanvas/ContinueBtn\n"
                         "2.5 click LobbyCanvas/ContinueBtn\n",
                         "--seconds 4");
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(scene(dump), "Scenes/Mission1");
    EXPECT_EQ(rootsStartingWith(dump, "PlayerTank2"), 1) << "the battle did not spawn the bought tank";
    EXPECT_EQ(rootsStartingWith(dump, "PlayerTank1"), 0);
    EXPECT_EQ(count(dump.log, "ERROR: "), 0);
    nlohmann::json info = profile();
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["coin"], 200);
    EXPECT_EQ(info["unlockedTankList"], nlohmann::json::array({1}));
    EXPECT_EQ(info["tankIndex"], 1);
}

TEST_F(LobbyGameTest, LobbyMissionLobbyMissionKeepsOneCopyOfEachService) {
    importProfile(R"({"coin": 42, "medal": 0, "tankIndex": 0, "currentMissionIndex": 0, "unlockedTankList": [],
                      "unlockedMapList": [], "mapMedalCountMap": {}})");
    GameRun dump = lobby("0.5 click LobbyCanvas/ContinueBtn\n"
                         "1.0 click LobbyCanvas/ContinueBtn\n"
                         "2.0 click BattleCanvas/Dialog/Card/QuitBtn\n"
                         "3.0 click LobbyCanvas/ContinueBtn\n",
                         "--seconds 3.5");
    ASSERT_TRUE(dump.dump.loaded());
    // Back in the lobby and on to mission select: the services came through both loads.
    EXPECT_EQ(scene(dump), "Scenes/Lobby");
    EXPECT_EQ(objectsNamed(dump, "Services"), 1);
    const nlohmann::json* coins = dump.object("LobbyCanvas/CoinBox/CoinText");
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->value("text", ""), "42");
    GameRun again = lobby("0.5 click LobbyCanvas/ContinueBtn\n"
                          "1.0 click LobbyCanvas/ContinueBtn\n"
                          "2.0 click BattleCanvas/Dialog/Card/QuitBtn\n"
                          "3.0 click LobbyCanvas/ContinueBtn\n"
                          "3.5 click LobbyCanvas/ContinueBtn\n",
                          "--seconds 4.5");
    EXPECT_EQ(scene(again), "Scenes/Mission1");
    EXPECT_EQ(objectsNamed(again, "Services"), 1);
    EXPECT_EQ(count(again.log, "level dailog manager awake!"), 2);
    EXPECT_EQ(count(again.log, "ERROR: "), 0);
}

TEST_F(LobbyGameTest, KeysDriveTheLobbyToTheMissionSelected) {
    importProfile(R"({"coin": 0, "medal": 0, "tankIndex": 0, "currentMissionIndex": 1, "unlockedTankList": [],
                      "unlockedMapList": [1], "mapMedalCountMap": {}})");
    GameRun dump = lobby("0.5 key down Return\n0.55 key up Return\n"
                         "1.0 key down Left\n1.05 key up Left\n"   // mission 1
                         "1.5 key down Return\n1.55 key up Return\n",
                         "--seconds 2.5");
    EXPECT_EQ(scene(dump), "Scenes/Mission1");
    EXPECT_EQ(profile()["currentMissionIndex"], 0);
}

// A finger (pointer 0) and the mouse (pointer -1) on the continue button at its place on a
// 1280 x 720 screen (bottom right), then on next in mission select (right edge, middle).
TEST_F(LobbyGameTest, TouchAndMouseWorkTheButtons) {
    for (const char* pointer : {"0", "-1"}) {
        SCOPED_TRACE(std::string("pointer ") + pointer);
        std::string p = pointer;
        GameRun dump = lobby("0.5 down " + p + " 1075 646\n0.55 up " + p + "\n"
                             "1.0 down " + p + " 1228 340\n1.05 up " + p + "\n",
                             "--seconds 1.5");
        const nlohmann::json* missions = dump.object("LobbyCanvas/MissionPanel");
        const nlohmann::json* title = dump.object("LobbyCanvas/MissionPanel/InfoCard/Title");
        ASSERT_TRUE(missions && title);
        EXPECT_TRUE(missions->value("active", false));
        EXPECT_EQ(title->value("text", ""), "Mission 2");
    }
}

TEST_F(LobbyGameTest, TheAutopilotPlaysTheCampaignFromTheLobby) {
    GameRun dump = lobby("", "--autopilot --seconds 240");
    const std::vector<std::string>& played = dump.log;
    EXPECT_EQ(count(played, "ERROR: "), 0);
    EXPECT_GE(count(played, "lobby autopilot: continue in mission select"), 2);
    EXPECT_GE(count(played, "lobby autopilot: back to the lobby after the win"), 2);
    nlohmann::json info = profile();
    ASSERT_TRUE(info["unlockedMapList"].is_array()) << info.dump();
    // Mission after mission: the first two won, each win opened the next.
    ASSERT_GE(info["unlockedMapList"].size(), 2u) << info.dump();
    EXPECT_EQ(info["unlockedMapList"][0], 1);
    EXPECT_EQ(info["unlockedMapList"][1], 2);
    EXPECT_GE(info["currentMissionIndex"].get<int>(), 2);
}

// A save from a build with more tanks and missions (or edited): the stored tank and mission lie
// outside the catalogs. The profile falls back on load (the first tank, the last unlocked mission)
// with an error line, and the lobby plays on from there.
TEST_F(LobbyGameTest, StoredIndicesOutsideTheCatalogsFallBack) {
    importProfile(R"({"coin": 0, "medal": 0, "tankIndex": 7, "currentMissionIndex": 9, "unlockedTankList": [9],
                      "unlockedMapList": [1, 2, 40], "mapMedalCountMap": {}})");
    GameRun dump = lobby("0.5 click LobbyCanvas/ContinueBtn\n"
                         "1.0 click LobbyCanvas/ContinueBtn\n",
                         "--seconds 2");
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(scene(dump), "Scenes/Mission3");
    EXPECT_EQ(rootsStartingWith(dump, "PlayerTank1"), 1);
    EXPECT_GE(count(dump.log, "ERROR: "), 1);
    nlohmann::json info = profile();
    EXPECT_EQ(info["tankIndex"], 0);
    EXPECT_EQ(info["currentMissionIndex"], 2);
}

} // namespace
} // namespace tb::gametest
