// Mixing cost: 32 playing sources for one second of 48 kHz stereo, in device-sized blocks.
// Budget: under 20 ms per second of audio (2 % of one core). The "ms_per_audio_second" counter
// is the figure to read; "full_scale_samples" counts output samples at or above 0.999 (a clipped
// mix), which the master limiter keeps at 0 however loud the sources. BM_MasterLimiter is the
// limiter's own cost on a mix that keeps it working all the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/MasterLimiter.h"

namespace tb {
namespace {

AudioClipPtr noiseClip(int rate, int channels, int frames, unsigned seed, float amplitude = 0.03f) {
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (float& v : s) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 9) - (1 << 22)) / float(1 << 22) * amplitude;
    }
    return AudioClip::fromFloat("noise", rate, channels, std::move(s));
}

long fullScale(const std::vector<float>& out) {
    long n = 0;
    for (float v : out) n += std::fabs(v) >= 0.999f;
    return n;
}

// `amplitude` of each source's noise: 0.03 is a busy but normal battle, 0.3 a pile-up of blasts.
void mix(benchmark::State& state, bool rampEveryBlock, float amplitude = 0.03f) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<AudioSource>> sources;
    const AudioClipPtr clips[] = {
        noiseClip(22050, 1, 22050 * 2, 1, amplitude), noiseClip(32000, 1, 32000 * 3, 2, amplitude),
        noiseClip(48000, 2, 48000 * 2, 3, amplitude), noiseClip(44100, 2, 44100, 4, amplitude)};
    const char* groups[] = {"Music", "SFX", "Driving", "Master"};
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<AudioSource>(engine);
        s->setClip(clips[i % 4]);
        s->setLoop(true);
        s->setPitch(0.8f + 0.05f * float(i % 9));
        s->setOutput(groups[i % 4]);
        s->play();
        sources.push_back(std::move(s));
    }
    constexpr int kBlock = 512;
    std::vector<float> out(kBlock * 2);
    double seconds = 0.0;
    long clipped = 0;
    for (auto _ : state) {
        for (int done = 0, b = 0; done < 48000; done += kBlock, ++b) {
            const auto start = std::chrono::steady_clock::now();
            if (rampEveryBlock) // a game changing every source's volume and pitch all the time
                for (int i = 0; i < count; ++i) {
                    sources[size_t(i)]->setVolume(0.5f + 0.4f * float(std::sin(b * 0.1 + i)));
                    sources[size_t(i)]->setPitch(1.0f + 0.1f * float(std::sin(b * 0.07 + i)));
                }
            engine.renderOffline(out.data(), std::min(kBlock, 48000 - done));
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            clipped += fullScale(out); // outside the measured time
        }
    }
    state.counters["ms_per_audio_second"] = seconds * 1000.0 / double(state.iterations());
    state.counters["full_scale_samples"] = double(clipped) / double(state.iterations());
}

void BM_MixOneSecond(benchmark::State& state) { mix(state, false); }
void BM_MixOneSecondChangingEveryBlock(benchmark::State& state) { mix(state, true); }
void BM_MixOneSecondLoud(benchmark::State& state) { mix(state, false, 0.3f); }

// One second of a stereo mix peaking at 4x full scale, through the limiter alone.
void BM_MasterLimiter(benchmark::State& state) {
    std::vector<float> loud(48000 * 2);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = 4.0f * float(std::sin(double(i) * 0.013) * std::sin(double(i) * 0.0007));
    std::vector<float> block(loud.size());
    MasterLimiter limiter(48000);
    double seconds = 0.0;
    long clipped = 0;
    for (auto _ : state) {
        block = loud;
        const auto start = std::chrono::steady_clock::now();
        limiter.process(block.data(), 48000);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        clipped += fullScale(block); // outside the measured time
    }
    state.counters["ms_per_audio_second"] = seconds * 1000.0 / double(state.iterations());
    state.counters["full_scale_samples"] = double(clipped) / double(state.iterations());
}

BENCHMARK(BM_MixOneSecond)->Arg(32)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecondChangingEveryBlock)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecondLoud)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasterLimiter)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tb
