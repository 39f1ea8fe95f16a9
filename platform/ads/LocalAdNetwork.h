#pragma once
// The second ad network's plugin as shipped: an offline network whose placements and app ids come
// from the advertising settings. A placement has an advert only when the settings' inventory lists
// it and it was loaded after initialisation; its advert plays through the game's clip player, and
// the ad-finished event reports a completed view or an early close.
#include <set>
#include <string>

#include "platform/ads/AdNetworkPlugin.h"
#include "platform/ads/AdSettings.h"

namespace tb {

class AdClipPlayer;

class LocalAdNetwork : public AdNetworkPlugin {
public:
    LocalAdNetwork(const AdSettings& settings, AdClipPlayer* const* player);

    void init(const std::string& appId) override;
    void loadAd(const std::string& placementId) override;
    bool isAdvertAvailable(const std::string& placementId) const override;
    void playAd(const std::string& placementId) override;
    void onPause() override;
    void onResume() override;

    bool initialised() const { return initialised_; }
    bool paused() const { return paused_; }

private:
    const AdNetworkAd* inventoryAd(const std::string& placementId) const;
    AdClipPlayer* player() const { return player_ ? *player_ : nullptr; }

    AdSettings::Network settings_;
    float duckDb_;
    AdClipPlayer* const* player_;
    bool initialised_ = false;
    bool playing_ = false;
    bool paused_ = false;
    std::set<std::string> loaded_;
};

} // namespace tb
