#pragma once
// One house advert on screen (the root of the HouseAd template): a locked tank turning on its
// turntable with its star ratings and price, or a locked mission's card, under a countdown, a
// close button and a bar that fills. It runs on real time (a paused battle does not hold it) and
// holds while the app is paused. Its end is reported once: watched to the end, closed early, or
// closed when the scene it plays in goes away. The scene's own screens are hidden meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/AdClipPlayer.h"
#include "platform/ads/AdCountdown.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace tb {

class Button;
class Canvas;
class Image;
class Text;

// What one advert shows: a locked tank or a locked mission of the catalogs.
struct HouseAdCreative {
    enum class Kind { Tank, Mission } kind = Kind::Tank;
    int index = 0;           // catalog index
    std::string name;        // as the catalog names it
    std::string cardTitle;   // a mission's card: its localised title
    std::string description; // localised
    int price = 0;
    Asset<Prefab> tankPrefab; // a tank's model
    Asset<Sprite> preview;    // a mission's preview picture; may be none
};

class HouseAdClip : public Component {
public:
    Ref<GameObject> turntable, spawn, missionCard;
    Ref<Text> countdownText, titleText, closeText, nameText, descriptionText, priceText, missionTitleText, rewardText;
    Ref<Button> closeBtn, priceBtn;
    std::vector<Ref<GameObject>> starRows; // speed, firepower, armour: children "Star0".. fill left to right
    std::vector<Ref<Text>> starLabels;
    Ref<Image> progressFill, missionPreview;
    float turntableSpeed = 30.0f; // degrees a second
    // The values that fill a whole star row, as in the garage.
    float maxSpeed = 20.0f, maxBullet = 250.0f, maxHeart = 400.0f;

    void describe(FieldVisitor& f) override;
    void update() override;
    void onDestroy() override;

    // Shows `creative` for `seconds`; false when it cannot be shown (then `done` is not kept).
    bool begin(const HouseAdCreative& creative, double seconds, int reward,
               std::function<void(const AdClipOutcome&)> done);
    void setPaused(bool paused) { countdown_.setPaused(paused); }
    void clickClose();
    void clickCallToAction();

    double remaining() const { return countdown_.remaining(); }

private:
    bool showTank(const HouseAdCreative& creative);
    void showCountdown();
    void finish(bool completed);

    void hideOtherCanvases(bool hide);

    std::vector<Ref<Canvas>> hidden_;
    AdCountdown countdown_;
    double length_ = 0.0;
    bool callToAction_ = false;
    std::function<void(const AdClipOutcome&)> done_;
};

} // namespace tb
