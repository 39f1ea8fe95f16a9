#pragma once
// Runs the real program as a shell would, headless and with a silent audio device, and reads what
// it left behind: its output, the log lines, the dump and the save file as `profile show` prints it.
// Every whole-game test goes through here.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/CampaignTanks.h"

namespace tb::gametest {

namespace fs = std::filesystem;

inline const std::string kProgram = std::string(TB_BINARY_DIR) + "/tankbattle";

struct ProgramRun {
    bool signalled = false;
    int status = -1;    // exit status; -1 when the program ended by a signal
    std::string output; // what `redirect` sends down the pipe: by default stdout and stderr together
};

// `environment` goes before the program ("NAME=value ...", or a time limit such as "timeout 60");
// the audio device is always silent.
inline ProgramRun runProgram(const std::string& environment, const std::string& arguments,
                             const std::string& redirect = "2>&1") {
    std::string command = "SDL_AUDIODRIVER=dummy " + environment + " " + kProgram + " " + arguments + " " + redirect;
    ProgramRun result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return result;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) result.output.append(buffer, n);
    int raw = pclose(pipe.release());
    // A shell that forked reports a child killed by signal N as status 128 + N.
    result.signalled = WIFSIGNALED(raw) || (WIFEXITED(raw) && WEXITSTATUS(raw) > 128);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The program with these arguments and nothing before it.
inline ProgramRun run(const std::string& arguments) { return runProgram("", arguments); }

// The whole file as written; empty when it cannot be read.
inline std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline std::vector<std::string> lines(const fs::path& file) { return splitLines(readText(file)); }

inline bool contains(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& line : log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

inline nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(readText(file), nullptr, false); }

inline nlohmann::json missionCatalog() { return readJson(fs::path(TB_SOURCE_ASSET_DIR) / "Data" / "MapList.json"); }

// The save file as "tankbattle profile show" prints it; a discarded value when it cannot.
inline nlohmann::json shownProfile(const fs::path& saveFile) {
    ProgramRun shown = run("profile show " + saveFile.string());
    if (shown.status != 0) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(shown.output, nullptr, false);
}

// The director's "mission end:" line of a run: the first one, as the balance bench reads it.
struct MissionEnd {
    bool found = false;
    bool won = false;
    float seconds = 0.0f;   // from the round's start
    float health = -1.0f;   // the player's hit points left
    float gameClock = 0.0f; // the run's game clock
};

inline MissionEnd missionEnd(const std::vector<std::string>& log) {
    MissionEnd end;
    for (const std::string& line : log) {
        char result[8] = {};
        float starting = 0.0f;
        if (std::sscanf(line.c_str(), "mission end: %7s after %f s, player health %f of %f, game clock %f s", result,
                        &end.seconds, &end.health, &starting, &end.gameClock) == 5) {
            end.found = true;
            end.won = std::string(result) == "won";
            break;
        }
    }
    return end;
}

// A copy of the game's assets at `copy` made of links, but for the files named in `edits` (paths
// below the asset folder, such as "Prefabs/EnemyTank.json"), which are written through their edit.
// A copy that exists already is left as it is.
using AssetEdits = std::map<std::string, std::function<std::string(std::string)>>;
inline fs::path linkedAssetCopy(const fs::path& copy, const AssetEdits& edits,
                                const fs::path& from = TB_SOURCE_ASSET_DIR, const std::string& below = "") {
    if (below.empty() && fs::exists(copy)) return copy;
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = below + entry.path().filename().string();
        bool edited = false, holdsEdits = false;
        for (const auto& [path, edit] : edits) {
            edited = edited || path == name;
            holdsEdits = holdsEdits || path.rfind(name + "/", 0) == 0;
        }
        const fs::path to = copy / entry.path().filename();
        if (edited) std::ofstream(to) << edits.at(name)(readText(entry.path()));
        else if (holdsEdits) linkedAssetCopy(to, edits, entry.path(), name + "/");
        else fs::create_symlink(entry.path(), to);
    }
    return copy;
}

// The dump's objects by path; for repeated paths (tanks of one template) the first one.
struct Dump {
    nlohmann::json root;
    bool load(const fs::path& file) {
        root = readJson(file);
        return loaded();
    }
    bool loaded() const { return root.is_object() && root.contains("objects"); }
    const nlohmann::json* object(const std::string& path) const {
        if (!loaded()) return nullptr;
        for (const nlohmann::json& o : root["objects"])
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    // Every object at this path, in the order the run created them.
    std::vector<const nlohmann::json*> objects(const std::string& path) const {
        std::vector<const nlohmann::json*> out;
        if (!loaded()) return out;
        for (const nlohmann::json& o : root["objects"])
            if (o.value("path", "") == path) out.push_back(&o);
        return out;
    }
    static const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
        for (const nlohmann::json& c : object["components"])
            if (c.value("type", "") == type) return &c;
        return nullptr;
    }
};

// What one headless run left: exit status, log lines, the dump (parsed and as written).
struct GameRun {
    int status = -1;
    std::string logText;
    std::vector<std::string> log;
    std::string dumpText;
    Dump dump;

    const nlohmann::json* object(const std::string& path) const { return dump.object(path); }
    bool logged(const std::string& text) const { return logText.find(text) != std::string::npos; }
};

// A fresh folder under the temp directory for the current test, removed when the test passes.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("tankbattle-" + std::string(info->test_suite_name()) + "-" + info->name() +
                                           "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    // Whether a run starts from an empty data directory or from what earlier runs of the test saved.
    enum class Data { fresh, kept };

    // Plays headless in `dir` with this input script; `name` names the run's own files (input, log,
    // dump, output). The data directory is `dir`/data, so two runs of the same arguments see the
    // same paths. `environment` goes before the program.
    GameRun play(const std::string& arguments, const std::string& script = "", const std::string& name = "run",
                 Data data = Data::fresh, const std::string& environment = "") {
        const fs::path dataDir = dir / "data", scriptFile = dir / (name + ".input"), logFile = dir / (name + ".log"),
                       dumpFile = dir / (name + ".json");
        if (data == Data::fresh) fs::remove_all(dataDir);
        fs::remove(logFile);
        fs::remove(dumpFile);
        std::ofstream(scriptFile) << script;
        ProgramRun program =
            runProgram(environment,
                       arguments + " --headless --data-dir " + dataDir.string() + " --input " + scriptFile.string() +
                           " --log " + logFile.string() + " --dump " + dumpFile.string(),
                       "> " + (dir / (name + ".out")).string() + " 2>&1");
        GameRun r;
        r.status = program.status;
        r.logText = readText(logFile);
        r.log = splitLines(r.logText);
        r.dumpText = readText(dumpFile);
        r.dump.root = nlohmann::json::parse(r.dumpText, nullptr, false);
        return r;
    }
    // What the program printed during the run of that name.
    std::string output(const std::string& name = "run") const { return readText(dir / (name + ".out")); }
    fs::path saveFile() const { return dir / "data" / "Data" / "data.bin"; }
    // A fresh data directory whose profile owns and drives the tank a player of the campaign has by
    // mission `mission` (1-based); play it with Data::kept.
    void driveTheCampaignTank(int mission) {
        fs::remove_all(dir / "data");
        fs::create_directories(saveFile().parent_path());
        const std::vector<int> tanks =
            campaign::tanksDriven(missionCatalog()["m_Details"],
                                  readJson(fs::path(TB_SOURCE_ASSET_DIR) / "Data" / "TankList.json")["m_Details"]);
        ASSERT_LE(static_cast<size_t>(mission), tanks.size());
        std::ofstream(dir / "campaign.json") << campaign::profileDriving(tanks[static_cast<size_t>(mission - 1)]);
        ProgramRun imported =
            runProgram("", "profile import " + (dir / "campaign.json").string() + " " + saveFile().string());
        ASSERT_EQ(imported.status, 0) << imported.output;
    }

    fs::path dir;
};

// The briefing's start button; the round begins a moment later.
inline const char* kStartLine = "0.5 click BattleCanvas/Dialog/Card/StartGroup/StartBtn\n";

} // namespace tb::gametest
