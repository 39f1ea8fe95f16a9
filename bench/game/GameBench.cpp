// Mission 1 played headless by the autopilot, as `tankbattle --headless --mission 1 --autopilot`
// runs it: simulated game seconds per wall-clock second, start-up (services, scene load, navigation
// bake) included. The first seconds are the fight; a longer run adds the quiet time after the win.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace {

namespace fs = std::filesystem;

void playMission(benchmark::State& state, bool freshDataDirectory) {
    const double seconds = static_cast<double>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("tankbattle-bench-game-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    tb::LaunchOptions options;
    options.headless = true;
    options.mission = 1;
    options.autopilot = true;
    options.seconds = seconds;
    options.dataDir = dir.string();
    tb::GameHooks hooks = tb::gameHooks();
    tb::Log::setEcho(false);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh profile every time; the baked navigation mesh is kept unless asked otherwise.
        if (freshDataDirectory) fs::remove_all(dir);
        else fs::remove_all(dir / "Data");
        state.ResumeTiming();
        tb::applyDataDirectory(options);
        int status = tb::runGame(options, hooks);
        if (status != 0) state.SkipWithError("the game ended with an error");
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}

using Clock = std::chrono::steady_clock;

// Wall-clock stamps of the start of every frame's late step, for frame times.
struct FrameClock {
    Clock::time_point started;
    std::vector<Clock::time_point> frames;
};
FrameClock g_clock;

class FrameStamp : public tb::Component {
public:
    void lateUpdate() override { g_clock.frames.push_back(Clock::now()); }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// Windowed on the software renderer (SDL's offscreen driver unless a display is chosen) at
// 1280 x 720, at a quality level: frame times and the time until the first frame was drawn.
void BM_WindowedMission1(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path dir = fs::temp_directory_path() / ("tankbattle-bench-window-" + std::to_string(::getpid()));
    tb::LaunchOptions options;
    options.mission = 1;
    options.autopilot = true;
    options.frames = 400;
    options.dataDir = dir.string();
    tb::GameHooks hooks = tb::gameHooks();
    auto autopilot = hooks.sceneLoaded;
    hooks.sceneLoaded = [autopilot](const tb::LaunchOptions& o) {
        if (autopilot) autopilot(o);
        tb::Runtime::current().createObject("FrameStamp")->addComponent<FrameStamp>();
    };
    tb::Log::setEcho(false);
    std::vector<double> frameMs, firstFrameMs;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "prefs.json") << "{\"ints\": {\"QualityLevel\": " << quality << "}, \"floats\": {}}\n";
        tb::applyDataDirectory(options);
        g_clock = {};
        g_clock.started = Clock::now();
        if (tb::runGame(options, hooks) != 0) state.SkipWithError("the game could not open its window");
        const auto& f = g_clock.frames;
        if (f.size() > 1)
            firstFrameMs.push_back(std::chrono::duration<double, std::milli>(f[1] - g_clock.started).count());
        // The first frames load and warm up; the rest is the briefing and the fight.
        for (size_t i = 11; i < f.size(); ++i)
            frameMs.push_back(std::chrono::duration<double, std::milli>(f[i] - f[i - 1]).count());
    }
    state.counters["frame_p50_ms"] = percentile(frameMs, 0.5);
    state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
    state.counters["first_frame_ms"] = percentile(firstFrameMs, 0.5);
    fs::remove_all(dir);
}

void BM_Mission1Autopilot(benchmark::State& state) { playMission(state, false); }
void BM_Mission1AutopilotColdNavCache(benchmark::State& state) { playMission(state, true); }

BENCHMARK(BM_Mission1Autopilot)->Arg(10)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mission1AutopilotColdNavCache)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowedMission1)->Arg(1)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
