#include "platform/audio/MasterLimiter.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

// Below this the knee asks for no reduction.
const float kKneeStart = std::pow(10.0f, (MasterLimiter::kThresholdDb - MasterLimiter::kKneeDb * 0.5f) / 20.0f);
// An envelope this close to 1 with nothing to reduce is at rest (a step of 0.01 dB).
constexpr float kRestEpsilon = 1e-3f;

} // namespace

MasterLimiter::MasterLimiter(int sampleRate) {
    const float rate = float(std::max(sampleRate, 1));
    release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * rate));
    releasePerFrame_ = 1.0f - release_;
}

float MasterLimiter::targetGain(float peak) {
    if (!(peak > kKneeStart)) return 1.0f;
    const float level = 20.0f * std::log10(peak);
    const float over = level - (kThresholdDb - kKneeDb * 0.5f);
    // A limiter's curve (no gain above the threshold) with its corner rounded over the knee.
    const float reductionDb = over < kKneeDb ? -over * over / (2.0f * kKneeDb) : kThresholdDb - level;
    return std::pow(10.0f, reductionDb / 20.0f);
}

float MasterLimiter::soften(float sample) {
    const float size = std::fabs(sample);
    if (size <= kSafetyStart) return sample;
    constexpr float room = 1.0f - kSafetyStart;
    // Same slope as the identity where it starts, flattening towards full scale.
    const float bent = kSafetyStart + room * std::tanh((size - kSafetyStart) / room);
    return std::copysign(std::min(bent, 0.99999f), sample);
}

void MasterLimiter::process(float* out, int frames) {
    float gain = gain_;
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const float target = targetGain(peak);
        if (gain == 1.0f && target == 1.0f) {
            // At rest: the quiet mix passes untouched, up to the safety stage.
            if (peak > kSafetyStart) {
                l = soften(l);
                r = soften(r);
            }
            continue;
        }
        gain = target < gain ? target : gain + (target - gain) * release_;
        if (target == 1.0f && gain > 1.0f - kRestEpsilon) gain = 1.0f;
        l = soften(l * gain);
        r = soften(r * gain);
    }
    gain_ = gain;
}

void MasterLimiter::advance(int frames) {
    if (gain_ == 1.0f || frames <= 0) return;
    gain_ = 1.0f - (1.0f - gain_) * std::pow(releasePerFrame_, float(frames));
    if (gain_ > 1.0f - kRestEpsilon) gain_ = 1.0f;
}

} // namespace tb
