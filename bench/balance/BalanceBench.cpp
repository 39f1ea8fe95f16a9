// The balance bench: how hard each mission of the catalog is, measured by playing it.
//
// Every mission is played `--runs` times (seeds 1..N) by the autopilot, a stand-in for a competent
// player, and as often by an idle player who presses start and then does nothing. Each play is the
// real program, headless, in its own data folder; up to `--jobs` plays run at once. The table says
// per mission: the autopilot's first attempts won, the median game seconds of a win (from the start
// button, as the time medal counts), the median damage taken in a win, and when an idle player dies.
// Only each run's first mission end counts (the autopilot would retry after a loss).
//
// Each mission is played in the tank a player has by then: the coin curve of a player who wins every
// medal, from the catalogs (each locked mission bought before it is played; after each win the next
// locked tank bought as soon as the coins left still pay for the next mission), and the newest tank
// bought is the one driven. `--tank N` plays every mission in tank N (1-based) instead.
//
// `--each` also lists every play's end (mission, seed, who played, won or lost, when, health left),
// which is how a test finds a seed that wins or loses.
//
//   build/bench/balance/balance_bench [--runs 20] [--jobs 8] [--missions 1,3] [--tank N] [--each] [--program PATH]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/CampaignTanks.h"

namespace fs = std::filesystem;

namespace {

struct Mission {
    int number = 0;
    std::string name;
    int limitSeconds = 0;
    int tank = 0; // catalog index of the tank it is played in
};

struct Tank {
    std::string name;
};

// The first "mission end:" line of one run.
struct Outcome {
    bool ended = false;
    bool won = false;
    float seconds = 0.0f;
    float health = 0.0f;
    float startingHealth = 0.0f;
};

struct Play {
    int mission = 0;
    int seed = 0;
    bool idle = false;
    Outcome outcome;
};

struct Options {
    int runs = 20;
    int jobs = 8;
    std::vector<int> missions; // empty: every mission of the catalog
    int tank = 0;              // 1-based; 0: the tank of the coin curve
    bool each = false;         // list every play's end after the table
    std::string program = std::string(TB_BINARY_DIR) + "/tankbattle";
};

fs::path assetRoot() {
    if (const char* own = std::getenv("TANKBATTLE_ASSETS")) return own;
    return TB_SOURCE_ASSET_DIR;
}

nlohmann::json readCatalog(const std::string& name) {
    std::ifstream in(assetRoot() / "Data" / name);
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    return list.is_object() && list.contains("m_Details") ? list["m_Details"] : nlohmann::json::array();
}

std::vector<Tank> tankCatalog() {
    std::vector<Tank> out;
    for (const nlohmann::json& entry : readCatalog("TankList.json")) out.push_back({entry.value("m_Name", "")});
    return out;
}

// The missions, each with the tank the coin curve has bought by the time it is played.
std::vector<Mission> catalog() {
    const nlohmann::json entries = readCatalog("MapList.json");
    const std::vector<int> tanks = tb::campaign::tanksDriven(entries, readCatalog("TankList.json"));
    std::vector<Mission> out;
    for (const nlohmann::json& entry : entries) {
        const size_t k = out.size();
        out.push_back({static_cast<int>(k) + 1, entry.value("m_Name", ""), entry.value("m_LimitSeconds", 0), tanks[k]});
    }
    return out;
}

std::optional<Outcome> parseEnd(const std::string& line) {
    const std::string key = "mission end: ";
    auto at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    char result[8] = {};
    Outcome o;
    if (std::sscanf(line.c_str() + at + key.size(), "%7s after %f s, player health %f of %f", result, &o.seconds,
                    &o.health, &o.startingHealth) != 4)
        return std::nullopt;
    o.ended = true;
    o.won = std::string(result) == "won";
    return o;
}

// Game seconds one play may take: the autopilot's limit plus room for a slow win; an idle player
// who lives through two minutes counts as surviving.
int playSeconds(const Mission& m, bool idle) { return idle ? 120 : std::max(m.limitSeconds, 150) + 60; }

void runPlay(Play& play, const Mission& mission, const Options& options, const fs::path& scratch) {
    fs::path dir = scratch / ("m" + std::to_string(play.mission) + (play.idle ? "i" : "a") + std::to_string(play.seed));
    fs::create_directories(dir);
    fs::path log = dir / "log.txt", input = dir / "input.txt", profile = dir / "profile.json";
    std::ofstream(input) << "0.5 click BattleCanvas/Dialog/Card/StartGroup/StartBtn\n";
    // A profile that owns and drives the mission's tank.
    std::ofstream(profile) << tb::campaign::profileDriving(mission.tank);
    fs::create_directories(dir / "data" / "Data");
    std::string import = options.program + " profile import " + profile.string() + " " +
                         (dir / "data" / "Data" / "data.bin").string() + " > /dev/null 2>&1";
    if (std::system(import.c_str()) != 0) std::cerr << "cannot write the profile: " << import << "\n";
    std::string command = "SDL_AUDIODRIVER=dummy " + options.program + " --headless --mission " +
                          std::to_string(play.mission) + " --seed " + std::to_string(play.seed) + " --seconds " +
                          std::to_string(playSeconds(mission, play.idle)) + " --data-dir " + (dir / "data").string() +
                          " --log " + log.string() + (play.idle ? " --input " + input.string() : " --autopilot") +
                          " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::cerr << "a play ended with an error: " << command << "\n";
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (auto end = parseEnd(line)) {
            play.outcome = *end;
            break;
        }
    }
    fs::remove_all(dir);
}

float median(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

std::string fixed(float value, int decimals = 1) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << value;
    return s.str();
}

// "dies 31.2 s" (the median of the idle plays), "dies 31.2 s (17/20)" when some survive,
// "survives" when none dies; a mission lost otherwise (a truck or a flyer got through) says so.
std::string idleColumn(const std::vector<const Play*>& plays) {
    std::vector<float> deaths;
    int lostOtherwise = 0;
    float otherwiseAt = 0.0f;
    for (const Play* p : plays) {
        if (p->outcome.ended && !p->outcome.won && p->outcome.health <= 0.0f) deaths.push_back(p->outcome.seconds);
        else if (p->outcome.ended && !p->outcome.won) {
            ++lostOtherwise;
            otherwiseAt = std::max(otherwiseAt, p->outcome.seconds);
        }
    }
    std::string text;
    if (deaths.empty()) text = "survives";
    else text = "dies " + fixed(median(deaths)) + " s";
    if (!deaths.empty() && deaths.size() < plays.size())
        text += " (" + std::to_string(deaths.size()) + "/" + std::to_string(plays.size()) + ")";
    if (lostOtherwise > 0)
        text += ", " + std::to_string(lostOtherwise) + " lost otherwise by " + fixed(otherwiseAt) + " s";
    return text;
}

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--runs") options.runs = std::atoi(value().c_str());
        else if (a == "--jobs") options.jobs = std::atoi(value().c_str());
        else if (a == "--program") options.program = value();
        else if (a == "--tank") options.tank = std::atoi(value().c_str());
        else if (a == "--each") options.each = true;
        else if (a == "--missions") {
            std::stringstream list(value());
            for (std::string item; std::getline(list, item, ',');) options.missions.push_back(std::atoi(item.c_str()));
        } else {
            std::cerr
                << "usage: balance_bench [--runs N] [--jobs J] [--missions 1,2] [--tank N] [--each] [--program PATH]\n";
            return false;
        }
    }
    options.jobs = std::clamp(options.jobs, 1, 8);
    return options.runs > 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) return 2;
    const std::vector<Tank> tanks = tankCatalog();
    std::vector<Mission> missions = catalog();
    if (missions.empty() || tanks.empty()) {
        std::cerr << "no missions or tanks in " << (assetRoot() / "Data") << "\n";
        return 1;
    }
    if (options.tank < 0 || options.tank > static_cast<int>(tanks.size())) {
        std::cerr << "there is no tank " << options.tank << "\n";
        return 2;
    }
    if (options.tank > 0)
        for (Mission& m : missions) m.tank = options.tank - 1;
    if (options.missions.empty())
        for (const Mission& m : missions) options.missions.push_back(m.number);

    std::vector<Play> plays;
    for (int m : options.missions) {
        if (m < 1 || m > static_cast<int>(missions.size())) {
            std::cerr << "there is no mission " << m << "\n";
            return 2;
        }
        for (int seed = 1; seed <= options.runs; ++seed) {
            plays.push_back({m, seed, false, {}});
            plays.push_back({m, seed, true, {}});
        }
    }
    fs::path scratch = fs::temp_directory_path() / ("balance_bench-" + std::to_string(::getpid()));
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < options.jobs; ++j)
        workers.emplace_back([&] {
            for (size_t i = next++; i < plays.size(); i = next++)
                runPlay(plays[i], missions[static_cast<size_t>(plays[i].mission - 1)], options, scratch);
        });
    for (std::thread& w : workers) w.join();
    fs::remove_all(scratch);

    std::cout << "| mission | tank | wins | median win (s) | median damage taken in a win | idle player |\n"
              << "|---|---|---|---|---|---|\n";
    for (int m : options.missions) {
        const Mission& mission = missions[static_cast<size_t>(m - 1)];
        std::vector<float> winSeconds, damage;
        std::vector<const Play*> idle;
        int attempts = 0;
        for (const Play& p : plays) {
            if (p.mission != m) continue;
            if (p.idle) {
                idle.push_back(&p);
                continue;
            }
            ++attempts;
            if (!p.outcome.won) continue;
            winSeconds.push_back(p.outcome.seconds);
            damage.push_back(p.outcome.startingHealth - p.outcome.health);
        }
        std::cout << "| " << m << " " << mission.name << " | " << tanks[static_cast<size_t>(mission.tank)].name << " | "
                  << winSeconds.size() << "/" << attempts << " | "
                  << (winSeconds.empty() ? "-" : fixed(median(winSeconds))) << " | "
                  << (damage.empty() ? "-" : fixed(median(damage), 0)) << " | " << idleColumn(idle) << " |\n";
    }
    if (options.each) {
        std::cout << "\n| mission | seed | player | end | after (s) | health left |\n|---|---|---|---|---|---|\n";
        for (const Play& p : plays) {
            const Outcome& o = p.outcome;
            const char* end = o.won ? "won" : "lost";
            std::cout << "| " << p.mission << " | " << p.seed << " | " << (p.idle ? "idle" : "autopilot") << " | "
                      << (o.ended ? end : "none") << " | " << (o.ended ? fixed(o.seconds) : "-") << " | "
                      << (o.ended ? fixed(o.health, 0) : "-") << " |\n";
        }
    }
    return 0;
}
