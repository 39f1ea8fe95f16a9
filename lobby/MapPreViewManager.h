#pragma once
// Mission select: shows one mission of the catalog at a time (title with its number, the medals
// earned in it, description, preview picture); previous and next browse the catalog in a ring.
// Every display of an unlocked mission makes it the mission that continue starts (and saves); a
// locked mission shows its price, a lock badge and a darkened picture, and can be bought with coins.
#include <functional>

#include <glm/glm.hpp>

#include "core/MapList.h"
#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Image;
class Text;

class MapPreViewManager : public Component {
public:
    Ref<Text> missionTitle;
    Ref<GameObject> medalSlider; // each direct child carries a toggle; the first n are on for n medals
    Ref<Text> infoText;
    Ref<Button> prevBtn, nextBtn;
    Ref<Button> unlockBtn; // shown only for a mission still to be bought
    Ref<Text> unLockNeedText;
    Ref<Image> mapPreview;
    Asset<MapList> mapList;
    Asset<AudioClip> unlockSuccessClip;
    Asset<AudioClip> canNotAffordClip;
    // Multiplies the preview picture of a locked mission, so it reads as locked at a glance.
    glm::vec4 lockedPreviewTint{0.35f, 0.35f, 0.4f, 1.0f};

    void describe(FieldVisitor& f) override;
    void start() override;

    void showMissionPreview();
    void checkMapLocked();
    void clickNextBtn(PointerEventData& data);
    void clickPrevBtn(PointerEventData& data);
    void clickUnlock(PointerEventData& data);
    static void registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback);

    int shownMissionIndex() const { return missionIndex; }

private:
    bool isUnlocked(int index) const;
    bool catalogReady() const; // logs when the catalog is missing or empty

    int missionIndex = 0; // catalog index of the shown mission
};

} // namespace tb
