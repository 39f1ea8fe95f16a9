#pragma once
// Runs the real program as a shell would and tells how it ended.
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace tb::gametest {

inline const std::string kProgram = std::string(TB_BINARY_DIR) + "/tankbattle";

struct ProgramRun {
    bool signalled = false;
    int status = -1;
    std::string output; // what `redirect` sends down the pipe: by default stdout and stderr together
};

// `environment` goes before the program ("NAME=value ..."); the audio device is always silent.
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

} // namespace tb::gametest
