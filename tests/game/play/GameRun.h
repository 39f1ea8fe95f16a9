#pragma once
// Running the real program from a whole-game test: one data directory per test, the debug log and
// the save file read back through the program's own profile command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(TB_BINARY_DIR) + "/tankbattle";
// Game seconds for one mission: its time limit plus the debriefing's reveals, with room to spare.
constexpr int kMissionSeconds = 200;

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a command line with a silent audio device; stdout and stderr together.
ProgramRun run(const std::string& arguments) {
    std::string command = "SDL_AUDIODRIVER=dummy " + kProgram + " " + arguments + " 2>&1";
    ProgramRun result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return result;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) result.output.append(buffer, n);
    int raw = pclose(pipe.release());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool contains(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& line : log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class WholeGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("tankbattle-game-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dataDir);
    }
    nlohmann::json profile() {
        ProgramRun shown = run("profile show " + (dataDir / "Data" / "data.bin").string());
        EXPECT_EQ(shown.status, 0) << shown.output;
        return nlohmann::json::parse(shown.output, nullptr, false);
    }
    nlohmann::json missionCatalog() {
        std::ifstream in(fs::path(TB_SOURCE_ASSET_DIR) / "Data" / "MapList.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
    fs::path dataDir;
};

} // namespace
