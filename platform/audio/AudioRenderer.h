#pragma once
// The audio thread's side of the engine: the state of every source slot and its voices, and the
// mixing itself. It takes commands from a lock-free ring (filled by the main thread), mixes
// 48 kHz stereo float frames, reports the end of each source's own clip through one atomic per
// slot, and hands clips it no longer needs back through a second ring so that the main thread,
// not the audio thread, frees them. Internal to AudioEngine; only one thread at a time may call
// render() and applyCommands().
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/MasterLimiter.h"
#include "platform/audio/SpscRing.h"

namespace tb {

class AudioRenderer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kVoicesPerSource = 16; // the own clip, one-shots and fading tails (bits of Source::used)
    static constexpr int kRampFrames = 240;     // 5 ms: volume, pitch and stop ramps
    static constexpr int kStartRampFrames = 48; // 1 ms: the onset of every play and one-shot

    AudioRenderer(const AudioMixer& mixer, int maxSources);

    // Main thread (the single producer).
    SpscRing<AudioCommand>& commands() { return commands_; }
    // Main thread (the single consumer): clips the audio side has let go of.
    SpscRing<AudioClipPtr>& released() { return released_; }
    // The playId of the slot's last own clip that ended by itself (any thread).
    uint32_t endedPlayId(int slot) const { return ended_[size_t(slot)].load(std::memory_order_acquire); }
    // Output frames mixed so far (any thread).
    int64_t framesRendered() const { return frames_.load(std::memory_order_acquire); }
    int maxSources() const { return int(sources_.size()); }

    // Audio side. Applies pending commands, then mixes `frames` interleaved stereo frames into
    // out (overwriting it, through the master limiter, so never at full scale). out == nullptr
    // advances every voice by that many frames without producing samples.
    void render(float* out, int frames);
    void applyCommands();

    // Voices sounding or waiting to start (audio side; for tests and diagnostics).
    int activeVoices() const;

private:
    enum class Role : uint8_t { Free, Own, OneShot, Tail };

    struct Voice {
        AudioClipPtr clip;
        Role role = Role::Free;
        bool started = false; // gain and step have been set (at the first mixed frame)
        uint32_t playId = 0;
        double pos = 0.0;  // in clip frames
        double rate = 1.0; // clip rate / output rate
        float scale = 1.0f;
        int64_t delay = 0; // output frames before the first one
        float gain = 0.0f, gainTarget = 0.0f, gainStep = 0.0f;
        int gainLeft = 0;
        double step = 0.0, stepTarget = 0.0, stepInc = 0.0;
        int stepLeft = 0;
    };

    static_assert(kVoicesPerSource <= 16, "Source::used holds one bit per voice");

    struct Source {
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        AudioGroup group = AudioGroup::Master;
        bool listed = false; // in active_
        uint16_t used = 0;   // one bit per voice that is not free: the mix visits only those
        Voice voices[kVoicesPerSource];
    };

    void apply(AudioCommand& c);
    Voice* allocateVoice(Source& s);
    void fadeOut(Source& s);    // every voice
    void fadeOutOwn(Source& s); // the own clip's voice
    void freeVoice(Source& s, Voice& v);
    void list(int slot);
    // Starts ramps towards a new gain or step.
    void retarget(Voice& v, float gain, double step);
    // Mixes (or with out == nullptr advances) one voice over frames begin..frames; false when
    // it has ended.
    bool mixVoice(Voice& v, bool loop, float* out, int begin, int frames);
    template <int C>
    bool mixSamples(Voice& v, bool loop, float* out, int begin, int frames);

    const AudioMixer& mixer_;
    SpscRing<AudioCommand> commands_;
    SpscRing<AudioClipPtr> released_;
    std::unique_ptr<std::atomic<uint32_t>[]> ended_;
    std::vector<Source> sources_;
    std::vector<int> active_;
    std::atomic<int64_t> frames_{0};
    MasterLimiter limiter_{kSampleRate};
};

} // namespace tb
