#pragma once
// The runtime's ad service as shipped: offline house adverts. Its one rewarded placement plays a
// full-screen in-game clip (through the game's clip player) for the configured length; watched to
// the end it reports Finished, closed early Skipped, and Failed when nothing can be shown.
#include "platform/ads/AdService.h"
#include "platform/ads/AdSettings.h"

namespace tb {

class AdClipPlayer;

class HouseAdService : public AdService {
public:
    // `player` may be none (then nothing is ever ready); it must outlive its use here.
    HouseAdService(const AdSettings& settings, AdClipPlayer* const* player);

    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId, ShowOptions options) override;

    bool playing() const { return playing_; }

private:
    AdSettings::HouseAds settings_;
    float duckDb_;
    AdClipPlayer* const* player_;
    bool playing_ = false;
};

} // namespace tb
