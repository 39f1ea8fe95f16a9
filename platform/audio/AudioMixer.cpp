/*
 * Converts decibels to linear gains when a level or duck is set, so that outputGain(), which the
 * renderer calls for each group in every block, only loads and multiplies. The decibel arrays
 * serve the getters, and the atomic gains beside them serve the audio thread. Exposed names
 * resolve to a group and then go through setGroupLevel().
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

struct Parameter {
    std::string_view name;
    AudioGroup group;
};
constexpr Parameter kParameters[] = {
    {"MusicVolume", AudioGroup::Music},
    {"SFXVolume", AudioGroup::SFX},
    {"DrivingVolume", AudioGroup::Driving},
};

const Parameter* findParameter(std::string_view name) {
    for (const Parameter& p : kParameters)
        if (p.name == name) return &p;
    return nullptr;
}

// Indexed by the AudioGroup value, and groupByName() casts the index back, so the order must match
// the enum.
constexpr const char* kGroupNames[] = {"Master", "Music", "SFX", "Driving"};

} // namespace

AudioMixer::AudioMixer() {
    // Gain 1 matches the zero-initialised decibel arrays: 0 dB is 10^0.
    for (auto& g : gain_) g.store(1.0f, std::memory_order_relaxed);
    for (auto& g : duckGain_) g.store(1.0f, std::memory_order_relaxed);
}

AudioMixer& AudioMixer::main() {
    static AudioMixer* mixer = new AudioMixer(); // never destroyed: the audio thread may outlive statics
    return *mixer;
}

bool AudioMixer::setFloat(std::string_view name, float dB) {
    const Parameter* p = findParameter(name);
    if (!p) return false;
    setGroupLevel(p->group, dB);
    return true;
}

bool AudioMixer::getFloat(std::string_view name, float& dB) const {
    const Parameter* p = findParameter(name);
    if (!p) return false;
    dB = groupLevel(p->group);
    return true;
}

void AudioMixer::setGroupLevel(AudioGroup group, float dB) {
    const int i = int(group);
    levelDb_[i] = dB;
    gain_[i].store(dbToGain(dB), std::memory_order_relaxed);
}

float AudioMixer::groupLevel(AudioGroup group) const { return levelDb_[int(group)]; }

void AudioMixer::setGroupDuck(AudioGroup group, float dB) {
    const int i = int(group);
    duckDb_[i] = dB;
    duckGain_[i].store(dbToGain(dB), std::memory_order_relaxed);
}

float AudioMixer::groupDuck(AudioGroup group) const { return duckDb_[int(group)]; }

float AudioMixer::outputGain(AudioGroup group) const {
    const auto own = [this](AudioGroup g) {
        return gain_[int(g)].load(std::memory_order_relaxed) * duckGain_[int(g)].load(std::memory_order_relaxed);
    };
    const float master = own(AudioGroup::Master);
    if (group == AudioGroup::Master) return master;
    // With Master at -20 dB (0.1) and Music at -6 dB (about 0.501), Music gets about 0.05. Master
    // itself returns earlier, or its gain would be applied twice.
    return master * own(group);
}

float AudioMixer::dbToGain(float dB) {
    if (!(dB > kSilenceDb)) return 0.0f; // also NaN and -inf
    // -20 dB gives 0.1; 40 dB is held to 20 and gives 10.
    return float(std::pow(10.0, std::min(double(dB), double(kMaxDb)) / 20.0));
}

bool AudioMixer::groupByName(std::string_view name, AudioGroup& group) {
    for (int i = 0; i < kGroupCount; ++i)
        if (name == kGroupNames[i]) {
            group = AudioGroup(i);
            return true;
        }
    return false;
}

const char* AudioMixer::groupName(AudioGroup group) { return kGroupNames[int(group)]; }

} // namespace tb
