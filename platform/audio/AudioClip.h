#pragma once
// A sound clip: PCM samples, mono or stereo, at any sample rate (the mixer resamples on play).
// Samples are kept as interleaved floats in -1..1 whether they came in as floats or 16-bit
// integers. Clips are immutable once made and shared between sources through AudioClipPtr.
// A clip loaded from a file keeps the file's 16-bit samples until they are first asked for
// (samples(), from any thread, once): a scene's clips load without decoding all of them, a clip
// that never plays (every clip of a headless run) never takes the float copy's memory, and no play
// waits on storage.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tb {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// What AudioClip::load throws: the message names the file and what is wrong with it.
class AudioClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    // Interleaved samples (frames × channels). channels is 1 or 2, sampleRate > 0; otherwise
    // these throw AudioClipError.
    static AudioClipPtr fromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static AudioClipPtr fromInt16(std::string name, int sampleRate, int channels, std::span<const int16_t> samples);

    // Reads a 16-bit PCM WAV file (RIFF/WAVE, mono or stereo, any rate). The clip's name is the
    // path. Throws AudioClipError, e.g. "cannot open audio file 'x.wav'" or
    // "audio file 'x.wav': only 16-bit PCM is supported (found 24-bit)".
    static AudioClipPtr load(const std::filesystem::path& path);

    // Writes the clip as a 16-bit PCM WAV file (samples × 32768, rounded and clamped, so
    // a loaded clip saves back bit for bit). Throws
    // AudioClipError when the file cannot be written.
    void saveWav(const std::filesystem::path& path) const;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double seconds() const { return double(frames_) / sampleRate_; }
    // Interleaved, frames() × channels() values.
    const std::vector<float>& samples() const {
        if (lazy_) std::call_once(decodeOnce_, [this] { decode(); });
        return samples_;
    }
    float sample(int64_t frame, int channel) const { return samples()[size_t(frame * channels_ + channel)]; }
    // Whether the float samples exist yet (a loaded clip makes them on first use).
    bool decoded() const { return !lazy_ || samplesReady_.load(std::memory_order_acquire); }

    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // 16-bit little-endian interleaved samples, decoded on first use.
    AudioClip(std::string name, int sampleRate, int channels, std::string encoded);

private:
    void decode() const;

    std::string name_;
    int sampleRate_;
    int channels_;
    int64_t frames_;
    bool lazy_ = false; // made from encoded samples: samples_ is filled once, under decodeOnce_
    mutable std::vector<float> samples_;
    mutable std::string encoded_; // the file's samples until decoded; touched only under decodeOnce_
    mutable std::once_flag decodeOnce_;
    mutable std::atomic<bool> samplesReady_{false};
};

} // namespace tb
