#pragma once
// Small helpers for the audio tests: clips made in code and offline mixing into a buffer.
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"

namespace tb::audiotest {

inline AudioClipPtr constantClip(float value, int frames, int rate = 48000, int channels = 1) {
    return AudioClip::fromFloat("constant", rate, channels, std::vector<float>(size_t(frames * channels), value));
}

inline AudioClipPtr sineClip(double hz, int frames, int rate = 48000, float amplitude = 0.5f) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * hz * i / rate));
    return AudioClip::fromFloat("sine", rate, 1, std::move(s));
}

// Interleaved stereo output of `frames` frames, rendered in blocks of `block` frames.
inline std::vector<float> render(AudioEngine& engine, int frames, int block = 512) {
    std::vector<float> out(size_t(frames) * 2);
    for (int done = 0; done < frames;) {
        const int n = std::min(block, frames - done);
        engine.renderOffline(out.data() + size_t(done) * 2, n);
        done += n;
    }
    return out;
}

inline float left(const std::vector<float>& out, int frame) { return out[size_t(frame) * 2]; }
inline float right(const std::vector<float>& out, int frame) { return out[size_t(frame) * 2 + 1]; }

inline float peak(const std::vector<float>& out, int from = 0, int to = -1) {
    if (to < 0) to = int(out.size() / 2);
    float p = 0.0f;
    for (size_t i = size_t(from) * 2; i < size_t(to) * 2; ++i) p = std::max(p, std::abs(out[i]));
    return p;
}

} // namespace tb::audiotest
