// The lobby's costs: the windowed start to the first drawn frame; browsing to the next tank in the
// garage (old model destroyed, new instance, star rows), with and without the save the display of
// an unlocked tank makes; and that save (the profile's crash-safe write) alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameSetup.h"
#include "lobby/TankPreViewManager.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/storage/DataDirectory.h"
#include "profile/PlayeDataManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path benchDir(const char* what) {
    return fs::temp_directory_path() /
           (std::string("tankbattle-bench-lobby-") + what + "-" + std::to_string(::getpid()));
}

Clock::time_point g_started;
std::vector<Clock::time_point> g_frames;

class FrameStamp : public tb::Component {
public:
    void lateUpdate() override { g_frames.push_back(Clock::now()); }
};

// `tankbattle` with no arguments on the software renderer (SDL's offscreen driver unless a
// display is chosen) at 1280 x 720: the time from the start of the run until the first frame was
// drawn (the second frame's late step begins after it).
void BM_LobbyStartToFirstFrame(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path dir = benchDir("window");
    tb::LaunchOptions options;
    options.frames = 3;
    options.dataDir = dir.string();
    tb::GameHooks hooks = tb::gameHooks();
    hooks.sceneLoaded = [](const tb::LaunchOptions&) {
        tb::Runtime::current().createObject("FrameStamp")->addComponent<FrameStamp>();
    };
    tb::Log::setEcho(false);
    std::vector<double> firstFrameMs;
    for (auto _ : state) {
        fs::remove_all(dir);
        tb::applyDataDirectory(options);
        g_frames.clear();
        g_started = Clock::now();
        if (tb::runGame(options, hooks) != 0) state.SkipWithError("the game could not open its window");
        if (g_frames.size() > 1)
            firstFrameMs.push_back(std::chrono::duration<double, std::milli>(g_frames[1] - g_started).count());
    }
    std::sort(firstFrameMs.begin(), firstFrameMs.end());
    if (!firstFrameMs.empty()) state.counters["first_frame_ms"] = firstFrameMs[firstFrameMs.size() / 2];
    fs::remove_all(dir);
}

// The lobby headless in this process, with every tank bought so each display is a chosen tank.
struct HeadlessLobby {
    fs::path dir = benchDir("garage");
    tb::Runtime runtime;
    tb::TankPreViewManager* garage = nullptr;
    HeadlessLobby() {
        fs::remove_all(dir);
        tb::DataDirectory::set(dir);
        tb::registerAllComponents();
        tb::Log::setEcho(false);
        runtime.loadSceneNow("Scenes/Lobby");
        runtime.frame(1.0f / 60.0f);
        garage = runtime.findComponent<tb::TankPreViewManager>(true);
        tb::PlayerInfo& info = *tb::PlayeDataManager::s_Instance()->getPlayerInfo();
        info.unlockedTankList = std::vector<int32_t>{1, 2, 3};
    }
    ~HeadlessLobby() {
        tb::DataDirectory::reset();
        fs::remove_all(dir);
    }
};

// Next in the garage as the button does it: the new model, the star rows, the lock state and the save.
void BM_GarageNextTankWithSave(benchmark::State& state) {
    HeadlessLobby lobby;
    tb::PointerEventData data;
    for (auto _ : state) {
        lobby.garage->clickNextBtn(data);
        state.PauseTiming();
        lobby.runtime.frame(1.0f / 60.0f); // the old model goes at the frame's end
        state.ResumeTiming();
    }
}

// The same without the save: old model destroyed, the new instance, the three star rows.
void BM_GarageNextTankWithoutSave(benchmark::State& state) {
    HeadlessLobby lobby;
    const tb::TankList& tanks = *lobby.garage->tankList;
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % tanks.Count();
        lobby.garage->spawnTank(tanks[index].tankPrefab());
        state.PauseTiming();
        lobby.runtime.frame(1.0f / 60.0f);
        state.ResumeTiming();
    }
}

// The end-of-frame destruction of the replaced model, which browsing also costs.
void BM_GarageReplacedModelDestruction(benchmark::State& state) {
    HeadlessLobby lobby;
    const tb::TankList& tanks = *lobby.garage->tankList;
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        index = (index + 1) % tanks.Count();
        lobby.garage->spawnTank(tanks[index].tankPrefab());
        state.ResumeTiming();
        lobby.runtime.frame(1.0f / 60.0f);
    }
}

// The save each display of an unlocked tank or mission makes.
void BM_ProfileSaveOnDisplay(benchmark::State& state) {
    HeadlessLobby lobby;
    for (auto _ : state) tb::PlayeDataManager::s_Instance()->SavePlayerInfo();
}

BENCHMARK(BM_LobbyStartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GarageNextTankWithSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarageNextTankWithoutSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarageReplacedModelDestruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileSaveOnDisplay)->Unit(benchmark::kMicrosecond);

} // namespace
