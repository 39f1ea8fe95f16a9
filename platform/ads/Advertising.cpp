/*
 * Hands out the two advertising services, building each shipped one on its first request and
 * keeping it in a single static Slots. A test override, when set, is returned instead and is not
 * owned here.
 */
#include "platform/ads/Advertising.h"

#include <memory>

#include "platform/ads/AdSettings.h"
#include "platform/ads/HouseAdService.h"
#include "platform/ads/LocalAdNetwork.h"

namespace tb {

namespace {

struct Slots {
    AdClipPlayer* player = nullptr;
    std::unique_ptr<HouseAdService> houseAds;
    std::unique_ptr<LocalAdNetwork> network;
    AdService* serviceOverride = nullptr;
    AdNetworkPlugin* pluginOverride = nullptr;
};

Slots& slots() {
    static Slots s;
    return s;
}

} // namespace

AdService& Advertising::service() {
    Slots& s = slots();
    if (s.serviceOverride) return *s.serviceOverride;
    // The service gets the address of the slot, not the player itself, so a player registered or
    // replaced later is seen without rebuilding the service.
    if (!s.houseAds) s.houseAds = std::make_unique<HouseAdService>(AdSettings::project(), &s.player);
    return *s.houseAds;
}

AdNetworkPlugin& Advertising::plugin() {
    Slots& s = slots();
    if (s.pluginOverride) return *s.pluginOverride;
    if (!s.network) s.network = std::make_unique<LocalAdNetwork>(AdSettings::project(), &s.player);
    return *s.network;
}

void Advertising::setClipPlayer(AdClipPlayer* player) { slots().player = player; }

AdClipPlayer* Advertising::clipPlayer() { return slots().player; }

// A null argument restores the shipped service for that side. Both shipped services are destroyed,
// so references from earlier service() or plugin() calls become invalid; the next ones copy the
// current project settings.
void Advertising::installForTests(AdService* service, AdNetworkPlugin* plugin) {
    Slots& s = slots();
    s.serviceOverride = service;
    s.pluginOverride = plugin;
    s.houseAds.reset();
    s.network.reset();
}

const char* showResultName(ShowResult result) {
    switch (result) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
    }
    return "?";
}

} // namespace tb
