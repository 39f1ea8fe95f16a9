// Broken content as a modder or a bad copy leaves it: the real program runs headless on a copy of
// assets/ (TANKBATTLE_ASSETS) with one fault injected. Whatever the fault, the program ends by
// itself with status 0 or 1, never by a signal, and one line of its log or output names the file
// and the field at fault.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb::gametest {
namespace {

using nlohmann::json;

// Runs the program on the given assets, in English.
ProgramRun run(const fs::path& assets, const std::string& arguments) {
    // LC_ALL outranks the other locale variables, so the language does not depend on the machine's
    // own settings and the cases can rely on en.txt being the file in use. The single quotes keep
    // a path with spaces in one piece.
    return runProgram("TANKBATTLE_ASSETS='" + assets.string() + "' LC_ALL=en_US.UTF-8 LC_MESSAGES= LANG=en_US.UTF-8",
                      arguments);
}

// Binary mode keeps the bytes exactly as given, which the case with the bytes ff and fe needs. The
// stream is a temporary, so the file is flushed and closed when the statement ends, before the
// program reads it.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Replaces the first `from` in a file; the fault must land, or the case proves nothing.
void replaceFirst(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = readText(file);
    auto at = text.find(from);
    // A failed assertion returns from this helper only, not from the test that called it; the test
    // loop asks HasFatalFailure() for that reason.
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    writeText(file, text);
}

// Parses the catalog, lets the callback change it in memory and writes the whole of it back. The
// layout of the file changes on the way, so a later replaceFirst on it could not count on the
// shipped spacing.
void editCatalog(const fs::path& file, const std::function<void(json&)>& edit) {
    json catalog = json::parse(readText(file));
    edit(catalog);
    writeText(file, catalog.dump(1));
}

// A file replaced by an empty folder of the same name.
void folderInPlaceOf(const fs::path& file) {
    // Checked first because remove() merely returns false for a path that does not exist; the
    // folder would then be created where the program may never look, and no fault would be in
    // place.
    ASSERT_TRUE(fs::exists(file)) << file;
    fs::remove(file);
    fs::create_directories(file);
}

// The paths of one run: the asset copy that is tampered with, the folder passed as --data-dir, and
// the file passed as --log.
struct Workspace {
    fs::path assets, data, log;
};

// One row of the fault table. The test calls inject on a fresh workspace, adds the arguments to
// the ones common to all cases, and looks for namedBy in what the program wrote. The word DUMP in
// the arguments stands for a path that is known only once the workspace exists.
struct BrokenCase {
    std::string what;
    std::function<void(const Workspace&)> inject;
    std::string arguments;
    // One line must hold every word of one of these alternatives.
    std::vector<std::vector<std::string>> namedBy;
};

class BrokenContentTest : public ProgramTest {
protected:
    // A fresh copy of the assets (sounds linked, not copied: they are most of the bytes) and data folder.
    Workspace fresh(const std::string& name) {
        // Everything lies under a folder named for the case, so a fault, a save or a navigation
        // cache from one case cannot reach the next.
        Workspace w{dir / name / "assets", dir / name / "data", dir / name / "game.log"};
        const fs::path source = TB_SOURCE_ASSET_DIR;
        fs::create_directories(w.assets);
        fs::create_directories(w.data);
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() == "Audio") continue;
            fs::copy(entry.path(), w.assets / entry.path().filename(), fs::copy_options::recursive);
        }
        // The folder is a real one and only the clips in it are links. Putting a folder in place
        // of a clip therefore removes the link and leaves the sound in the source tree untouched.
        fs::create_directories(w.assets / "Audio");
        for (const auto& clip : fs::directory_iterator(source / "Audio"))
            fs::create_symlink(clip.path(), w.assets / "Audio" / clip.path().filename());
        return w;
    }

    // A save file written through the program's own import command.
    void importProfile(const Workspace& w, int tankIndex, int currentMissionIndex) {
        // Goes through JSON and the import command, so the test needs no knowledge of the save's
        // binary format. The result lands in the data folder that the case's own run is given
        // later, and the import has to accept an index outside the catalog for the case to get
        // that far.
        json profile = {{"coin", 0},
                        {"medal", 0},
                        {"tankIndex", tankIndex},
                        {"currentMissionIndex", currentMissionIndex},
                        {"unlockedTankList", json::array()},
                        {"unlockedMapList", json::array()},
                        {"mapMedalCountMap", json::object()}};
        writeText(w.data / "profile.json", profile.dump());
        ProgramRun imported = run(w.assets, "profile import " + (w.data / "profile.json").string() + " " +
                                                (w.data / "Data" / "data.bin").string());
        ASSERT_EQ(imported.status, 0) << imported.output;
    }

    // Reads the text line by line and tries each alternative on each line. Words are plain
    // substrings in any order, but must share a line: "tankIndex" on one line and "7" on the next
    // do not match. Empty text gives false.
    static bool named(const std::string& text, const std::vector<std::vector<std::string>>& alternatives) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            for (const auto& words : alternatives) {
                // Starts true and is cleared by the first word not found, so an alternative
                // without words would match any line.
                bool all = true;
                for (const auto& word : words) all = all && line.find(word) != std::string::npos;
                if (all) return true;
            }
        return false;
    }
};

TEST_F(BrokenContentTest, EveryFaultEndsTheRunCleanlyWithALineNamingFileAndField) {
    const std::string lobby = "--scene Scenes/Lobby --frames 30";
    const std::string mission = "--mission 1 --frames 30";
    const auto languageFile = [](const Workspace& w) { return w.assets / "Resources" / "I18n" / "en.txt"; };
    // Valid indices run from 0 to the count less one, so the count itself is the first bad index.
    // With 10 missions that is 10, and the case still holds when missions are added.
    const int pastTheMissions = shipped::missionCount(); // the first index outside the catalog
    const std::string pastTheMissionsText = std::to_string(pastTheMissions);
    const std::vector<BrokenCase> cases = {
        // Stored indices from a build with more content: the run goes on without the failing component.
        {"a save whose tank is outside the catalog",
         [&](const Workspace& w) { importProfile(w, 7, 0); },
         mission,
         {{"tankIndex", "7"}, {"tank catalog index 7"}}},
        {"a save whose mission is outside the catalog",
         [&](const Workspace& w) { importProfile(w, 0, pastTheMissions); },
         lobby,
         {{"currentMissionIndex", pastTheMissionsText}, {"mission catalog index " + pastTheMissionsText}}},
        {"a copied mission scene with mapId 99",
         [](const Workspace& w) {
             // The fault goes into a copy under a new name, which is also the name the expected
             // line must show.
             fs::copy(w.assets / "Scenes" / "Mission1.json", w.assets / "Scenes" / "MissionCopy.json");
             replaceFirst(w.assets / "Scenes" / "MissionCopy.json", "\"mapId\": 1", "\"mapId\": 99");
         },
         "--scene Scenes/MissionCopy --frames 30",
         {{"Scenes/MissionCopy.json", "mapId 99"}}},
        {"a number no double holds in a scene",
         [](const Workspace& w) {
             // The number is put in front of the existing ones, so [0, 0] becomes [1e999, 0, 0].
             // The largest double is about 1.8e308, so 1e999 is valid JSON grammar but out of
             // range.
             replaceFirst(w.assets / "Scenes" / "Lobby.json", "\"position\": [", "\"position\": [1e999, ");
         },
         lobby,
         {{"Scenes/Lobby.json", "\"position\"", "1e999"}}},
        {"an empty mission catalog",
         [](const Workspace& w) { writeText(w.assets / "Data" / "MapList.json", R"({"m_Details": []})"); },
         mission,
         {{"Data/MapList.json.m_Details", "no entries"}}},
        {"an empty tank catalog",
         [](const Workspace& w) { writeText(w.assets / "Data" / "TankList.json", R"({"m_Details": []})"); },
         mission,
         {{"Data/TankList.json.m_Details", "no entries"}}},
        {"a mission with one reward for three objectives",
         [](const Workspace& w) {
             // The braces make an array with one element, [100], not the bare number 100, so the
             // type stays right and only the length is wrong.
             editCatalog(w.assets / "Data" / "MapList.json", [](json& c) { c["m_Details"][0]["m_Rewards"] = {100}; });
         },
         mission,
         {{"Data/MapList.json.m_Details[0].m_Rewards"}}},
        {"a catalog scene name that climbs out of Scenes/",
         [](const Workspace& w) {
             // Seen from Scenes/ this name would lead to Prefabs/EnemyTank. The entry edited here
             // is the second, hence the index 1 in the expected line.
             editCatalog(w.assets / "Data" / "MapList.json",
                         [](json& c) { c["m_Details"][1]["m_SceneName"] = "../Prefabs/EnemyTank"; });
         },
         mission,
         {{"Data/MapList.json.m_Details[1].m_SceneName", "../Prefabs/EnemyTank", "not a plain scene name"}}},
        {"a language file without the key \"continue\"",
         [&](const Workspace& w) { replaceFirst(languageFile(w), "\ncontinue=", "\nnot_continue="); },
         lobby,
         {{"Resources/I18n/en.txt", "\"continue\""}}},
        {"an empty language file",
         [&](const Workspace& w) { writeText(languageFile(w), ""); },
         lobby,
         {{"Resources/I18n/en.txt", "defines no texts"}}},
        {"a missing language file",
         [&](const Workspace& w) { fs::remove(languageFile(w)); },
         lobby,
         {{"Resources/I18n/en.txt", "not found"}}},
        {"a folder in place of the language file",
         [&](const Workspace& w) { folderInPlaceOf(languageFile(w)); },
         lobby,
         {{"Resources/I18n/en.txt", "not found"}}},
        {"a language text that is not UTF-8, with a dump",
         [&](const Workspace& w) { replaceFirst(languageFile(w), "\ncontinue=", "\ncontinue=Cont\xff\xfe"); },
         lobby + " --dump DUMP",
         {{"Resources/I18n/en.txt", "\"continue\"", "UTF-8"}}},
        {"a folder in place of the mission catalog",
         [](const Workspace& w) { folderInPlaceOf(w.assets / "Data" / "MapList.json"); },
         mission,
         {{"Data/MapList.json", "is a directory"}}},
        {"a folder in place of the physics settings",
         [](const Workspace& w) { folderInPlaceOf(w.assets / "ProjectSettings" / "Physics.json"); },
         mission,
         {{"ProjectSettings/Physics.json", "is a directory"}}},
        {"a missing physics settings file",
         [](const Workspace& w) { fs::remove(w.assets / "ProjectSettings" / "Physics.json"); },
         mission,
         {{"ProjectSettings/Physics.json", "not found"}}},
        {"a folder in place of a sound",
         [](const Workspace& w) { folderInPlaceOf(w.assets / "Audio" / "button_click.wav"); },
         mission,
         {{"UIAudioManager.", "Audio/button_click.wav", "is a directory"}}},
        {"a folder in place of the navigation cache",
         [&](const Workspace& w) {
             // The cache file is named by the mesh's hash: a clean run of a copy without the shipped
             // meshes bakes and leaves it, then a folder takes its place.
             fs::remove_all(w.assets / "NavMeshes");
             // Uses the same mission and data folder as the case's own run, so that run looks for
             // the cache under the name left here.
             ASSERT_EQ(
                 run(w.assets, "--headless --autopilot --mission 1 --frames 400 --data-dir " + w.data.string()).status,
                 0);
             ASSERT_TRUE(fs::is_directory(w.data / "navcache"));
             int replaced = 0;
             for (const auto& cached : fs::directory_iterator(w.data / "navcache")) {
                 folderInPlaceOf(cached.path());
                 ++replaced;
             }
             // One mission leaves one mesh. Zero would mean that no fault was placed, and the case
             // would prove nothing.
             ASSERT_EQ(replaced, 1);
         },
         "--autopilot --mission 1 --frames 400",
         {{"navcache/navmesh-", "is a directory"}}},
        // The shipped meshes are named by their input's hash like the cache's; a bad one is passed
        // over and the mission's mesh is baked instead.
        {"shipped meshes each baked from another mission's layout",
         [](const Workspace& w) {
             std::vector<fs::path> files;
             for (const auto& e : fs::directory_iterator(w.assets / "NavMeshes")) files.push_back(e.path());
             // With a single file the rotation below would give it back its own content.
             ASSERT_GT(files.size(), 1u);
             // Kept before the loop overwrites the first file. Contents a, b, c become b, c, a:
             // each file takes its successor's and the last one takes the saved first.
             const std::string first = readText(files.front());
             for (size_t f = 0; f + 1 < files.size(); ++f) writeText(files[f], readText(files[f + 1]));
             writeText(files.back(), first);
         },
         "--autopilot --mission 1 --frames 400",
         {{"NavMeshes/navmesh-", "baked from other input"}}},
        {"shipped meshes cut short",
         [](const Workspace& w) {
             // All the meshes are cut, since their hashed names do not tell which one the mission
             // will load. Each stays in place with half its bytes, so it is found but incomplete.
             for (const auto& e : fs::directory_iterator(w.assets / "NavMeshes"))
                 fs::resize_file(e.path(), e.file_size() / 2);
         },
         "--autopilot --mission 1 --frames 400",
         {{"NavMeshes/navmesh-", "ignoring"}}},
        {"folders in place of the shipped meshes",
         [](const Workspace& w) {
             for (const auto& e : fs::directory_iterator(w.assets / "NavMeshes")) folderInPlaceOf(e.path());
         },
         "--autopilot --mission 1 --frames 400",
         {{"NavMeshes/navmesh-", "is a directory"}}},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const BrokenCase& c = cases[i];
        SCOPED_TRACE(c.what);
        Workspace w = fresh("case" + std::to_string(i));
        c.inject(w);
        // A fault that could not be placed ends the whole test here; going on would run the
        // program on assets that are not broken as the case says.
        if (HasFatalFailure()) return;
        std::string arguments = c.arguments;
        const fs::path dump = w.data / "dump.json";
        if (auto at = arguments.find("DUMP"); at != std::string::npos) arguments.replace(at, 4, dump.string());
        ProgramRun game =
            run(w.assets, "--headless --data-dir " + w.data.string() + " --log " + w.log.string() + " " + arguments);
        EXPECT_FALSE(game.signalled) << game.output;
        EXPECT_TRUE(game.status == 0 || game.status == 1) << "status " << game.status << "\n" << game.output;
        // The line may come from the output or from the log, so both are searched. The line break
        // between them keeps an unfinished last line of output from merging with the first line of
        // the log.
        EXPECT_TRUE(named(game.output + "\n" + readText(w.log), c.namedBy)) << "no line names the fault\n--- output:\n"
                                                                            << game.output << "--- log:\n"
                                                                            << readText(w.log);
        // Looks at the case's own arguments, because in the local copy the word has already been
        // replaced by the path.
        if (c.arguments.find("DUMP") != std::string::npos) {
            EXPECT_EQ(game.status, 0) << game.output;
            // The parser rejects ill-formed UTF-8, so the bad bytes of the language text must not
            // have reached the dump as they were.
            EXPECT_FALSE(json::parse(readText(dump), nullptr, false).is_discarded()) << "the dump is not valid JSON";
        }
    }
}

// The same copy without a fault runs clean: the cases above fail for their fault alone.
TEST_F(BrokenContentTest, AnUntouchedCopyRunsWithoutErrors) {
    // Both runs share this workspace, so the second starts with whatever data the first one left.
    Workspace w = fresh("clean");
    // The same arguments as the lobby and mission runs of the fault table, which makes these two
    // their control.
    for (const std::string arguments : {"--scene Scenes/Lobby --frames 30", "--mission 1 --frames 30"}) {
        ProgramRun game =
            run(w.assets, "--headless --data-dir " + w.data.string() + " --log " + w.log.string() + " " + arguments);
        EXPECT_EQ(game.status, 0) << game.output;
        // Status 0 alone is not enough: a run may pass over a fault, log it and still end
        // normally.
        EXPECT_EQ(readText(w.log).find("ERROR: "), std::string::npos) << readText(w.log);
    }
}

} // namespace
} // namespace tb::gametest
