// Saving as a player meets it when things go wrong: the real program stopped at any moment after a
// win, a full disk, a read-only data folder, save and preference files that cannot be read whole,
// and a save from a build with more content. The game always goes on and exits normally.
#include <sys/mount.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"
#include "tests/platform/storage/ReadOnlyFolder.h"

namespace tb::gametest {
namespace {

using tb::testing::ReadOnlyFolder;

const std::string kHint = "BattleCanvas/SaveHint/Box";
// Game seconds within which the autopilot wins mission 1, with room to spare.
constexpr int kMissionSeconds = 60;

class SaveFaultsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir / "data" / "Data", fs::perms::owner_all, fs::perm_options::add, ec);
        ProgramTest::TearDown();
    }

    // Mission 1 with the autopilot for that many game seconds; the log and dump are read back.
    ProgramRun play(const std::string& seconds, const std::string& extra = "") {
        return runProgram("timeout 60", "--headless --mission 1 --autopilot --data-dir " + (dir / "data").string() +
                                            " --seconds " + seconds + " --log " + (dir / "log.txt").string() +
                                            " --dump " + (dir / "dump.json").string() + " " + extra);
    }
    std::vector<std::string> log() { return lines(dir / "log.txt"); }
    nlohmann::json object(const std::string& path) {
        Dump dump;
        dump.load(dir / "dump.json");
        const nlohmann::json* o = dump.object(path);
        return o ? *o : nlohmann::json(nullptr);
    }
    bool active(const std::string& path) {
        nlohmann::json o = object(path);
        return o.is_object() && o["active"].get<bool>();
    }
};

// The coins a profile should hold for the medals it holds of mission 1 (index 0), from a fresh start.
int rewardsOfMedals(const nlohmann::json& profile) {
    if (!profile.contains("mapMedalCountMap")) return 0;
    const nlohmann::json& map = profile.at("mapMedalCountMap");
    if (!map.is_object() || !map.contains("0") || !map.at("0").is_object()) return 0;
    const nlohmann::json& medals = map.at("0");
    const nlohmann::json catalog = missionCatalog();
    const nlohmann::json& rewards = catalog["m_Details"][0]["m_Rewards"];
    int coins = 0;
    for (const auto& [objective, earned] : medals.items())
        if (earned.get<bool>()) coins += rewards[std::stoi(objective)].get<int>();
    return coins;
}

// Whenever the program stops (here through --seconds, in quarter seconds across the win and its
// debriefing's reveals), the saved coins are exactly the rewards of the saved medals: never medals
// without their coins.
TEST_F(SaveFaultsTest, StoppedAtAnyMomentAfterAWinTheSavedCoinsMatchTheSavedMedals) {
    // The profile left by a run stopped after that many quarter seconds.
    auto stoppedAfter = [&](int quarters) {
        const std::string seconds = std::to_string(quarters / 4) + "." + std::to_string(quarters % 4 * 25);
        fs::remove_all(dir / "data");
        ProgramRun game = play(seconds);
        EXPECT_EQ(game.status, 0) << "stopped at " << seconds << " s: " << game.output;
        nlohmann::json profile = shownProfile(saveFile());
        EXPECT_TRUE(profile.is_object()) << "stopped at " << seconds << " s";
        return profile.is_object() ? profile : nlohmann::json::object();
    };
    auto won = [](const nlohmann::json& profile) {
        return profile.contains("mapMedalCountMap") && profile["mapMedalCountMap"].contains("0");
    };
    // The first stop that finds the win saved, to a quarter second.
    int before = 0, after = 4 * kMissionSeconds;
    ASSERT_TRUE(won(stoppedAfter(after))) << "the autopilot did not win mission 1";
    while (after - before > 1) {
        const int middle = (before + after) / 2;
        (won(stoppedAfter(middle)) ? after : before) = middle;
    }
    // From a second before the win to a second past the last reveal.
    for (int quarters = std::max(0, after - 4); quarters <= after + 16; ++quarters) {
        SCOPED_TRACE("stopped at " + std::to_string(quarters / 4.0) + " s");
        nlohmann::json profile = stoppedAfter(quarters);
        EXPECT_EQ(won(profile), quarters >= after);
        EXPECT_EQ(profile.value("coin", -1), rewardsOfMedals(profile)) << profile.dump();
    }
}

// Killed outright (no chance to finish the writer thread's write) at wall-clock moments across a
// whole run: the save file is always one whole profile, the old or the new, with coins and medals
// together; never a mix, never a file that does not read.
TEST_F(SaveFaultsTest, KilledAtAnyMomentTheSaveFileIsOneWholeProfile) {
    int won = 0, killed = 0;
    for (int ms = 20; ms <= 600; ms += 20) {
        SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        char limit[32];
        std::snprintf(limit, sizeof limit, "timeout -s KILL %d.%03d", ms / 1000, ms % 1000);
        ProgramRun game = runProgram(limit, "--headless --mission 1 --autopilot --data-dir " + (dir / "data").string() +
                                                " --seconds " + std::to_string(kMissionSeconds));
        killed += game.signalled;
        if (!fs::exists(saveFile())) continue; // killed before the first save
        nlohmann::json profile = shownProfile(saveFile());
        ASSERT_TRUE(profile.is_object()) << "the save file does not read";
        EXPECT_EQ(profile.value("coin", -1), rewardsOfMedals(profile)) << profile.dump();
        won += profile.contains("mapMedalCountMap") && profile["mapMedalCountMap"].contains("0");
    }
    // How the kills fell depends on the machine; both kinds usually occur.
    std::cout << "[ killed " << killed << " of 30 runs; " << won << " saved the win ]\n";
}

// A windowed game ended by the system (SIGTERM, as a logout sends it) quits as through its close
// button: status 0, and the garage's save of its first display is on disk.
TEST_F(SaveFaultsTest, ATerminatedWindowedGameQuitsNormallyWithItsSave) {
    // Indices past the catalogs: the first display of the garage stores their fallbacks.
    std::ofstream(dir / "later.json") << R"({"coin": 0, "medal": 0, "tankIndex": )"
                                      << shipped::catalogEntries("TankList").size() << R"(, "currentMissionIndex": )"
                                      << shipped::missionCount() << R"(, "unlockedTankList": [],)"
                                      << R"( "unlockedMapList": [2], "mapMedalCountMap": {}})";
    ProgramRun imported = run("profile import " + (dir / "later.json").string() + " " + saveFile().string());
    ASSERT_EQ(imported.status, 0) << imported.output;
    const fs::path logFile = dir / "log.txt";
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec " +
                                kProgram + " --size 640x360 --data-dir " + (dir / "data").string() + " --log " +
                                logFile.string() + " >/dev/null 2>&1";
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the lobby is up (its first display has saved), at most a minute.
    for (int i = 0; i < 1200 && !contains(lines(logFile), "init lobby dialog manager"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(game, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended with " << status;
    nlohmann::json profile = shownProfile(saveFile());
    EXPECT_EQ(profile["tankIndex"], 0) << profile.dump();
    EXPECT_EQ(profile["currentMissionIndex"], 2) << profile.dump();
}

// A full disk: the first save and the win's save fail; the battle, the win and its debriefing go on,
// and the notice is on screen.
TEST_F(SaveFaultsTest, AFullDiskNeverStopsTheGameAndTheNoticeShows) {
    const fs::path data = dir / "data";
    if (::mount("tmpfs", data.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount a small file system to fill (run as root to test a full disk)";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{data};
    fs::create_directories(data / "Data");
    {
        std::ofstream filler(data / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    ProgramRun game = play("10");
    ASSERT_EQ(game.status, 0) << game.output;
    std::vector<std::string> played = log();
    EXPECT_TRUE(contains(played, "ERROR: cannot save the fresh profile: ")) << game.output;
    EXPECT_TRUE(contains(played, "No space left on device"));
    EXPECT_TRUE(contains(played, "WINS THE ROUND!"));
    EXPECT_TRUE(contains(played, "ERROR: cannot save the profile: "));
    EXPECT_TRUE(active("BattleCanvas/Dialog")) << "no debriefing after the win";
    EXPECT_TRUE(active("BattleCanvas/Dialog/Card/FinishGroup/ContinueBtn"));
    EXPECT_TRUE(active(kHint));
    EXPECT_EQ(object(kHint + "/Text")["components"][1]["text"], "Progress could not be saved.")
        << object(kHint + "/Text");
    EXPECT_FALSE(fs::exists(saveFile()));
}

// A read-only data folder: the stored profile loads and plays; its saves fail without a stop and the
// file keeps what it had.
TEST_F(SaveFaultsTest, AReadOnlyDataFolderPlaysOnAndKeepsTheFile) {
    std::ofstream(dir / "typical.json")
        << R"({"coin": 1620, "medal": 0, "tankIndex": 0, "currentMissionIndex": 0, "unlockedTankList": [1],)"
        << R"( "unlockedMapList": [], "mapMedalCountMap": {}})";
    ReadOnlyFolder folder(dir / "data" / "Data", [&] {
        ProgramRun imported = run("profile import " + (dir / "typical.json").string() + " " + saveFile().string());
        ASSERT_EQ(imported.status, 0) << imported.output;
    });
    if (!folder.made()) GTEST_SKIP() << folder.why();
    ProgramRun game = play("10");
    ASSERT_EQ(game.status, 0) << game.output;
    std::vector<std::string> played = log();
    EXPECT_TRUE(contains(played, "load playerInfo from data file"));
    EXPECT_TRUE(contains(played, "WINS THE ROUND!"));
    EXPECT_TRUE(contains(played, "ERROR: cannot save the profile: "));
    EXPECT_TRUE(active("BattleCanvas/Dialog/Card/FinishGroup/ContinueBtn"));
    EXPECT_TRUE(active(kHint));
    EXPECT_EQ(shownProfile(saveFile())["coin"], 1620);
}

// Save and preference files that are not read whole (a FIFO would hang the start, a huge file would
// be read whole): the game starts at once on a fresh profile, keeps the files as they are and shows
// the notice, since this run's progress cannot be saved.
TEST_F(SaveFaultsTest, SaveAndPreferenceFilesThatCannotBeReadWholeAreKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
        {"huge",
         [](const fs::path& f) {
             std::ofstream(f) << "x";
             fs::resize_file(f, size_t{3} << 30); // 3 GB, sparse
         },
         "is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data" / "Data");
        c.make(saveFile());
        c.make(dir / "data" / "prefs.json");
        ProgramRun game = play("2");
        ASSERT_EQ(game.status, 0) << "the start hung or failed: " << game.output;
        std::vector<std::string> played = log();
        EXPECT_TRUE(contains(played, "ERROR: save file " + saveFile().string() + " cannot be read (")) << game.output;
        EXPECT_TRUE(
            contains(played, "ERROR: preference file " + (dir / "data" / "prefs.json").string() + " cannot be read ("));
        EXPECT_TRUE(contains(played, c.reason));
        EXPECT_TRUE(active(kHint));
        struct stat st {};
        ASSERT_EQ(::lstat(saveFile().c_str(), &st), 0);
        EXPECT_EQ(std::string(c.name) == "FIFO", S_ISFIFO(st.st_mode));
        EXPECT_FALSE(fs::exists(saveFile().string() + ".bad.1"));
    }
}

// A save from a build with more tanks and missions: the battle and the front door start, with one
// error line for each index out of range; the unknown unlock stays in the file.
TEST_F(SaveFaultsTest, StoredIndicesBeyondTheCatalogsFallBack) {
    const std::string pastTheMissions = std::to_string(shipped::missionCount());
    std::ofstream(dir / "later.json") << R"({"coin": 0, "medal": 0, "tankIndex": 7, "currentMissionIndex": )"
                                      << pastTheMissions << R"(, "unlockedTankList": [5],)"
                                      << R"( "unlockedMapList": [2, 42], "mapMedalCountMap": {}})";
    ProgramRun imported = run("profile import " + (dir / "later.json").string() + " " + saveFile().string());
    ASSERT_EQ(imported.status, 0) << imported.output;

    ProgramRun lobby = run("--headless --scene Scenes/Lobby --frames 30 --data-dir " + (dir / "data").string() +
                           " --log " + (dir / "log.txt").string());
    ASSERT_EQ(lobby.status, 0) << lobby.output;
    EXPECT_TRUE(
        contains(log(), "ERROR: profile: currentMissionIndex " + pastTheMissions + " is outside the mission catalog"));
    // The garage's display of the fallback tank stored it, with the fallback mission.
    EXPECT_EQ(shownProfile(saveFile())["tankIndex"], 0);
    EXPECT_EQ(shownProfile(saveFile())["currentMissionIndex"], 2);

    // The same save straight into a mission.
    imported = run("profile import " + (dir / "later.json").string() + " " + saveFile().string());
    ASSERT_EQ(imported.status, 0) << imported.output;
    ProgramRun game = play("12");
    ASSERT_EQ(game.status, 0) << game.output;
    std::vector<std::string> played = log();
    EXPECT_TRUE(contains(played, "ERROR: profile: tankIndex 7 is outside the tank catalog"));
    EXPECT_TRUE(contains(played, "using the last unlocked mission, 2"));
    EXPECT_TRUE(contains(played, "WINS THE ROUND!"));
    nlohmann::json profile = shownProfile(saveFile());
    EXPECT_EQ(profile["tankIndex"], 0);
    EXPECT_EQ(profile["unlockedMapList"], nlohmann::json::array({2, 42, 1})) << profile.dump();
    EXPECT_EQ(profile["unlockedTankList"], nlohmann::json::array({5}));
    EXPECT_EQ(profile["coin"].get<int>(), rewardsOfMedals(profile));
}

} // namespace
} // namespace tb::gametest
