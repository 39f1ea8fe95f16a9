// The lobby as a player meets it: the real program, started with no scene or mission, opens the
// lobby; an input script buys a tank and starts a mission; the save file is read back through the
// program's own profile command. Also the way back (lobby, mission, lobby, mission) and the campaign
// played from the lobby by the autopilot, the rewarded video watched from the lobby, and the lobby
// on a Chinese device.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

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

// Watch video plays the house advert over the lobby; watched to its end it pays the video reward
// into the save and the coin label, closed early it pays nothing. The coin dialog opened from the
// coin label offers the same video.
class LobbyVideoTest : public LobbyGameTest {
protected:
    static constexpr int kStartCoins = 42;
    void SetUp() override {
        LobbyGameTest::SetUp();
        importProfile(R"({"coin": 42, "medal": 0, "tankIndex": 0, "currentMissionIndex": 0, "unlockedTankList": [],
                          "unlockedMapList": [], "mapMedalCountMap": {}})");
        const nlohmann::json ads = readJson(fs::path(TB_SOURCE_ASSET_DIR) / "ProjectSettings" / "Ads.json");
        reward_ = ads.value("rewardCoins", -1);
        clip_ = ads.is_object() && ads.contains("houseAds") ? ads["houseAds"].value("clipSeconds", -1.0) : -1.0;
        ASSERT_GT(reward_, 0);
        ASSERT_GT(clip_, 0);
    }
    static std::string coinLabel(const GameRun& r) {
        const nlohmann::json* coins = r.dump.object("LobbyCanvas/CoinBox/CoinText");
        return coins ? coins->value("text", "") : "(no coin label)";
    }
    static bool advertShowing(const GameRun& r) {
        const nlohmann::json* ad = r.dump.object("HouseAd");
        return ad && ad->value("active", false);
    }
    std::string seconds(double s) const { return "--seconds " + std::to_string(s); }
    int reward_ = 0;
    double clip_ = 0;
};

TEST_F(LobbyVideoTest, AVideoWatchedToItsEndPaysTheReward) {
    struct Case {
        const char* name;
        std::string script;
    };
    for (const Case& c :
         {Case{"watch-video button", "0.5 click LobbyCanvas/WatchVideoBtn\n"},
          Case{"coin dialog",
               "0.5 click LobbyCanvas/CoinBox\n0.8 click LobbyCanvas/CoinDialog/Card/WatchVideoBtn\n"}}) {
        SCOPED_TRACE(c.name);
        const int before = profile()["coin"].get<int>();
        GameRun dump = lobby(c.script, seconds(clip_ + 3));
        ASSERT_TRUE(dump.dump.loaded());
        EXPECT_EQ(count(dump.log, "The ad was successfully shown."), 1);
        EXPECT_EQ(count(dump.log, "ERROR: "), 0);
        EXPECT_FALSE(advertShowing(dump));
        EXPECT_EQ(profile()["coin"], before + reward_);
        EXPECT_EQ(coinLabel(dump), std::to_string(before + reward_));
    }
    EXPECT_EQ(profile()["coin"], kStartCoins + 2 * reward_);
}

TEST_F(LobbyVideoTest, AVideoClosedEarlyPaysNothing) {
    GameRun dump =
        lobby("0.5 click LobbyCanvas/WatchVideoBtn\n3.0 click HouseAd/Canvas/TopBar/CloseBtn\n", seconds(clip_ + 3));
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(count(dump.log, "The ad was skipped before reaching the end."), 1);
    EXPECT_EQ(count(dump.log, "The ad was successfully shown."), 0);
    EXPECT_FALSE(advertShowing(dump));
    EXPECT_EQ(profile()["coin"], kStartCoins);
    EXPECT_EQ(coinLabel(dump), std::to_string(kStartCoins));
}

// The app losing focus mid-advert reaches the ad network and holds the advert: four seconds away
// and the advert still runs when it would otherwise have paid.
TEST_F(LobbyVideoTest, FocusLostDuringTheAdvertHoldsIt) {
    GameRun dump = lobby("0.5 click LobbyCanvas/WatchVideoBtn\n2.0 focus out\n6.0 focus in\n", seconds(clip_ + 2));
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(count(dump.log, "ad network: paused"), 1);
    EXPECT_EQ(count(dump.log, "ad network: resumed"), 1);
    EXPECT_TRUE(advertShowing(dump));
    EXPECT_EQ(count(dump.log, "The ad was successfully shown."), 0);
    EXPECT_EQ(profile()["coin"], kStartCoins);
}

// Escape over the coin dialog closes it; over an advert keys leave the hidden lobby alone.
TEST_F(LobbyVideoTest, EscapeClosesTheCoinDialogAndWaitsOutAnAdvert) {
    GameRun coinDialog =
        lobby("0.5 click LobbyCanvas/CoinBox\n1.0 key down Escape\n1.05 key up Escape\n", "--seconds 1.5");
    ASSERT_TRUE(coinDialog.dump.loaded());
    const nlohmann::json* dialog = coinDialog.object("LobbyCanvas/CoinDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->value("active", true));
    EXPECT_EQ(scene(coinDialog), "Scenes/Lobby");
    EXPECT_EQ(count(coinDialog.log, "ERROR: "), 0);

    // Enter would otherwise go on to mission select behind the advert.
    GameRun advert =
        lobby("0.5 click LobbyCanvas/WatchVideoBtn\n2.0 key down Return\n2.05 key up Return\n", "--seconds 3");
    ASSERT_TRUE(advert.dump.loaded());
    EXPECT_TRUE(advertShowing(advert));
    EXPECT_EQ(scene(advert), "Scenes/Lobby");
    const nlohmann::json* garage = advert.object("LobbyCanvas/TankPanel");
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(garage->value("active", false)) << "a key went through the advert to the lobby";
}

// The settings button opens the lobby dialog on the settings rows; auto-aim switched off there is
// stored and the battle started next fires without it.
TEST_F(LobbyGameTest, AutoAimSwitchedOffInTheLobbyHoldsInTheBattle) {
    const std::string rows = "LobbyCanvas/Dialog/Card/SettingContent/";
    GameRun dump = lobby("0.5 click LobbyCanvas/SettingBtn\n1.0 click " + rows +
                             "AutoAim/Toggle\n"
                             "1.5 click LobbyCanvas/Dialog/Card/CloseBtn\n"
                             "2.0 click LobbyCanvas/ContinueBtn\n2.5 click LobbyCanvas/ContinueBtn\n",
                         "--seconds 3.5");
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(scene(dump), "Scenes/Mission1");
    EXPECT_EQ(count(dump.log, "ERROR: "), 0);
    nlohmann::json prefs = readJson(dir / "data" / "prefs.json");
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs["ints"]["AutoAim"], 0);
    int shooters = 0;
    for (const auto& o : dump.dump.root["objects"]) {
        if (o.value("tag", "") != "Player") continue;
        if (const nlohmann::json* gun = Dump::component(o, "TankShooting")) {
            ++shooters;
            EXPECT_EQ(gun->value("m_AutoAim", true), false);
        }
    }
    EXPECT_EQ(shooters, 1);

    GameRun again = lobby("0.5 click LobbyCanvas/SettingBtn\n", "--seconds 1");
    const nlohmann::json* toggle = again.object(rows + "AutoAim/Toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->value("isOn", true), false) << "the lobby's settings show what was stored";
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
                         "1.0 key down Left\n1.05 key up Left\n" // mission 1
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
        GameRun dump = lobby("0.5 down " + p + " 1075 646\n0.55 up " + p +
                                 "\n"
                                 "1.0 down " +
                                 p + " 1228 340\n1.05 up " + p + "\n",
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
    const std::string pastTheMissions = std::to_string(shipped::missionCount());
    importProfile(R"({"coin": 0, "medal": 0, "tankIndex": 7, "currentMissionIndex": )" + pastTheMissions +
                  R"(, "unlockedTankList": [9], "unlockedMapList": [1, 2, 40], "mapMedalCountMap": {}})");
    GameRun dump = lobby("0.5 click LobbyCanvas/ContinueBtn\n"
                         "1.0 click LobbyCanvas/ContinueBtn\n",
                         "--seconds 2");
    ASSERT_TRUE(dump.dump.loaded());
    EXPECT_EQ(scene(dump), shipped::missionScene(3)) << "the last unlocked mission, index 2";
    EXPECT_EQ(rootsStartingWith(dump, "PlayerTank1"), 1);
    EXPECT_GE(count(dump.log, "ERROR: "), 1);
    nlohmann::json info = profile();
    EXPECT_EQ(info["tankIndex"], 0);
    EXPECT_EQ(info["currentMissionIndex"], 2);
}

// A device set to Chinese (either script: the game ships Simplified Chinese texts only) gets the
// lobby in Chinese (the mission select's title), with no error line
// (a missing CJK font would log one).
TEST_F(LobbyGameTest, AChineseDeviceGetsTheLobbyInChinese) {
    for (const char* locale : {"zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        SCOPED_TRACE(locale);
        GameRun dump = play("--seconds 1.5", "0.5 click LobbyCanvas/ContinueBtn\n", "run", Data::fresh,
                            std::string("LC_ALL= LC_MESSAGES= LANG=") + locale);
        ASSERT_EQ(dump.status, 0) << output();
        const nlohmann::json* title = dump.object("LobbyCanvas/MissionPanel/InfoCard/Title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->value("text", ""), "任务 1");
        EXPECT_EQ(count(dump.log, "ERROR: "), 0) << dump.logText;
    }
}

} // namespace
} // namespace tb::gametest
