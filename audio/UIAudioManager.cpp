/*
 * Plays interface cues through the one audio source that awake looks up on the same object. A cue
 * takes one of two paths: PlaySound swaps the source's clip and starts it, while PlayOverlaid
 * leaves that clip in place. Without a source, both paths and the button click do nothing.
 */
#include "audio/UIAudioManager.h"

#include "platform/audio/AudioSourceComponent.h"

namespace tb {

void UIAudioManager::describe(FieldVisitor& f) {
    PersistentSingleton<UIAudioManager>::describe(f);
    f.field("m_DefaultButtonSound", m_DefaultButtonSound);
    f.field("m_RoundStartEffect", m_RoundStartEffect);
    f.field("m_VictoryEffect", m_VictoryEffect);
    f.field("m_FailureEffect", m_FailureEffect);
    f.field("m_CoinEffect", m_CoinEffect);
    f.field("m_HelicopterEffect", m_HelicopterEffect);
    f.field("m_PlaneEffect", m_PlaneEffect);
    f.field("m_RocketCountDown", m_RocketCountDown);
}

void UIAudioManager::awake() {
    PersistentSingleton<UIAudioManager>::awake();
    m_ButtonSource = getComponent<AudioSourceComponent>();
}

void UIAudioManager::PlayButtonEffect(const Asset<AudioClip>& overrideSound) {
    if (!m_ButtonSource) return;
    m_ButtonSource->stop(); // a click cuts a jingle that still plays
    // An override that holds no clip, as with the default argument, falls back to
    // m_DefaultButtonSound.
    PlaySound(overrideSound ? overrideSound : m_DefaultButtonSound);
}

void UIAudioManager::PlayVictorySound() { PlaySound(m_VictoryEffect); }
void UIAudioManager::PlayFailureSound() { PlaySound(m_FailureEffect); }
void UIAudioManager::PlayCoinSound() { PlayOverlaid(m_CoinEffect); }
void UIAudioManager::PlayRoundStartSound() { PlayOverlaid(m_RoundStartEffect); }
void UIAudioManager::PlayHelicopterSound() { PlayOverlaid(m_HelicopterEffect); }
void UIAudioManager::PlayPlaneEffect() { PlayOverlaid(m_PlaneEffect); }
void UIAudioManager::PlayRocketCountDown() { PlayOverlaid(m_RocketCountDown); }

void UIAudioManager::PlaySound(const Asset<AudioClip>& sound) {
    if (!m_ButtonSource) return;
    // Assigned without a check, so an unset cue still replaces the previous clip; PlayOverlaid
    // skips an unset cue instead.
    m_ButtonSource->clip = sound;
    m_ButtonSource->play();
}

void UIAudioManager::PlayOverlaid(const Asset<AudioClip>& sound) {
    if (m_ButtonSource && sound) m_ButtonSource->playOneShot(sound);
}

} // namespace tb
