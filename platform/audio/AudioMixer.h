#pragma once
// The audio mixer: four groups, Music, SFX and Driving routed into Master, and the exposed float
// parameters in decibels that the game sets ("MusicVolume" → Music, "SFXVolume" → SFX,
// "DrivingVolume" → Driving). A level of negative infinity, or at or below -80 dB, is silence;
// otherwise the group's gain is 10^(dB/20). Levels are set on the main thread and read by the
// audio thread through atomics; a change is ramped over a few milliseconds by the mixing.
#include <array>
#include <atomic>
#include <string_view>

namespace tb {

enum class AudioGroup { Master, Music, SFX, Driving };

class AudioMixer {
public:
    static constexpr int kGroupCount = 4;
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f; // louder levels act as +20 dB

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The process-wide mixer (exists before and without any audio device).
    static AudioMixer& main();

    // Exposed parameters by name. setFloat returns false (and changes nothing) for an unknown
    // name; getFloat returns false for an unknown name and otherwise the last value set (0 dB at
    // first), negative infinity included.
    bool setFloat(std::string_view name, float dB);
    bool getFloat(std::string_view name, float& dB) const;

    // A group's own level in dB (Master has no exposed parameter; this reaches it too).
    void setGroupLevel(AudioGroup group, float dB);
    float groupLevel(AudioGroup group) const;

    // A temporary cut of a group on top of its level (an advert ducks the music), 0 dB = none.
    // Apart from the level, so the player's setting is untouched and comes back as it was.
    void setGroupDuck(AudioGroup group, float dB);
    float groupDuck(AudioGroup group) const;

    // The gain a source routed to `group` gets: its own level and duck times Master's (Master: its
    // own). Safe from any thread.
    float outputGain(AudioGroup group) const;

    // 0 for -inf, NaN and any level at or below -80 dB; 10^(min(dB, 20)/20) otherwise.
    static float dbToGain(float dB);

    // "Master", "Music", "SFX", "Driving" (exact case). False for any other name.
    static bool groupByName(std::string_view name, AudioGroup& group);
    static const char* groupName(AudioGroup group);

private:
    std::array<float, kGroupCount> levelDb_{};             // main thread
    std::array<float, kGroupCount> duckDb_{};              // main thread
    std::array<std::atomic<float>, kGroupCount> gain_;     // linear, read by the audio thread
    std::array<std::atomic<float>, kGroupCount> duckGain_; // linear, read by the audio thread
};

} // namespace tb
