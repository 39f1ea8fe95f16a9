/*
 * Connects the lobby to the second ad network's plugin. The constructor copies the ids from the
 * project settings, and init() hands over the platform's app id, subscribes to the finish report
 * and requests an advert for the platform's placement. The pause subscription belongs to each
 * component, while the initialised flag and the finish handler are static and shared across
 * lobbies.
 */
#include "lobby/VungleInit.h"

#include "lobby/VideoAdManager.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/Advertising.h"
#include "platform/app/Application.h"

namespace tb {

VungleInit::VungleInit() {
    const AdSettings& settings = AdSettings::project();
    iosAppID = settings.network.ios.appId;
    androidAppID = settings.network.android.appId;
    windowsAppID = settings.network.windows.appId;
    iosPlaceId = settings.network.ios.placementId;
    androidPlaceId = settings.network.android.placementId;
    windowPlaceId = settings.network.windows.placementId;
}

void VungleInit::awake() {
    instance = this;
    // The handler captures this component, so the id is kept for onDestroy to remove it; a later
    // pause would otherwise call into a destroyed object.
    pauseSubscription_ = Application::pauseChanged().add([this](bool paused) { OnApplicationPause(paused); });
}

void VungleInit::onDestroy() { Application::pauseChanged().remove(pauseSubscription_); }

const std::string& VungleInit::getAppId() const {
#if defined(__ANDROID__)
    return androidAppID;
#elif defined(__APPLE__)
    return iosAppID;
#else
    return windowsAppID;
#endif
}

const std::string& VungleInit::getPlaceId() const {
#if defined(__ANDROID__)
    return androidPlaceId;
#elif defined(__APPLE__)
    return iosPlaceId;
#else
    return windowPlaceId;
#endif
}

void VungleInit::init() {
    // The flag is static, so a second lobby's component returns here. Subscribing again would run
    // onAdFinished twice for one advert and pay twice.
    if (inited) return;
    inited = true;
    AdNetworkPlugin& network = Advertising::plugin();
    network.init(getAppId());
    // Subscribed once per run and static: the report outlives any one lobby.
    network.onAdFinishedEvent.add(&VungleInit::onAdFinished);
    loadAd();
}

void VungleInit::loadAd() { Advertising::plugin().loadAd(getPlaceId()); }

bool VungleInit::playAd() {
    AdNetworkPlugin& network = Advertising::plugin();
    // Tells the caller to fall back to its hint, with nothing started.
    if (!network.isAdvertAvailable(getPlaceId())) return false;
    network.playAd(getPlaceId());
    return true;
}

void VungleInit::OnApplicationPause(bool pauseStatus) {
    if (pauseStatus) Advertising::plugin().onPause();
    else Advertising::plugin().onResume();
}

void VungleInit::onAdFinished(const std::string&, const AdFinishedEventArgs& args) {
    // Either flag is enough, and both together still pay once.
    if (args.WasCallToActionClicked || args.IsCompletedView) VideoAdManager::GrantReward();
}

} // namespace tb
