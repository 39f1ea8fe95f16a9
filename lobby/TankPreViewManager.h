#pragma once
// The garage: shows one tank of the catalog at a time as a live model on the turntable, with its
// description and star ratings for speed, firepower and armour; previous and next browse the
// catalog in a ring. Every display of an unlocked tank makes it the player's tank (and saves);
// a locked tank shows its price, a lock badge and a darkened model, and can be bought with coins.
#include <functional>

#include <glm/glm.hpp>

#include "core/TankList.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Image;
class Prefab;
class Text;

class TankPreViewManager : public Component {
public:
    Ref<GameObject> m_TankPreViewSpawn; // the preview model is created here, as its only child
    Ref<Button> nextBtn, prevBtn;
    Ref<Image> speedStars; // each direct child carries a toggle, one per star
    Ref<Image> bulletStars;
    Ref<Image> heartStars;
    Ref<Text> infoText;
    Asset<TankList> tankList;
    int maxSpeed = 20;     // speed that earns a full star row
    int maxBullet = 250;   // shell damage that earns a full star row
    int maxHeart = 400;    // starting health that earns a full star row
    Ref<Button> unlockBtn; // shown only for a tank still to be bought
    Ref<Text> unlockNeedText;
    Asset<AudioClip> unlockSuccessClip;
    Asset<AudioClip> canNotAffordClip;
    // Multiplies the colours of a locked tank's model, so it reads as locked at a glance.
    glm::vec4 lockedModelTint{0.3f, 0.3f, 0.34f, 1.0f};

    void describe(FieldVisitor& f) override;
    void start() override;

    void showTankPreView();
    void spawnTank(const Asset<Prefab>& newModel);
    static void SetStar(Image* stars, float val, float maxValue);
    void checkTankLocked();
    void clickNextBtn(PointerEventData& data);
    void clickPrevBtn(PointerEventData& data);
    void clickUnlock(PointerEventData& data);
    static void registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback);

    int shownTankIndex() const { return tankIndex; }
    GameObject* previewModel() const { return model_.get(); }

private:
    bool isUnlocked(int index) const;
    bool catalogReady() const; // logs when the catalog is missing or empty

    int tankIndex = 0; // catalog index of the shown tank
    Ref<GameObject> model_;
};

} // namespace tb
