#pragma once
// Runs the real program for whole-game tests and reads what it leaves.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tb::gametest {

const std::string kProgram = std::string(TB_BINARY_DIR) + "/tankbattle";

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs a command line with a silent audio device; stdout and stderr together.
inline ProgramRun run(const std::string& arguments) {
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

inline std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline bool contains(const std::vector<std::string>& log, const std::string& text) {
    for (const std::string& line : log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace tb::gametest
