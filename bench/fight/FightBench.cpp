// Every catalog mission played headless by the autopilot in this process, as
// `tankbattle --headless --mission N --autopilot` plays it, timed only while the round runs: from
// the briefing's start button to the round's end message. Start-up, the briefing and the results
// screen after the round are left out. Each mission is played in the tank a player who wins every
// medal drives there (the campaign's coin curve, as the balance bench plays it), seed 1.
// Counters per mission:
//   game_s          game seconds the fight lasted
//   x_real_wall     game seconds per wall-clock second of the fight
//   x_real_cpu      game seconds per CPU second of this thread (steadier on a shared machine)
//   won             share of the fights the player's side won
//   ended           share of the fights that ended within the run's limit; an unfinished fight is
//                   timed up to the limit (its teardown included) and still counted
// Run on one core: taskset -c 0 build/bench/fight/bench_fight
// Under callgrind only the fight is collected:
//   valgrind --tool=callgrind --collect-atstart=no build/bench/fight/bench_fight --benchmark_filter=Fight/1/
// Under perf too, when TB_PERF_CTL names perf's control fifo (time rather than instructions):
//   mkfifo /tmp/ctl; TB_PERF_CTL=/tmp/ctl perf record --delay=-1 --control fifo:/tmp/ctl build/bench/fight/bench_fight
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TB_FIGHT_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define TB_FIGHT_COLLECT()
#endif

#include "app/GameSetup.h"
#include "app/ProfileCommand.h"
#include "battle/GameManager.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "tests/support/CampaignTanks.h"

namespace {

namespace fs = std::filesystem;

double wallNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Tells a perf started with `--delay=-1 --control fifo:PATH` to sample from now on, or to stop.
void perfSampling(bool on) {
    static FILE* control = [] {
        const char* path = std::getenv("TB_PERF_CTL");
        return path ? std::fopen(path, "w") : nullptr;
    }();
    if (!control) return;
    std::fputs(on ? "enable\n" : "disable\n", control);
    std::fflush(control);
}

struct Fight {
    enum Phase { Before, Running, Ended } phase = Before;
    bool endMessage = false;
    bool won = false;
    double gameStart = 0, wallStart = 0, cpuStart = 0;
    double gameLast = 0; // the game clock at the fight's latest frame, for a fight cut off by the limit
    double game = 0, wall = 0, cpu = 0;
};
Fight g_fight;

// Stamps the fight's start and end at the late step of the frames they happen in, so each frame of
// the fight is counted whole. Quits once the round is over.
class FightClock : public tb::Component {
public:
    void lateUpdate() override {
        tb::GameManager* director = tb::GameManager::instance.get();
        tb::Runtime& runtime = tb::Runtime::current();
        const double now = runtime.time().unscaledTime;
        if (g_fight.phase == Fight::Before && director && director->roundRunning()) {
            g_fight.phase = Fight::Running;
            g_fight.gameStart = now;
            g_fight.wallStart = wallNow();
            g_fight.cpuStart = cpuNow();
            g_fight.gameLast = now;
            TB_FIGHT_COLLECT();
            perfSampling(true);
        } else if (g_fight.phase == Fight::Running && !g_fight.endMessage) {
            g_fight.gameLast = now;
        } else if (g_fight.phase == Fight::Running && g_fight.endMessage) {
            TB_FIGHT_COLLECT();
            perfSampling(false);
            g_fight.phase = Fight::Ended;
            g_fight.cpu = cpuNow() - g_fight.cpuStart;
            g_fight.wall = wallNow() - g_fight.wallStart;
            g_fight.game = now - g_fight.gameStart;
            g_fight.won = director && director->roundWinner() != nullptr;
            runtime.requestQuit();
        }
    }
};

// Game seconds a run may take: the briefing, then room for a slow fight several times the
// mission's time limit (a limit only decides a medal; the round goes on after it).
double runSeconds(double limitSeconds) { return std::max(limitSeconds, 150.0) * 3.0 + 60.0; }

// A profile that owns and drives catalog tank `tank`, written where the game reads its save.
bool writeProfile(const fs::path& dir, int tank) {
    fs::create_directories(dir);
    const fs::path json = dir / "profile.json";
    std::ofstream(json) << tb::campaign::profileDriving(tank);
    std::ostringstream out, err;
    if (tb::runProfileCommand({"import", json.string(), (dir / "Data" / "data.bin").string()}, out, err) != 0) {
        std::fprintf(stderr, "bench_fight: %s", err.str().c_str());
        return false;
    }
    fs::remove(json);
    return true;
}

void BM_Fight(benchmark::State& state, int mission, double limitSeconds, int tank) {
    fs::path dir = fs::temp_directory_path() / ("tankbattle-bench-fight-" + std::to_string(::getpid()));
    tb::LaunchOptions options;
    options.headless = true;
    options.mission = mission;
    options.autopilot = true;
    options.seed = 1;
    options.seconds = runSeconds(limitSeconds);
    options.dataDir = dir.string();
    tb::GameHooks hooks = tb::gameHooks();
    auto autopilot = hooks.sceneLoaded;
    hooks.sceneLoaded = [autopilot](const tb::LaunchOptions& o) {
        if (autopilot) autopilot(o);
        tb::Runtime::current().createObject("FightClock")->addComponent<FightClock>();
    };
    tb::Log::setEcho(false);
    int sink = tb::Log::addSink([](tb::LogLevel, std::string_view line) {
        if (g_fight.phase == Fight::Running && line.starts_with("msg:")) g_fight.endMessage = true;
    });
    double game = 0, wall = 0, cpu = 0;
    int fights = 0, won = 0, ended = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir); // a fresh profile and a cold navigation cache, as on a first run
        const bool ready = writeProfile(dir, tank);
        tb::applyDataDirectory(options);
        g_fight = {};
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("cannot write the profile");
            break;
        }
        if (tb::runGame(options, hooks) != 0) {
            state.SkipWithError("the game ended with an error");
            break;
        }
        if (g_fight.phase == Fight::Before) {
            state.SkipWithError("the round never started");
            break;
        }
        if (g_fight.phase == Fight::Running) { // cut off by the run's limit
            g_fight.cpu = cpuNow() - g_fight.cpuStart;
            g_fight.wall = wallNow() - g_fight.wallStart;
            g_fight.game = g_fight.gameLast - g_fight.gameStart;
        } else {
            ++ended;
        }
        state.SetIterationTime(g_fight.wall);
        ++fights;
        game += g_fight.game;
        wall += g_fight.wall;
        cpu += g_fight.cpu;
        won += g_fight.won ? 1 : 0;
    }
    tb::Log::removeSink(sink);
    fs::remove_all(dir);
    if (fights == 0) return;
    const double n = fights;
    state.counters["game_s"] = game / n;
    state.counters["x_real_wall"] = wall > 0 ? game / wall : 0.0;
    state.counters["x_real_cpu"] = cpu > 0 ? game / cpu : 0.0;
    state.counters["won"] = won / n;
    state.counters["ended"] = ended / n;
}

nlohmann::json catalogEntries(const char* name) {
    std::ifstream in(tb::assetRoot() / "Data" / name);
    nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    return list.is_object() && list.contains("m_Details") ? list["m_Details"] : nlohmann::json::array();
}

} // namespace

int main(int argc, char** argv) {
    const nlohmann::json missions = catalogEntries("MapList.json");
    const std::vector<int> tanks = tb::campaign::tanksDriven(missions, catalogEntries("TankList.json"));
    if (missions.empty() || tanks.size() != missions.size()) {
        std::fprintf(stderr, "bench_fight: no missions or tanks in %s\n", (tb::assetRoot() / "Data").c_str());
        return 1;
    }
    for (size_t i = 0; i < missions.size(); ++i) {
        const int mission = static_cast<int>(i) + 1, tank = tanks[i];
        const double limit = missions[i].value("m_LimitSeconds", 0);
        benchmark::RegisterBenchmark(("Fight/" + std::to_string(mission)).c_str(),
                                     [mission, limit, tank](benchmark::State& s) { BM_Fight(s, mission, limit, tank); })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
