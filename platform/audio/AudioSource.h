#pragma once
// A sound source: plays its own clip (play, delayed play, stop, loop) and any number of one-shots
// over it, at its volume and pitch, into one mixer group. Main thread only; every call returns at
// once (changes reach the mixing through the engine's command ring) and the state it reports is
// the main thread's own, so nothing waits for the audio thread.
//
// Volume is a linear factor (negative values are silence); pitch is the playback rate (1 normal,
// 2 an octave up and twice as fast; negative acts as 0, frozen). Changes of volume and pitch,
// and of the mixer levels, glide over 5 ms instead of jumping, stop() fades out over 5 ms, and
// every play and one-shot rises over its first millisecond (sounding from its first frame), so
// nothing clicks.
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"

namespace tb {

class AudioSource {
public:
    explicit AudioSource(AudioEngine& engine = AudioEngine::main());
    ~AudioSource(); // fades out whatever still sounds
    // A copy takes the settings (clip, volume, pitch, loop, output), not the playing.
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;

    // Changing the clip stops the own clip (the next play() starts the new one); one-shots go on.
    void setClip(AudioClipPtr clip);
    const AudioClipPtr& clip() const { return clip_; }

    void setVolume(float volume);
    float volume() const { return volume_; }
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    // Applies to the own clip, also while it plays (it then wraps or ends at its end).
    void setLoop(bool loop);
    bool loop() const { return loop_; }

    // "Master", "Music", "SFX" or "Driving"; false (and no change) for another name.
    bool setOutput(std::string_view group);
    void setOutput(AudioGroup group);
    AudioGroup output() const { return group_; }

    // Starts the own clip from its beginning (cutting it if it already plays; one-shots go on);
    // without a clip it stops the own clip and every one-shot, like stop().
    void play();
    // Like play(), after `seconds` of audio time (counted from the next mixed block).
    void playDelayed(double seconds);
    // Stops the own clip and every one-shot.
    void stop();
    // Plays `clip` once over whatever plays, at volume × volumeScale, without touching the own
    // clip or isPlaying(). None plays nothing.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    // True from play()/playDelayed() until the own clip ends by itself (never while it loops) or
    // stop(); false without a clip.
    bool isPlaying() const;

    AudioEngine& engine() const { return *engine_; }

private:
    void sendReset();
    void sendValue(AudioCommandType type, float value);
    void startOwn(int64_t delayFrames);

    AudioEngine* engine_;
    int slot_ = -1;
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    AudioGroup group_ = AudioGroup::Master;
    mutable bool playing_ = false;
    uint32_t playId_ = 0;
};

} // namespace tb
