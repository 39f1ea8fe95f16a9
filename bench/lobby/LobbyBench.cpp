// The lobby's costs: the windowed start to the first drawn frame; browsing to the next tank in the
// garage (old model destroyed, new instance, star rows), with and without the save the display of
// an unlocked tank makes; that save (the profile's crash-safe write) alone; and the frame times of
// browsing with a save per frame on slow flash, with the saves on the writer thread or on the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/GameSetup.h"
#include "lobby/TankPreViewManager.h"
#include "platform/app/GameApp.h"
#include "platform/app/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/storage/AsyncFileWriter.h"
#include "platform/storage/AtomicFile.h"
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

// The save each display of an unlocked tank or mission makes, as the frame pays it: the snapshot
// (the encoded profile) handed to the writer thread, which writes the newest one in the background.
void BM_ProfileSaveOnDisplay(benchmark::State& state) {
    HeadlessLobby lobby;
    for (auto _ : state) tb::PlayeDataManager::s_Instance()->SavePlayerInfo();
    tb::PlayeDataManager::s_Instance()->finishSaves();
}

// Slow flash for the storage layer: each flush of a file (not of its folder) takes that long more,
// and the flushes are counted (one per save written).
struct SlowFlash {
    static inline std::chrono::milliseconds delay{0};
    static inline std::atomic<int> fileFlushes{0};
    static ssize_t write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
    static ssize_t read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
    static int fsync(int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ++fileFlushes;
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
        }
        return ::fsync(fd);
    }
    explicit SlowFlash(std::chrono::milliseconds d) {
        delay = d;
        fileFlushes = 0;
        tb::AtomicFile::setIo({&SlowFlash::write, &SlowFlash::read, &SlowFlash::fsync});
    }
    ~SlowFlash() { tb::AtomicFile::resetIo(); }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

// Browsing the garage at 60 frames a second, the next tank in every frame, so every frame saves the
// profile (the worst a player's thumb can do). Each frame's work (the click and the frame, not the
// wait for the next tick) is timed. Arguments: the extra flush time per save in milliseconds, and
// 1 for the saves on the writer thread, 0 for the saves on the frame's own thread (as before).
void BM_GarageBrowseFramesWithSlowFlush(benchmark::State& state) {
    const auto flush = std::chrono::milliseconds(state.range(0));
    const bool threaded = state.range(1) != 0;
    constexpr int kFrames = 240;
    using Threading = tb::AsyncFileWriter::Threading;
    tb::AsyncFileWriter::setDefaultThreading(threaded ? Threading::background : Threading::callerThread);
    std::vector<double> frameMs;
    int flushes = 0;
    for (auto _ : state) {
        frameMs.clear();
        SlowFlash slow(flush); // outlives the lobby, whose end waits for the last save
        HeadlessLobby lobby;
        lobby.runtime.frame(1.0f / 60.0f);
        tb::PointerEventData data;
        const auto tick = std::chrono::microseconds(16667);
        auto next = Clock::now() + tick;
        slow.fileFlushes = 0;
        for (int i = 0; i < kFrames; ++i) {
            std::this_thread::sleep_until(next);
            next += tick;
            const auto start = Clock::now();
            lobby.garage->clickNextBtn(data);
            lobby.runtime.frame(1.0f / 60.0f);
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        tb::PlayeDataManager::s_Instance()->finishSaves();
        flushes = slow.fileFlushes;
    }
    tb::AsyncFileWriter::setDefaultThreading(Threading::background);
    state.counters["p50_ms"] = percentile(frameMs, 0.50);
    state.counters["p99_ms"] = percentile(frameMs, 0.99);
    state.counters["max_ms"] = percentile(frameMs, 1.0);
    state.counters["saves"] = kFrames;
    state.counters["writes"] = flushes;
}

BENCHMARK(BM_LobbyStartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GarageNextTankWithSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarageNextTankWithoutSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarageReplacedModelDestruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileSaveOnDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GarageBrowseFramesWithSlowFlush)
    ->ArgNames({"flush_ms", "threaded"})
    ->Args({0, 0})
    ->Args({20, 0})
    ->Args({0, 1})
    ->Args({20, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
