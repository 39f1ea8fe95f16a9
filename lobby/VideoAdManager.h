#pragma once
// The watch-video request: asks the runtime's ad service for its rewarded placement first, then the
// second ad network, and otherwise tells the player that no video is ready. A video watched to the
// end (or, on the second network, one whose advert was clicked) pays the video reward.
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tb {

class Button;

class VideoAdManager : public Component {
public:
    // The scene's watch-video buttons; each click is a ShowRewardedAd().
    std::vector<Ref<Button>> watchVideoBtns;

    void describe(FieldVisitor& f) override;
    void start() override;

    void ShowRewardedAd();
    // The runtime's ad service reports here. Static: a video that ends after the lobby has gone
    // still pays.
    static void HandleShowResult(ShowResult result);
    // Credits the video reward: coins, save, coin sound, the lobby's coin label.
    static void GrantReward();

    static constexpr const char* kPlacement = "rewardedVideo";
};

} // namespace tb
