// Save-file speed: encoding and decoding a profile with 50 won missions (aim: each under 20 us), the
// NRBF reader alone (into a fresh and into a reused document), and the crash-safe write to disk
// (temporary file, fsync, rename, folder fsync) reported apart, since it is dominated by the disk.
//   bench_storage [--benchmark_filter=...]   TB_BENCH_DIR: folder for the disk benchmark (default:
//   the current directory, so that it measures a real disk rather than a tmpfs /tmp)
#include <benchmark/benchmark.h>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/NrbfReader.h"
#include "profile/PlayerInfoCodec.h"
#include "profile/ProfileSaveFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kLibrary = "bench, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

tb::PlayerInfo wonMissions(int missions) {
    tb::PlayerInfo p;
    p.init();
    p.coin = 123456;
    p.tankIndex = 3;
    p.currentMissionIndex = missions;
    *p.unlockedTankList = {1, 2, 3, 4};
    for (int k = 0; k < missions; ++k) {
        (*p.mapMedalCountMap)[k] = tb::MedalMap{{0, true}, {1, k % 2 == 0}, {2, k % 3 == 0}};
        p.unlockedMapList->push_back(k + 1);
    }
    return p;
}

void BM_Encode50(benchmark::State& state) {
    tb::PlayerInfo p = wonMissions(50);
    const tb::PlayerInfoLayout layout = tb::PlayerInfoCodec::canonicalLayout(p, kLibrary);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        tb::PlayerInfoCodec::encode(p, &layout, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_Encode50);

void BM_Decode50(benchmark::State& state) {
    std::vector<uint8_t> bytes = tb::PlayerInfoCodec::encodeCanonical(wonMissions(50), kLibrary);
    for (auto _ : state) {
        tb::PlayerInfo p = tb::PlayerInfoCodec::decode(bytes);
        benchmark::DoNotOptimize(p.coin);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Decode50);

void BM_NrbfRead50(benchmark::State& state) {
    std::vector<uint8_t> bytes = tb::PlayerInfoCodec::encodeCanonical(wonMissions(50), kLibrary);
    for (auto _ : state) {
        tb::NrbfDocument doc = tb::NrbfReader::read(bytes);
        benchmark::DoNotOptimize(doc.objects().size());
    }
}
BENCHMARK(BM_NrbfRead50);

// The reader into one document reused across reads (what PlayerInfoCodec::decode does for profiles).
void BM_NrbfReadReused50(benchmark::State& state) {
    std::vector<uint8_t> bytes = tb::PlayerInfoCodec::encodeCanonical(wonMissions(50), kLibrary);
    tb::NrbfDocument doc;
    for (auto _ : state) {
        tb::NrbfReader::read(bytes, doc);
        benchmark::DoNotOptimize(doc.objects().size());
    }
}
BENCHMARK(BM_NrbfReadReused50);

void BM_EncodeDecodeByMissions(benchmark::State& state) {
    tb::PlayerInfo p = wonMissions(static_cast<int>(state.range(0)));
    const tb::PlayerInfoLayout layout = tb::PlayerInfoCodec::canonicalLayout(p, kLibrary);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        tb::PlayerInfoCodec::encode(p, &layout, out);
        tb::PlayerInfo q = tb::PlayerInfoCodec::decode(out);
        benchmark::DoNotOptimize(q.coin);
    }
}
BENCHMARK(BM_EncodeDecodeByMissions)->Arg(0)->Arg(10)->Arg(50)->Arg(200);

std::filesystem::path benchDir() {
    const char* dir = std::getenv("TB_BENCH_DIR");
    std::filesystem::path base = dir && *dir ? dir : std::filesystem::current_path();
    return base / ("bench-storage-" + std::to_string(::getpid()));
}

// The whole save of PlayeDataManager: encode, then write crash-safe (fsync, rename, folder fsync).
void BM_SaveToDisk50(benchmark::State& state) {
    auto dir = benchDir();
    tb::ProfileSaveFile file(dir);
    std::filesystem::create_directories(file.folderPath());
    tb::PlayerInfo p = wonMissions(50);
    for (auto _ : state) {
        ++p.coin;
        file.save(p);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveToDisk50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The flush alone: the same bytes through AtomicFile.
void BM_AtomicWrite21KB(benchmark::State& state) {
    auto dir = benchDir();
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> bytes = tb::PlayerInfoCodec::encodeCanonical(wonMissions(50), kLibrary);
    for (auto _ : state) tb::AtomicFile::write(dir / "data.bin", bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AtomicWrite21KB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
