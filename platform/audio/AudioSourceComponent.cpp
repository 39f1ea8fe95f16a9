/*
 * Connects the authored fields of a scene component to an engine source that exists from awake()
 * to onDestroy(). Play calls hand over the current settings before they start anything, and
 * lateUpdate() passes on changes of volume, pitch and loop while the sound runs. A new output
 * waits for the next play or one-shot, a new clip for play() or playDelayed(). Without a source
 * the calls do nothing and isPlaying() is false.
 */
#include "platform/audio/AudioSourceComponent.h"

#include "platform/audio/AudioSource.h"

namespace tb {

void AudioSourceComponent::describe(FieldVisitor& f) {
    f.field("clip", clip);
    f.field("volume", volume);
    f.field("pitch", pitch);
    f.field("loop", loop);
    f.field("playOnAwake", playOnAwake);
    f.field("output", output);
}

void AudioSourceComponent::awake() {
    source_.value = std::make_shared<AudioSource>();
    if (playOnAwake && clip) play();
}

// Authored fields may have changed since the last call: hand them to the engine source.
static void pushSettings(AudioSource& s, const AudioSourceComponent& c, bool withClip = true) {
    // An unchanged clip has no effect here; a changed one stops the old clip if it still plays.
    if (withClip) s.setClip(c.clip.shared());
    s.setVolume(c.volume);
    s.setPitch(c.pitch);
    s.setLoop(c.loop);
    // A name that is no mixer group leaves the previous group in place.
    s.setOutput(c.output);
}

void AudioSourceComponent::play() {
    if (!source_.value) return;
    pushSettings(*source_.value, *this);
    source_.value->play();
}

void AudioSourceComponent::playDelayed(float seconds) {
    if (!source_.value) return;
    pushSettings(*source_.value, *this);
    source_.value->playDelayed(seconds);
}

void AudioSourceComponent::stop() {
    if (source_.value) source_.value->stop();
}

void AudioSourceComponent::playOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
    if (!source_.value || !oneShot) return;
    pushSettings(*source_.value, *this, false); // a one-shot leaves the source's own clip alone
    source_.value->playOneShot(oneShot.shared(), volumeScale);
}

bool AudioSourceComponent::isPlaying() const { return source_.value && source_.value->isPlaying(); }

void AudioSourceComponent::lateUpdate() {
    if (!source_.value) return;
    if (source_.value->volume() != volume) source_.value->setVolume(volume);
    if (source_.value->pitch() != pitch) source_.value->setPitch(pitch);
    if (source_.value->loop() != loop) source_.value->setLoop(loop);
}

void AudioSourceComponent::onDisable() { stop(); }

void AudioSourceComponent::onDestroy() {
    // Must come before the reset, as stop() does nothing once the source is gone.
    stop();
    source_.value.reset();
}

} // namespace tb
