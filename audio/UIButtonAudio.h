#pragma once
// Gives a button or toggle its click sound through the interface sound service, optionally with a
// clip of its own. It listens to the control on its own object.
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"

namespace tb {

class UIButtonAudio : public Component {
public:
    Asset<AudioClip> m_OverrideClip; // may be none: the default click

    void describe(FieldVisitor& f) override;
    void start() override;
    void onDestroy() override;

    void OnClick();
    void OnToggle();

private:
    int clickSubscription_ = 0;
    int toggleSubscription_ = 0;
};

} // namespace tb
