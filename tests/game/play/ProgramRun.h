#pragma once
// Running the real program headless from a whole-game test, and reading what it left behind.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb::testing {

inline const std::string kProgram = std::string(TB_BINARY_DIR) + "/tankbattle";

struct ProgramRun {
    int status = -1; // exit status; -1 when the program ended by a signal
    std::string output;
};

// Runs the program with these arguments and a silent audio device; stdout and stderr together.
// `prefix` goes before the program (a time limit, say).
inline ProgramRun run(const std::string& arguments, const std::string& prefix = "") {
    std::string command = "SDL_AUDIODRIVER=dummy " + prefix + kProgram + " " + arguments + " 2>&1";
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

// The save file as "tankbattle profile show" prints it; a discarded value when it cannot.
inline nlohmann::json shownProfile(const std::filesystem::path& saveFile) {
    ProgramRun shown = run("profile show " + saveFile.string());
    if (shown.status != 0) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(shown.output, nullptr, false);
}

inline nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

inline nlohmann::json missionCatalog() { return readJson(std::filesystem::path(TB_SOURCE_ASSET_DIR) / "Data" / "MapList.json"); }

// The dump's objects by path; for repeated paths (tanks of one template) the first one.
struct Dump {
    nlohmann::json root;
    bool load(const std::filesystem::path& file) {
        root = readJson(file);
        return root.is_object() && root.contains("objects");
    }
    const nlohmann::json* object(const std::string& path) const {
        for (const nlohmann::json& o : root["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // Every object at this path, in the order the run created them.
    std::vector<const nlohmann::json*> objects(const std::string& path) const {
        std::vector<const nlohmann::json*> out;
        for (const nlohmann::json& o : root["objects"])
            if (o["path"] == path) out.push_back(&o);
        return out;
    }
    static const nlohmann::json* component(const nlohmann::json& object, const std::string& type) {
        for (const nlohmann::json& c : object["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }
};

} // namespace tb::testing
