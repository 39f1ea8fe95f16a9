#pragma once
// The music service: one looping track at a time on its own audio source, the menu music in the
// lobby and the mission's track in a mission scene, switched with a start delay and a fade-in
// whenever the active scene changes.
#include "core/Singleton.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Runtime.h"

namespace tb {

class AudioSourceComponent;

class MusicManager : public PersistentSingleton<MusicManager> {
public:
    Asset<AudioClip> m_MenuMusic;
    float m_StartDelay = 0.5f; // seconds before a newly chosen track starts
    float m_FadeRate = 2.0f;   // speed of the fade-in, per second

    void describe(FieldVisitor& f) override;

    void StopMusic();
    void PlayCurrentMusic();
    AudioSourceComponent* musicSource() const { return m_MusicSource.get(); }
    float fadeLevel() const { return m_FadeLevel; }

    void OnSceneChanged(const SceneInfo& previous, const SceneInfo& next);

    void awake() override;
    void start() override;
    void update() override; // the fade-in
    void onDestroy() override;

private:
    void PlayMusic(const Asset<AudioClip>& music, bool fadeIn, bool loop);

    Ref<AudioSourceComponent> m_MusicSource;
    float m_OriginalVolume = 1.0f;
    float m_FadeLevel = 1.0f;
    bool m_TrackChosen = false; // by a scene change; the menu music then does not start
    bool m_Started = false;     // the first frame has begun
    int sceneChangedSubscription_ = 0;
};

} // namespace tb
