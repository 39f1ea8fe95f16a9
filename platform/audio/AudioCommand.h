#pragma once
// One message from the main thread to the audio thread about one source slot. Internal to the
// engine: AudioSource sends these through AudioEngine; AudioRenderer applies them.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace tb {

enum class AudioCommandType : uint8_t {
    Reset,     // a new owner: volume, pitch, loop, group set; voices still sounding fade out
    Play,      // clip from the start after delayFrames, as the own clip, tagged playId
    Stop,      // fade out the own clip and every one-shot
    StopOwn,   // fade out the own clip only
    OneShot,   // clip once over the own clip, volume scaled by value
    SetVolume, // value
    SetPitch,  // value
    SetLoop,   // loop
    SetGroup,  // group
    Release,   // the owner is gone: like Stop
};

struct AudioCommand {
    AudioCommandType type = AudioCommandType::Stop;
    int slot = -1;
    AudioClipPtr clip;
    float value = 0.0f;
    float pitch = 1.0f;
    int64_t delayFrames = 0;
    uint32_t playId = 0;
    AudioGroup group = AudioGroup::Master;
    bool loop = false;
};

} // namespace tb
