#pragma once
// Runs the real program headless in a directory of its own, with an input script, and reads back
// what it left: exit status, log lines, the dump (parsed and as written).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gametest {

namespace fs = std::filesystem;

struct GameRun {
    int status = -1;
    std::string logText;
    std::vector<std::string> log;
    std::string dumpText;
    nlohmann::json dump;

    const nlohmann::json* object(const std::string& path) const {
        if (!dump.contains("objects")) return nullptr;
        for (const auto& o : dump["objects"])
            if (o.value("path", "") == path) return &o;
        return nullptr;
    }
    bool logged(const std::string& text) const { return logText.find(text) != std::string::npos; }
};

inline std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A fresh folder under the temp directory for the current test, removed when the test passes.
class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("tb_game_" + std::string(info->test_suite_name()) + "_" + info->name() +
                                           "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // `run` names the run's own files; every run gets a fresh data directory of the same name, so
    // two runs of the same arguments see the same paths.
    GameRun run(const std::string& args, const std::string& script = "", const std::string& name = "run") {
        const fs::path data = dir / "data", scriptFile = dir / (name + ".input"), logFile = dir / (name + ".log"),
                       dumpFile = dir / (name + ".json");
        fs::remove_all(data);
        std::ofstream(scriptFile) << script;
        const std::string command = "SDL_AUDIODRIVER=dummy " + std::string(TB_BINARY_DIR) + "/tankbattle " + args +
                                    " --headless --data-dir " + data.string() + " --input " + scriptFile.string() +
                                    " --log " + logFile.string() + " --dump " + dumpFile.string() + " > " +
                                    (dir / (name + ".out")).string() + " 2>&1";
        GameRun r;
        int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.logText = readAll(logFile);
        std::istringstream lines(r.logText);
        for (std::string line; std::getline(lines, line);) r.log.push_back(line);
        r.dumpText = readAll(dumpFile);
        r.dump = nlohmann::json::parse(r.dumpText, nullptr, false);
        return r;
    }

    fs::path dir;
};

// The briefing's start button; the round begins a moment later.
inline const char* kStartLine = "0.5 click BattleCanvas/Dialog/Card/StartGroup/StartBtn\n";

} // namespace gametest
