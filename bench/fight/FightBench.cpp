// Every catalog mission played headless by the autopilot in this process, as
// `tankbattle --headless --mission N --autopilot` plays it, timed only while the round runs: from
// the briefing's start button to the round's end message. Start-up, the briefing and the results
// screen after the round are left out. Counters per mission:
//   game_s          game seconds the fight lasted
//   x_real_wall     game seconds per wall-clock second of the fight
//   x_real_cpu      game seconds per CPU second of this thread (steadier on a shared machine)
//   won             1 when the player's side won
// Run on one core: taskset -c 0 build/bench/fight/bench_fight
// Under callgrind only the fight is collected:
//   valgrind --tool=callgrind --collect-atstart=no build/bench/fight/bench_fight --benchmark_filter=Fight/1$
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TB_FIGHT_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define TB_FIGHT_COLLECT()
#endif

#include "app/GameSetup.h"
#include "battle/GameManager.h"
#include "core/MapList.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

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

struct Fight {
    enum Phase { Before, Running, Ended } phase = Before;
    bool endMessage = false;
    bool won = false;
    double gameStart = 0, wallStart = 0, cpuStart = 0;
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
            TB_FIGHT_COLLECT();
        } else if (g_fight.phase == Fight::Running && g_fight.endMessage) {
            TB_FIGHT_COLLECT();
            g_fight.phase = Fight::Ended;
            g_fight.cpu = cpuNow() - g_fight.cpuStart;
            g_fight.wall = wallNow() - g_fight.wallStart;
            g_fight.game = now - g_fight.gameStart;
            g_fight.won = director && director->roundWinner() != nullptr;
            runtime.requestQuit();
        }
    }
};

void BM_Fight(benchmark::State& state, int mission, double limitSeconds) {
    fs::path dir = fs::temp_directory_path() / ("tankbattle-bench-fight-" + std::to_string(::getpid()));
    tb::LaunchOptions options;
    options.headless = true;
    options.mission = mission;
    options.autopilot = true;
    options.seconds = limitSeconds + 60.0; // the briefing and a lost round's results fit in the margin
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
    int won = 1;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir); // a fresh profile and a cold navigation cache, as on a first run
        tb::applyDataDirectory(options);
        g_fight = {};
        state.ResumeTiming();
        if (tb::runGame(options, hooks) != 0) state.SkipWithError("the game ended with an error");
        if (g_fight.phase != Fight::Ended) state.SkipWithError("the round did not end in time");
        state.SetIterationTime(g_fight.wall);
        game += g_fight.game;
        wall += g_fight.wall;
        cpu += g_fight.cpu;
        won = won && g_fight.won;
    }
    tb::Log::removeSink(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["game_s"] = game / n;
    state.counters["x_real_wall"] = wall > 0 ? game / wall : 0.0;
    state.counters["x_real_cpu"] = cpu > 0 ? game / cpu : 0.0;
    state.counters["won"] = won;
    fs::remove_all(dir);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    tb::Asset<tb::MapList> maps = tb::Asset<tb::MapList>::load("Data/MapList", error);
    if (!maps) {
        std::fprintf(stderr, "bench_fight: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < maps->Count(); ++i) {
        const double limit = (*maps)[i].limitSeconds();
        benchmark::RegisterBenchmark(("Fight/" + std::to_string(i + 1)).c_str(),
                                     [i, limit](benchmark::State& s) { BM_Fight(s, i + 1, limit); })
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
