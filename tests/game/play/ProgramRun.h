#pragma once
// Runs the real program as a player's shell would, with a silent audio device, and reads its files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace tb::gametest {

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

inline ProgramRun run(const std::string& arguments) {
    const std::string program = std::string(TB_BINARY_DIR) + "/tankbattle";
    std::string command = "SDL_AUDIODRIVER=dummy " + program + " " + arguments + " 2>&1";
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

} // namespace tb::gametest
