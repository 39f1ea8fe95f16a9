/*
 * Sends a click to whichever ad source can play and pays for the result later. The runtime's
 * service answers through HandleShowResult, while the second network reports straight into
 * GrantReward, so both payments share one path. No object state links the request to the reward.
 */
#include "lobby/VideoAdManager.h"

#include "audio/UIAudioManager.h"
#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "lobby/LobbyLink.h"
#include "lobby/VungleInit.h"
#include "platform/ads/Advertising.h"
#include "platform/core/Log.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

void VideoAdManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("watchVideoBtns", watchVideoBtns);
}

void VideoAdManager::start() {
    // Empty slots in the scene's list are skipped.
    for (const Ref<Button>& button : watchVideoBtns)
        if (button) appendClickEntry(button->gameObject(), [this](PointerEventData&) { ShowRewardedAd(); });
}

void VideoAdManager::ShowRewardedAd() {
    AdService& ads = Advertising::service();
    if (ads.isReady(kPlacement)) {
        // The callback captures nothing, so it holds no pointer to this component and can run
        // after it is destroyed.
        ads.show(kPlacement, ShowOptions{[](ShowResult result) { HandleShowResult(result); }});
        return;
    }
    // playAd() returns false when no advert is available, which falls through to the hint just as
    // a missing network does.
    if (VungleInit* network = VungleInit::instance.get(); network && network->playAd()) return;
    showLobbyHint(I18n::textOrKey("video_not_ready"));
    Log::info("video not ready!");
}

void VideoAdManager::HandleShowResult(ShowResult result) {
    switch (result) {
    case ShowResult::Failed: Log::error("The ad failed to be shown."); break;
    case ShowResult::Skipped: Log::info("The ad was skipped before reaching the end."); break;
    case ShowResult::Finished:
        Log::info("The ad was successfully shown.");
        GrantReward();
        break;
    }
}

void VideoAdManager::GrantReward() {
    if (!PlayeDataManager::s_InstanceExists()) return;
    PlayeDataManager& profile = *PlayeDataManager::s_Instance();
    PlayerInfo* info = profile.getPlayerInfo();
    // Without a profile the method ends here, before the sound and the label could announce coins
    // that were not paid.
    if (!info) return;
    info->coin = PlayerInfo::addCoins(info->coin, profile.WATCH_VIDEO_REWARD_COIN);
    // A failed save is logged by the profile service; the coins stay for its next save.
    profile.SavePlayerInfo();
    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayCoinSound();
    refreshLobbyCoinLabel();
}

} // namespace tb
