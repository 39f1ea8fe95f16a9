#include "audio/MusicManager.h"

#include "core/GameSettings.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/GameTime.h"
#include "platform/core/MathUtil.h"

namespace tb {

void MusicManager::describe(FieldVisitor& f) {
    PersistentSingleton<MusicManager>::describe(f);
    f.field("m_MenuMusic", m_MenuMusic);
    f.field("m_StartDelay", m_StartDelay);
    f.field("m_FadeRate", m_FadeRate);
}

void MusicManager::awake() {
    PersistentSingleton<MusicManager>::awake();
    if (s_Instance() != this) return; // a second copy, on its way out
    // Quick play loads the mission right after the service is created, before its first frame:
    // listening from creation on is what lets that first scene choose the track.
    m_MusicSource = getComponent<AudioSourceComponent>();
    if (m_MusicSource) m_OriginalVolume = m_MusicSource->volume;
    sceneChangedSubscription_ = Runtime::current().activeSceneChanged.add(
        [this](const SceneInfo& previous, const SceneInfo& next) { OnSceneChanged(previous, next); });
}

void MusicManager::start() {
    if (!m_MusicSource) m_MusicSource = getComponent<AudioSourceComponent>();
    // The first track of the run starts at full volume, without a fade, unless a scene change
    // has already chosen one.
    if (!m_TrackChosen) PlayMusic(m_MenuMusic, false, true);
    m_Started = true;
}

void MusicManager::update() {
    if (m_FadeLevel >= 1.0f || m_FadeRate <= 0.0f) return;
    float level = lerpClamped(m_FadeLevel, 1.0f, Time::deltaTime() * m_FadeRate);
    if (level >= 0.99f) level = 1.0f;
    m_FadeLevel = level;
    // Below 0 the volume is negative, which the source plays as silence.
    if (m_MusicSource) m_MusicSource->volume = level * m_OriginalVolume;
}

void MusicManager::onDestroy() {
    if (sceneChangedSubscription_ && Runtime::exists())
        Runtime::current().activeSceneChanged.remove(sceneChangedSubscription_);
    sceneChangedSubscription_ = 0;
    PersistentSingleton<MusicManager>::onDestroy();
}

void MusicManager::PlayMusic(const Asset<AudioClip>& music, bool fadeIn, bool loop) {
    if (!m_MusicSource) return;
    m_MusicSource->stop();
    m_MusicSource->loop = loop;
    m_MusicSource->clip = music;
    m_MusicSource->playDelayed(m_StartDelay);
    // Starting below zero keeps the track silent for a moment before it rises.
    if (fadeIn) m_FadeLevel = -m_StartDelay;
}

void MusicManager::StopMusic() {
    if (m_MusicSource) m_MusicSource->stop();
}

void MusicManager::PlayCurrentMusic() {
    if (m_MusicSource) m_MusicSource->play();
}

void MusicManager::OnSceneChanged(const SceneInfo&, const SceneInfo& next) {
    if (m_MusicSource) m_MusicSource->pitch = 1.0f;
    // A scene loaded before the service's first frame holds the run's first track: no fade.
    const bool fadeIn = m_Started;
    m_TrackChosen = true;
    if (next.name == "Lobby") {
        // The menu music plays on when it is already the current track.
        if (m_MusicSource && m_MusicSource->clip == m_MenuMusic) return;
        PlayMusic(m_MenuMusic, fadeIn, true);
        return;
    }
    GameSettings* settings = GameSettings::s_Instance();
    const MapDetails* map = settings ? settings->map() : nullptr;
    PlayMusic(map ? map->levelMusic() : Asset<AudioClip>(), fadeIn, true);
}

} // namespace tb
