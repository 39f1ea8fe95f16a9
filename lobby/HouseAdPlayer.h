#pragma once
// Plays the game's adverts for both ad services: it picks what to advertise (a tank or a mission
// the player has not unlocked yet, in turn) and puts the HouseAd template on screen. A persistent
// service: it registers itself as the advertising layer's clip player for the whole run.
#include <optional>

#include "core/MapList.h"
#include "core/TankList.h"
#include "lobby/HouseAdClip.h"
#include "platform/ads/AdClipPlayer.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"

namespace tb {

class HouseAdPlayer : public Component, public AdClipPlayer {
public:
    Asset<Prefab> adTemplate;
    Asset<TankList> tankList;
    Asset<MapList> mapList;

    void describe(FieldVisitor& f) override;
    void awake() override;
    void onDestroy() override;

    bool canPlay() const override;
    void play(const AdClipRequest& request, std::function<void(const AdClipOutcome&)> done) override;
    void setPaused(bool paused) override;

    // The next thing to advertise: locked tanks, then locked missions, taking turns run by run.
    std::optional<HouseAdCreative> nextCreative() const;
    HouseAdClip* playing() const { return clip_.get(); }

private:
    std::vector<HouseAdCreative> candidates() const;

    Ref<HouseAdClip> clip_;
    int shown_ = 0;
    int pauseSubscription_ = 0;
    bool registered_ = false;
};

} // namespace tb
