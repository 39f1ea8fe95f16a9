#include "platform/audio/AudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioRenderer.h"
#include "platform/core/Log.h"

namespace tb {

AudioEngine::AudioEngine(AudioMixer& mixer, int maxSources)
        : mixer_(mixer), renderer_(std::make_unique<AudioRenderer>(mixer, maxSources)) {
    const int n = renderer_->maxSources();
    freeSlots_.reserve(size_t(n));
    for (int i = n - 1; i >= 0; --i) freeSlots_.push_back(i);
}

AudioEngine::~AudioEngine() {
    closeDevice();
    update();
}

AudioEngine& AudioEngine::main() {
    // Never destroyed, so that no static destructor races a device thread or a late source.
    static AudioEngine* engine = new AudioEngine(AudioMixer::main());
    return *engine;
}

bool AudioEngine::openDevice() {
    if (device_) return true;
    if (!subsystemUp_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::error(std::string("audio: no audio device, the game runs without sound (") + SDL_GetError() + ")");
            return false;
        }
        subsystemUp_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512; // about 10.7 ms a block
    want.callback = &AudioEngine::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        // The subsystem stays up until closeDevice(): quitting it here would wait for SDL's device
        // watcher thread to wake (up to a tenth of a second with ALSA), and hold the first frame.
        Log::error(std::string("audio: no audio device, the game runs without sound (") + SDL_GetError() + ")");
        return false;
    }
    device_ = id;
    SDL_PauseAudioDevice(id, paused_ ? 1 : 0);
    return true;
}

void AudioEngine::setPaused(bool paused) {
    paused_ = paused;
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioEngine::closeDevice() {
    if (device_) SDL_CloseAudioDevice(device_); // waits for the callback to finish
    device_ = 0;
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp_ = false;
}

void AudioEngine::deviceCallback(void* engine, uint8_t* stream, int bytes) {
    auto* self = static_cast<AudioEngine*>(engine);
    self->renderer_->render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * kChannels));
}

void AudioEngine::renderOffline(float* out, int frames) {
    if (device_) SDL_LockAudioDevice(device_);
    renderer_->render(out, frames);
    if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioEngine::advance(double seconds) {
    if (device_ || paused_ || !(seconds > 0.0)) return;
    const double owed = advanceCarry_ + std::min(seconds, 3600.0) * kSampleRate;
    const double whole = std::floor(owed);
    advanceCarry_ = owed - whole;
    for (double left = whole; left > 0.0;) {
        const int n = int(std::min(left, 1048576.0));
        renderer_->render(nullptr, n);
        left -= n;
    }
}

double AudioEngine::time() const { return double(renderer_->framesRendered()) / kSampleRate; }

void AudioEngine::update() {
    AudioClipPtr clip;
    while (renderer_->released().pop(clip)) clip.reset();
}

int AudioEngine::activeVoices() const { return renderer_->activeVoices(); }

int AudioEngine::acquireSlot() {
    if (freeSlots_.empty()) {
        if (!slotsExhaustedLogged_)
            Log::error("audio: more than " + std::to_string(renderer_->maxSources()) +
                       " audio sources at once; the extra ones stay silent");
        slotsExhaustedLogged_ = true;
        return -1;
    }
    const int slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
}

void AudioEngine::releaseSlot(int slot) {
    if (slot < 0) return;
    AudioCommand c;
    c.type = AudioCommandType::Release;
    c.slot = slot;
    send(std::move(c));
    freeSlots_.push_back(slot);
}

void AudioEngine::send(AudioCommand&& command) {
    update();
    // A clip that is about to sound is decoded here, on its first play, so the device's thread
    // never does it; without a device nothing mixes and clips stay as loaded.
    if (device_ && command.clip) command.clip->samples();
    if (renderer_->commands().push(std::move(command))) return;
    // The ring is full: nothing has mixed for a long time (a headless engine nobody renders, or
    // a stalled device). Apply what is queued here, holding the device's lock if there is one,
    // so that no command is lost and the main thread never waits on the audio thread's pace.
    if (device_) SDL_LockAudioDevice(device_);
    renderer_->applyCommands();
    if (device_) SDL_UnlockAudioDevice(device_);
    renderer_->commands().push(std::move(command));
    update();
}

uint32_t AudioEngine::endedPlayId(int slot) const { return renderer_->endedPlayId(slot); }

} // namespace tb
