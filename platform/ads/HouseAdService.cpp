/*
 * Plays one house advert at a time through the game's clip player and turns the clip's outcome
 * into a ShowResult. show() relies on isReady() for every precondition, including a non-null
 * player.
 */
#include "platform/ads/HouseAdService.h"

#include "platform/ads/AdClipPlayer.h"

namespace tb {

HouseAdService::HouseAdService(const AdSettings& settings, AdClipPlayer* const* player)
        : settings_(settings.houseAds), duckDb_(settings.musicDuckDb), player_(player) {}

bool HouseAdService::isReady(const std::string& placementId) const {
    AdClipPlayer* player = player_ ? *player_ : nullptr;
    return settings_.enabled && !playing_ && placementId == settings_.placement && player && player->canPlay();
}

void HouseAdService::show(const std::string& placementId, ShowOptions options) {
    auto report = [cb = std::move(options.resultCallback)](ShowResult result) {
        if (cb) cb(result);
    };
    if (!isReady(placementId)) {
        report(ShowResult::Failed);
        return;
    }
    // Set before the call, so an outcome delivered before playDucked() returns is not overwritten.
    playing_ = true;
    playDucked(*player_, {placementId, settings_.clipSeconds}, duckDb_, [this, report](const AdClipOutcome& outcome) {
        // Cleared before reporting, so the callback does not find the service still busy if it
        // asks for another advert.
        playing_ = false;
        report(!outcome.shown ? ShowResult::Failed : outcome.completed ? ShowResult::Finished : ShowResult::Skipped);
    });
}

} // namespace tb
