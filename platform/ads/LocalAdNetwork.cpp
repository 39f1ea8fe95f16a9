/*
 * Simulates an ad network from the settings' inventory. The calls must come in order: init(), then
 * loadAd() for a placement, then playAd(), which ends by raising onAdFinishedEvent. A call made
 * too early is ignored without an event.
 */
#include "platform/ads/LocalAdNetwork.h"

#include "platform/ads/AdClipPlayer.h"
#include "platform/core/Log.h"

namespace tb {

LocalAdNetwork::LocalAdNetwork(const AdSettings& settings, AdClipPlayer* const* player)
        : settings_(settings.network), duckDb_(settings.musicDuckDb), player_(player) {}

// Both early returns leave initialised_ unset, which makes loadAd() and playAd() do nothing.
void LocalAdNetwork::init(const std::string& appId) {
    if (!settings_.enabled) {
        Log::info("ad network: switched off in the advertising settings");
        return;
    }
    if (appId.empty()) {
        Log::error("ad network: no app id for this platform in the advertising settings");
        return;
    }
    initialised_ = true;
    Log::info("ad network: initialised");
}

// The first match wins if the inventory lists a placement twice. The pointer refers into
// settings_.
const AdNetworkAd* LocalAdNetwork::inventoryAd(const std::string& placementId) const {
    for (const AdNetworkAd& ad : settings_.inventory)
        if (ad.placementId == placementId) return &ad;
    return nullptr;
}

void LocalAdNetwork::loadAd(const std::string& placementId) {
    if (initialised_ && !placementId.empty() && inventoryAd(placementId)) loaded_.insert(placementId);
}

bool LocalAdNetwork::isAdvertAvailable(const std::string& placementId) const {
    AdClipPlayer* p = player();
    return initialised_ && !playing_ && loaded_.count(placementId) && p && p->canPlay();
}

void LocalAdNetwork::playAd(const std::string& placementId) {
    if (!isAdvertAvailable(placementId)) return;
    playing_ = true;
    // inventoryAd() cannot return null here: loaded_ holds only placements that loadAd() found in
    // the inventory, and the inventory does not change afterwards.
    const AdClipRequest request{placementId, inventoryAd(placementId)->clipSeconds};
    // The id is captured by value because the caller's string may be gone when the clip ends.
    playDucked(player(), request, duckDb_, [this, placementId](const AdClipOutcome& outcome) {
        playing_ = false;
        AdFinishedEventArgs args;
        // A clip that was never shown still raises the event, with both flags false.
        args.IsCompletedView = outcome.shown && outcome.completed;
        args.WasCallToActionClicked = outcome.shown && outcome.callToActionClicked;
        onAdFinishedEvent.raise(placementId, args);
    });
}

void LocalAdNetwork::onPause() {
    paused_ = true;
    Log::info(playing_ ? "ad network: paused with its advert" : "ad network: paused");
    // The player is touched only while this network's own advert runs, so other clips are not
    // paused from here.
    if (playing_ && player()) player()->setPaused(true);
}

void LocalAdNetwork::onResume() {
    paused_ = false;
    Log::info("ad network: resumed");
    if (playing_ && player()) player()->setPaused(false);
}

} // namespace tb
