#pragma once
// The second ad network's plugin: initialised with an app id, it loads and plays the adverts of
// its placements and raises the ad-finished event (on the main thread) once per played advert.
#include <string>

#include "platform/core/Event.h"

namespace tb {

struct AdFinishedEventArgs {
    bool WasCallToActionClicked = false;
    bool IsCompletedView = false;
};

class AdNetworkPlugin {
public:
    virtual ~AdNetworkPlugin() = default;

    virtual void init(const std::string& appId) = 0;
    virtual void loadAd(const std::string& placementId) = 0;
    virtual bool isAdvertAvailable(const std::string& placementId) const = 0;
    virtual void playAd(const std::string& placementId) = 0;
    virtual void onPause() = 0;
    virtual void onResume() = 0;

    // Placement id and the viewer's report.
    Event<const std::string&, const AdFinishedEventArgs&> onAdFinishedEvent;
};

} // namespace tb
