#pragma once
// The second ad network: initialised once per app run (the first lobby visit), its one load
// request, playing an advert when one is available, app pause and resume forwarded, and the
// ad-finished report that pays the video reward for a completed view or a call-to-action click.
// The app and placement ids are account values from the advertising settings file.
#include <string>

#include "platform/ads/AdNetworkPlugin.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class VungleInit : public Component {
public:
    VungleInit();

    std::string iosAppID, androidAppID, windowsAppID;
    std::string iosPlaceId, androidPlaceId, windowPlaceId;

    // Set on creation, never cleared (reads as none once its lobby is gone).
    static inline Ref<VungleInit> instance;
    // True once the network was initialised in this app run.
    static inline bool inited = false;

    void awake() override;
    void onDestroy() override;

    void init();
    void loadAd();
    bool playAd();
    const std::string& getPlaceId() const;
    const std::string& getAppId() const;

    void OnApplicationPause(bool pauseStatus);
    static void onAdFinished(const std::string& placementId, const AdFinishedEventArgs& args);

private:
    int pauseSubscription_ = 0;
};

} // namespace tb
