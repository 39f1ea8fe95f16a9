#pragma once
// The audio engine: mixes every AudioSource through an AudioMixer into 48 kHz stereo float.
//
// With a device (openDevice()), an SDL2 audio device pulls the mix from its own thread. Without
// one (headless: the state after construction, or after a failed open) nothing plays unless the
// caller pulls the mix with renderOffline(), which mixes on the calling thread exactly what the
// device callback would get. Either way the game's calls stay on the main thread: sources send
// their changes through a lock-free single-producer single-consumer ring, which the mixing
// drains at the start of each block, and the mixing reports back through atomics.
//
// Audio time runs with the mixed frames: a delayed play counts from the start of the block in
// which the mixing receives it, to the sample.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioCommand.h"
#include "platform/audio/AudioMixer.h"

namespace tb {

class AudioRenderer;

class AudioEngine {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // A headless engine (no device) that mixes through `mixer` and serves up to maxSources live
    // AudioSources at once.
    explicit AudioEngine(AudioMixer& mixer = AudioMixer::main(), int maxSources = 256);
    ~AudioEngine(); // closes the device; every AudioSource of this engine must be gone by then
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The process-wide engine (headless until openDevice), on AudioMixer::main().
    static AudioEngine& main();

    // Opens the default SDL2 audio output (48 kHz stereo float; SDL converts for the hardware)
    // and starts it. On failure logs one Log::error line and returns false; the engine then goes
    // on without a device and the game without sound. True at once when already open.
    // closeDevice() closes the device and shuts SDL's audio down, after a failed open too.
    bool openDevice();
    void closeDevice();
    bool hasDevice() const { return device_ != 0; }

    // Holds every voice where it is (the device stops pulling the mix; headless, advance() stops
    // moving audio time) until resumed: the game's sound pauses while the window is away.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Mixes `frames` interleaved stereo frames into out on the calling thread (the main thread
    // for a headless engine; with a device open it holds the device's lock while it mixes, and
    // takes those frames from the device's stream). out == nullptr only advances time: voices
    // move on and end without samples being made (for headless runs that want clips to end).
    void renderOffline(float* out, int frames);

    // For a headless engine driven by the game loop: renderOffline(nullptr, …) for `seconds`,
    // carrying the fraction of a frame over to the next call, so that clips end and delayed plays
    // start in step with the game's clock. Does nothing while a device is open.
    void advance(double seconds);

    // Seconds of audio mixed so far.
    double time() const;

    // Main thread, once a frame (optional): frees clips that the mixing has finished with.
    // Every source call does this too.
    void update();

    AudioMixer& mixer() const { return mixer_; }
    // Voices sounding or waiting (for tests; exact when nothing is mixing concurrently).
    int activeVoices() const;

private:
    friend class AudioSource;

    int acquireSlot(); // -1 when all are taken (one Log::error)
    void releaseSlot(int slot);
    void send(AudioCommand&& command);
    uint32_t endedPlayId(int slot) const;
    uint32_t nextPlayId() { return ++playIds_; }

    static void deviceCallback(void* engine, uint8_t* stream, int bytes);

    AudioMixer& mixer_;
    std::unique_ptr<AudioRenderer> renderer_;
    std::vector<int> freeSlots_;
    uint32_t device_ = 0;
    bool subsystemUp_ = false; // SDL's audio subsystem, kept from the first open to closeDevice()
    double advanceCarry_ = 0.0; // frames owed by advance()
    uint32_t playIds_ = 0;
    bool slotsExhaustedLogged_ = false;
    bool paused_ = false;
};

} // namespace tb
