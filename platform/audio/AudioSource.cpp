/*
 * Turns main-thread calls into commands for the engine's ring, each addressed to the slot taken at
 * construction. The settings are stored here too, so their getters and the checks for a real
 * change need no answer from the audio side. Each start of the own clip draws a new play id, and
 * the clip counts as ended once the slot reports that same id. Without a slot (negative) settings
 * are still stored, but no command is sent.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace tb {

AudioSource::AudioSource(AudioEngine& engine) : engine_(&engine), slot_(engine.acquireSlot()) { sendReset(); }

AudioSource::AudioSource(const AudioSource& other)
        : engine_(other.engine_), slot_(other.engine_->acquireSlot()), clip_(other.clip_), volume_(other.volume_),
          pitch_(other.pitch_), loop_(other.loop_), group_(other.group_) {
    // The new slot is brought to the copied settings; playing_ and playId_ keep their defaults, so
    // the copy starts silent.
    sendReset();
}

AudioSource::~AudioSource() { engine_->releaseSlot(slot_); }

void AudioSource::sendReset() {
    if (slot_ < 0) return;
    AudioCommand c;
    c.type = AudioCommandType::Reset;
    c.slot = slot_;
    c.value = volume_;
    c.pitch = pitch_;
    c.loop = loop_;
    c.group = group_;
    engine_->send(std::move(c));
}

void AudioSource::sendValue(AudioCommandType type, float value) {
    if (slot_ < 0) return;
    AudioCommand c;
    c.type = type;
    c.slot = slot_;
    c.value = value;
    // Loop and group travel with every command sent here, so setLoop() and setOutput() must store
    // the field first and can pass 0 as the value.
    c.loop = loop_;
    c.group = group_;
    engine_->send(std::move(c));
}

void AudioSource::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    if (playing_) {
        playing_ = false;
        // StopOwn rather than Stop, which would end the one-shots too.
        sendValue(AudioCommandType::StopOwn, 0.0f);
    }
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    if (volume == volume_) return;
    volume_ = volume;
    sendValue(AudioCommandType::SetVolume, volume);
}

void AudioSource::setPitch(float pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    sendValue(AudioCommandType::SetPitch, pitch);
}

void AudioSource::setLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    sendValue(AudioCommandType::SetLoop, 0.0f);
}

bool AudioSource::setOutput(std::string_view name) {
    AudioGroup group;
    if (!AudioMixer::groupByName(name, group)) return false;
    setOutput(group);
    return true;
}

void AudioSource::setOutput(AudioGroup group) {
    if (group == group_) return;
    group_ = group;
    sendValue(AudioCommandType::SetGroup, 0.0f);
}

void AudioSource::startOwn(int64_t delayFrames) {
    if (!clip_) {
        stop();
        return;
    }
    playId_ = engine_->nextPlayId();
    // Stays false without a slot, which also keeps isPlaying() from indexing the ended ids with
    // -1.
    playing_ = slot_ >= 0;
    if (slot_ < 0) return;
    AudioCommand c;
    c.type = AudioCommandType::Play;
    c.slot = slot_;
    c.clip = clip_;
    c.delayFrames = delayFrames;
    c.playId = playId_;
    engine_->send(std::move(c));
}

void AudioSource::play() { startOwn(0); }

void AudioSource::playDelayed(double seconds) {
    // At 48 kHz, 0.5 s becomes 24000 frames; negative, infinite and NaN delays become 0. The cap
    // of 9e15 keeps the rounded value within int64_t.
    const double frames = std::isfinite(seconds) ? std::max(seconds, 0.0) * AudioEngine::kSampleRate : 0.0;
    startOwn(int64_t(std::llround(std::min(frames, 9e15))));
}

void AudioSource::stop() {
    playing_ = false;
    sendValue(AudioCommandType::Stop, 0.0f);
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || slot_ < 0) return;
    AudioCommand c;
    c.type = AudioCommandType::OneShot;
    c.slot = slot_;
    c.clip = std::move(clip);
    c.value = volumeScale;
    engine_->send(std::move(c));
}

bool AudioSource::isPlaying() const {
    // The end of an earlier play carries another id, so a restarted clip is not taken for
    // finished.
    if (playing_ && engine_->endedPlayId(slot_) == playId_) playing_ = false;
    return playing_;
}

} // namespace tb
