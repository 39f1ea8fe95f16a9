#pragma once
// The scene component of an audio source (named "AudioSource" in scene files). Its fields are the
// authored settings; changes reach the mixer at once or, for volume and pitch, by the end of the frame.
#include <memory>
#include <string>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace tb {

class AudioClip;
class AudioSource;

class AudioSourceComponent : public Component {
public:
    Asset<AudioClip> clip;
    float volume = 1.0f; // negative values act as silence
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    std::string output = "SFX"; // mixer group: "Music", "SFX", "Driving" or "Master"
    void describe(FieldVisitor& f) override;

    void play();
    void playDelayed(float seconds);
    void stop();
    void playOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;

    void awake() override;
    void lateUpdate() override; // pushes volume and pitch changes
    void onDisable() override;  // stops, as a disabled source is silent
    void onDestroy() override;

private:
    NotCopied<std::shared_ptr<AudioSource>> source_;
};

} // namespace tb
