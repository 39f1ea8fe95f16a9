// Mixing cost: 32 playing sources for one second of 48 kHz stereo, in device-sized blocks.
// Budget: under 20 ms per second of audio (2 % of one core). The "ms_per_audio_second" counter
// is the figure to read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"

namespace tb {
namespace {

AudioClipPtr noiseClip(int rate, int channels, int frames, unsigned seed) {
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (float& v : s) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int(seed >> 9) - (1 << 22)) / float(1 << 22) * 0.03f;
    }
    return AudioClip::fromFloat("noise", rate, channels, std::move(s));
}

void mix(benchmark::State& state, bool rampEveryBlock) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<AudioSource>> sources;
    const AudioClipPtr clips[] = {noiseClip(22050, 1, 22050 * 2, 1), noiseClip(32000, 1, 32000 * 3, 2),
                                  noiseClip(48000, 2, 48000 * 2, 3), noiseClip(44100, 2, 44100, 4)};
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
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int done = 0, b = 0; done < 48000; done += kBlock, ++b) {
            if (rampEveryBlock) // a game changing every source's volume and pitch all the time
                for (int i = 0; i < count; ++i) {
                    sources[size_t(i)]->setVolume(0.5f + 0.4f * float(std::sin(b * 0.1 + i)));
                    sources[size_t(i)]->setPitch(1.0f + 0.1f * float(std::sin(b * 0.07 + i)));
                }
            engine.renderOffline(out.data(), std::min(kBlock, 48000 - done));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_audio_second"] = seconds * 1000.0 / double(state.iterations());
}

void BM_MixOneSecond(benchmark::State& state) { mix(state, false); }
void BM_MixOneSecondChangingEveryBlock(benchmark::State& state) { mix(state, true); }

BENCHMARK(BM_MixOneSecond)->Arg(32)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOneSecondChangingEveryBlock)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tb
