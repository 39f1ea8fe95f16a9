// The battle's settings panel as a player meets it: the real program runs mission 1 headless, the
// script pauses, opens the settings and changes auto-aim and quality; the running battle follows at
// once, the preferences are on disk, and the next run's panel shows them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game/GameProgram.h"

namespace {

namespace fs = std::filesystem;
using tb::gametest::run;

// Ends in a slash, so a child's path is appended directly: kPanel + "Title" names the panel's
// title object.
const std::string kPanel = "BattleCanvas/Dialog/SettingPanel/Box/";

class SettingsPanelGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files. A
        // leftover directory under the same id is removed first, because the test relies on
        // starting without a prefs.json.
        dir = fs::temp_directory_path() / ("tankbattle-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // After a failure the script, dump, log and stored data stay on disk for inspection; the
        // next SetUp with another process id leaves them alone.
        if (!HasFailure()) fs::remove_all(dir);
    }
    // Plays mission 1 with the script and returns the scene dump after `seconds`.
    nlohmann::json play(const std::string& script, double seconds) {
        // Each call overwrites the script and the dump of the call before, while the data
        // directory is kept. That is how preferences stored by one run reach the next within a
        // test.
        const fs::path input = dir / "input.txt", dump = dir / "dump.json";
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(input) << script;
        auto game = run("--headless --mission 1 --data-dir " + (dir / "data").string() + " --seconds " +
                        std::to_string(seconds) + " --input " + input.string() + " --dump " + dump.string() +
                        " --log " + (dir / "log.txt").string());
        EXPECT_EQ(game.status, 0) << game.output;
        std::ifstream in(dump);
        // With exceptions off, a dump that does not parse gives a discarded value. It is not an
        // object, which the callers' is_object() assertions catch.
        return nlohmann::json::parse(in, nullptr, false);
    }
    // The result refers into the dump passed in, so that dump must outlive it. A miss records a
    // failure naming the path and returns a shared null value.
    static const nlohmann::json& object(const nlohmann::json& dump, const std::string& path) {
        static const nlohmann::json none;
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    static const nlohmann::json& component(const nlohmann::json& dump, const std::string& type) {
        static const nlohmann::json none;
        for (const auto& o : dump["objects"])
            for (const auto& c : o["components"])
                if (c["type"] == type && o["tag"] == "Player") return c;
        ADD_FAILURE() << "no " << type << " on the player's tank";
        return none;
    }
    fs::path dir;
};

TEST_F(SettingsPanelGameTest, AutoAimAndQualityChangedInBattleApplyAtOnceAndAreStored) {
    // Each line is a time in seconds, an action and a target. The last click is at 2.5, so a run
    // of 3.0 seconds leaves half a second before the dump.
    const std::string open = "0.5 click BattleCanvas/Dialog/Card/StartGroup/StartBtn\n"
                             "2.0 click BattleCanvas/Hud/PauseBtn\n"
                             "2.5 click BattleCanvas/Dialog/Card/FinishGroup/SettingBtn\n";
    nlohmann::json before = play(open, 3.0);
    ASSERT_TRUE(before.is_object());
    EXPECT_EQ(object(before, kPanel + "Title")["text"], "Settings");
    EXPECT_EQ(object(before, kPanel + "AutoAim/Caption")["text"], "Auto-aim");
    EXPECT_EQ(object(before, kPanel + "Quality/Value")["text"], "Highest");
    EXPECT_EQ(object(before, kPanel + "Music/Value")["text"], "100%");
    EXPECT_EQ(object(before, kPanel + "CloseBtn/Text")["text"], "Close");
    EXPECT_EQ(object(before, "BattleCanvas/Dialog/Card/Back2GameBtn/Text")["text"], "Back");
    EXPECT_EQ(object(before, "BattleCanvas/Hud/BrakeToggle")["active"], false);
    EXPECT_EQ(component(before, "TankShooting")["m_AutoAim"], true);
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.json")) << "opening the settings stores nothing";

    // Auto-aim off, the quality slider's middle (level 3), then back to the battle.
    nlohmann::json after =
        play(open + "3.0 click " + kPanel + "AutoAim/Toggle\n" + "3.5 click " + kPanel + "Quality/Slider\n" +
                 "4.0 click " + kPanel + "CloseBtn\n" + "4.5 click BattleCanvas/Dialog/Card/Back2GameBtn\n",
             5.5);
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(object(after, "BattleCanvas/Hud/BrakeToggle")["active"], true) << "the brake shows without auto-aim";
    EXPECT_EQ(component(after, "TankShooting")["m_AutoAim"], false);
    EXPECT_EQ(object(after, kPanel + "Quality/Value")["text"], "Medium");
    std::ifstream prefsFile(dir / "data" / "prefs.json");
    nlohmann::json prefs = nlohmann::json::parse(prefsFile, nullptr, false);
    EXPECT_EQ(prefs["ints"]["AutoAim"], 0);
    // The stored level is one above the slider's value: the middle position is stored as 3 here
    // and read back as 2.0 from the next run's slider.
    EXPECT_EQ(prefs["ints"]["QualityLevel"], 3);

    // The next run's panel shows what was stored.
    nlohmann::json next = play(open, 3.0);
    // This run used the same script as the first one, with no click on a setting, so values that
    // differ from that run come from the stored preferences.
    EXPECT_EQ(object(next, kPanel + "AutoAim/Toggle")["isOn"], false);
    EXPECT_EQ(object(next, kPanel + "Quality/Slider")["value"], 2.0);
    EXPECT_EQ(component(next, "TankShooting")["m_AutoAim"], false);
}

} // namespace
