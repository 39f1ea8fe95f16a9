#pragma once
// The interface sound service: button clicks, victory and failure jingles, coin and air strike
// cues on one shared audio source. "Replacing" cues become the source's own clip (cutting the
// previous one); "overlaid" cues are one-shots mixed over whatever plays.
#include "core/Singleton.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"

namespace tb {

class AudioSourceComponent;

class UIAudioManager : public PersistentSingleton<UIAudioManager> {
public:
    Asset<AudioClip> m_DefaultButtonSound;
    Asset<AudioClip> m_RoundStartEffect;
    Asset<AudioClip> m_VictoryEffect;
    Asset<AudioClip> m_FailureEffect;
    Asset<AudioClip> m_CoinEffect;
    Asset<AudioClip> m_HelicopterEffect;
    Asset<AudioClip> m_PlaneEffect;
    Asset<AudioClip> m_RocketCountDown;

    void describe(FieldVisitor& f) override;

    // Cuts the own clip (a jingle included), then plays the override or the default click.
    void PlayButtonEffect(const Asset<AudioClip>& overrideSound = {});
    void PlayVictorySound();
    void PlayFailureSound();
    void PlayCoinSound();
    void PlayRoundStartSound();
    void PlayHelicopterSound();
    void PlayPlaneEffect();
    void PlayRocketCountDown();

    AudioSourceComponent* buttonSource() const { return m_ButtonSource.get(); }

protected:
    void awake() override;

private:
    void PlaySound(const Asset<AudioClip>& sound);
    void PlayOverlaid(const Asset<AudioClip>& sound);

    Ref<AudioSourceComponent> m_ButtonSource;
};

} // namespace tb
