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

constexpr const char* kGroupNames[] = {"Master", "Music", "SFX", "Driving"};

} // namespace

AudioMixer::AudioMixer() {
    for (auto& g : gain_) g.store(1.0f, std::memory_order_relaxed);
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

float AudioMixer::outputGain(AudioGroup group) const {
    const float master = gain_[int(AudioGroup::Master)].load(std::memory_order_relaxed);
    if (group == AudioGroup::Master) return master;
    return master * gain_[int(group)].load(std::memory_order_relaxed);
}

float AudioMixer::dbToGain(float dB) {
    if (!(dB > kSilenceDb)) return 0.0f; // also NaN and -inf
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
