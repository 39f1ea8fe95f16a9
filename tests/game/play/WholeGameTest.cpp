// The whole game as a player meets it: the real program runs mission 1 headless with the autopilot
// at the controls, from a fresh data directory, and the save file it leaves is read back through the
// program's own profile command.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

// Game seconds for one mission: its time limit plus the debriefing's reveals, with room to spare.
constexpr int kMissionSeconds = 200;

class WholeGameTest : public ProgramTest {
protected:
    nlohmann::json profile() { return shownProfile(dir / "Data" / "data.bin"); }
};

TEST_F(WholeGameTest, AutopilotWinsTheFirstMissionAndTheProfileRecordsIt) {
    fs::path log = dir / "game.log";
    ProgramRun game = run("--headless --mission 1 --autopilot --data-dir " + dir.string() + " --seconds " +
                          std::to_string(kMissionSeconds) + " --log " + log.string());
    ASSERT_EQ(game.status, 0) << game.output;
    std::vector<std::string> played = lines(log);
    EXPECT_TRUE(contains(played, "autopilot: start"));
    EXPECT_TRUE(contains(played, "WINS THE ROUND!"));
    EXPECT_FALSE(contains(played, "DRAW!"));
    EXPECT_TRUE(contains(played, "shooting while")); // the player's gun fired through its button
    EXPECT_FALSE(contains(played, "ERROR: ")) << "the run logged an error";

    nlohmann::json info = profile();
    ASSERT_TRUE(info.is_object());
    // Mission index 0's medals: the win itself always; the other two as this attempt met them.
    ASSERT_TRUE(info["mapMedalCountMap"].is_object()) << info.dump();
    const nlohmann::json& medals = info["mapMedalCountMap"]["0"];
    ASSERT_TRUE(medals.is_object()) << info.dump();
    EXPECT_EQ(medals["0"], true);
    // Every met objective paid its reward once, nothing else did.
    nlohmann::json catalog = missionCatalog();
    const nlohmann::json& rewards = catalog["m_Details"][0]["m_Rewards"];
    int expected = 0;
    for (int j = 0; j < 3; ++j) {
        std::string key = std::to_string(j);
        ASSERT_TRUE(medals.contains(key)) << info.dump();
        if (medals[key].get<bool>()) expected += rewards[j].get<int>();
    }
    EXPECT_EQ(info["coin"], expected) << info.dump();
    // The win unlocked mission 2 and made it the current mission.
    EXPECT_EQ(info["currentMissionIndex"], 1);
    ASSERT_TRUE(info["unlockedMapList"].is_array()) << info.dump();
    EXPECT_EQ(info["unlockedMapList"], nlohmann::json::array({1}));
    EXPECT_EQ(info["tankIndex"], 0);
}

TEST_F(WholeGameTest, FrameTimesFileAndAQualityForThisRunOnly) {
    // A window through SDL's offscreen driver: 40 frames at level 2, the stored level untouched.
    // Mesa's software driver leaves allocations of its own at exit, which a leak-checking build
    // would report as the program's (the render tests turn leak checks off for the same reason).
    const fs::path times = dir / "times.txt", log = dir / "log.txt";
    ProgramRun windowed = runProgram("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0",
                                     "--mission 1 --autopilot --frames 40 --quality 2 --size 640x360 --data-dir " +
                                         dir.string() + " --frame-times " + times.string() + " --log " + log.string());
    ASSERT_EQ(windowed.status, 0) << windowed.output;
    std::vector<std::string> values = lines(times);
    ASSERT_EQ(values.size(), 41u) << "the time to the first frame, then one line a frame";
    for (const std::string& v : values) {
        char* end = nullptr;
        double ms = std::strtod(v.c_str(), &end);
        EXPECT_TRUE(end && *end == '\0' && ms > 0.0) << "not a time in milliseconds: " << v;
    }
    EXPECT_GE(std::strtod(values[0].c_str(), nullptr), std::strtod(values[1].c_str(), nullptr))
        << "the first frame is part of the time to it";
    EXPECT_TRUE(contains(lines(log), "graphics: quality level 2 for this run"));
    const std::string stored = readText(dir / "prefs.json");
    EXPECT_EQ(stored.find("\"QualityLevel\": 2"), std::string::npos) << stored;

    // Headless runs write them too; a file that cannot be written is an error before the game starts.
    ProgramRun headless =
        run("--headless --mission 1 --frames 5 --data-dir " + dir.string() + " --frame-times " + times.string());
    EXPECT_EQ(headless.status, 0) << headless.output;
    EXPECT_EQ(lines(times).size(), 6u);
    ProgramRun unwritable =
        run("--headless --mission 1 --frames 5 --data-dir " + dir.string() + " --frame-times " + dir.string());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write the frame times"), std::string::npos) << unwritable.output;
    EXPECT_EQ(run("--quality 6 --headless").status, 2);
}

// Without anyone at the controls the briefing stays up: nothing is fought, nothing is written
// beyond the fresh profile.
TEST_F(WholeGameTest, WithoutAPlayerTheBriefingWaitsAndTheProfileStaysFresh) {
    fs::path log = dir / "game.log";
    ProgramRun game = run("--headless --mission 1 --data-dir " + dir.string() + " --seconds 20 --log " + log.string());
    ASSERT_EQ(game.status, 0) << game.output;
    std::vector<std::string> played = lines(log);
    EXPECT_FALSE(contains(played, "Reset tank:"));
    EXPECT_FALSE(contains(played, "WINS THE ROUND!"));
    nlohmann::json info = profile();
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["coin"], 0);
    EXPECT_EQ(info["currentMissionIndex"], 0);
    EXPECT_TRUE(info["mapMedalCountMap"].is_null() || info["mapMedalCountMap"].empty()) << info.dump();
}

} // namespace
} // namespace tb::gametest
