/*
 * Browses the mission catalog around one piece of state, missionIndex. A click moves the index and
 * calls showMissionPreview, which redraws the page and ends in checkMapLocked, where the lock
 * state decides between saving the mission as current and offering it for sale. A purchase goes
 * through UnlockShop and then takes the same display path. The click handlers and
 * showMissionPreview test the catalog first; isUnlocked and checkMapLocked index it without a
 * test.
 */
#include "lobby/MapPreViewManager.h"

#include <string>

#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "lobby/LobbyManager.h"
#include "lobby/UnlockShop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

using UnlockShop::profile;

void MapPreViewManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("missionTitle", missionTitle);
    f.field("medalSlider", medalSlider);
    f.field("infoText", infoText);
    f.field("prevBtn", prevBtn);
    f.field("nextBtn", nextBtn);
    f.field("unlockBtn", unlockBtn);
    f.field("unLockNeedText", unLockNeedText);
    f.field("mapPreview", mapPreview);
    f.field("mapList", mapList);
    f.field("unlockSuccessClip", unlockSuccessClip);
    f.field("canNotAffordClip", canNotAffordClip);
    f.field("lockedPreviewTint", lockedPreviewTint);
}

void MapPreViewManager::start() {
    // Opens on the saved mission; without a profile the index stays 0.
    if (PlayerInfo* info = profile()) missionIndex = info->currentMissionIndex;
    showMissionPreview();
    registedBtnClick(prevBtn.get(), [this](PointerEventData& e) { clickPrevBtn(e); });
    registedBtnClick(nextBtn.get(), [this](PointerEventData& e) { clickNextBtn(e); });
    registedBtnClick(unlockBtn.get(), [this](PointerEventData& e) { clickUnlock(e); });
}

void MapPreViewManager::registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback) {
    // Uses the shared click binding and not LobbyManager's function of the same name, which clears
    // the button's earlier entries.
    if (btn) appendClickEntry(btn->gameObject(), std::move(callback));
}

bool MapPreViewManager::catalogReady() const {
    if (mapList && mapList->Count() > 0) return true;
    Log::error("mission select " + gameObject().path() + ": the mission catalog is missing or empty");
    return false;
}

bool MapPreViewManager::isUnlocked(int index) const {
    PlayerInfo* info = profile();
    const bool locked = (*mapList)[index].isLocked();
    // Without a profile there is no list of purchases, so the catalog's own lock flag decides
    // alone.
    return info ? UnlockShop::isUnlocked(locked, info->unlockedMapList, index) : !locked;
}

void MapPreViewManager::showMissionPreview() {
    if (!catalogReady()) return;
    const MapDetails& m = (*mapList)[missionIndex];
    if (missionTitle) missionTitle->text = I18n::format("mission", m.missionId());
    if (medalSlider) {
        const int n = profile() ? profile()->getMedalCount(missionIndex) : 0;
        const Transform& row = medalSlider->transform();
        // Child i is on while i < n: with 2 medals, children 0 and 1 are on and the rest off. A
        // child without a toggle is skipped but still uses up its position.
        for (int i = 0; i < row.childCount(); ++i)
            if (Toggle* toggle = row.child(i)->gameObject().getComponent<Toggle>()) toggle->setIsOn(i < n);
    }
    if (infoText) infoText->text = I18n::textOrKey(m.description());
    if (mapPreview) mapPreview->sprite = m.image();
    checkMapLocked();
}

void MapPreViewManager::checkMapLocked() {
    // The caller must have checked the catalog, and missionIndex must be in range.
    const MapDetails& m = (*mapList)[missionIndex];
    const bool unlocked = isUnlocked(missionIndex);
    if (unlocked) {
        if (PlayerInfo* info = profile()) {
            // A locked mission never gets here, so browsing past one keeps the last unlocked
            // mission as current.
            info->currentMissionIndex = missionIndex;
            PlayeDataManager::s_Instance()->SavePlayerInfo();
        }
        if (unlockBtn) unlockBtn->gameObject().setActive(false);
    } else {
        if (unlockBtn) unlockBtn->gameObject().setActive(true);
        if (unLockNeedText) unLockNeedText->text = std::to_string(m.unlockCost());
    }
    // Set in both cases because one image serves all missions: without the reset to white, the
    // tint of a locked mission would stay on the next unlocked one.
    if (mapPreview) mapPreview->color = unlocked ? glm::vec4(1.0f) : lockedPreviewTint;
}

void MapPreViewManager::clickNextBtn(PointerEventData&) {
    if (!catalogReady()) return;
    missionIndex += 1;
    // With 5 missions, 4 + 1 = 5 wraps to 0. One subtraction is enough, as the index moves a
    // single step.
    if (missionIndex >= mapList->Count()) missionIndex -= mapList->Count();
    showMissionPreview();
}

void MapPreViewManager::clickPrevBtn(PointerEventData&) {
    if (!catalogReady()) return;
    missionIndex -= 1;
    // With 5 missions, 0 - 1 = -1 wraps to 4. A plain remainder would not do, since -1 % 5 is -1
    // in C++.
    if (missionIndex < 0) missionIndex += mapList->Count();
    showMissionPreview();
}

void MapPreViewManager::clickUnlock(PointerEventData&) {
    if (!catalogReady() || !profile()) return;
    const MapDetails& m = (*mapList)[missionIndex];
    PlayerInfo& info = *profile();
    // A mission that is free in the catalog or already held never reaches the purchase.
    if (!m.isLocked() || UnlockShop::holds(info.unlockedMapList, missionIndex)) return;
    if (!UnlockShop::buy(info, info.unlockedMapList,
                         {missionIndex, m.unlockCost(), "map_unlocked", unlockSuccessClip, canNotAffordClip}))
        return;
    showMissionPreview(); // now unlocked: it becomes the current mission
    // The coin label belongs to the lobby's controller, so it is told to read the count again.
    if (LobbyManager::instance) LobbyManager::instance->updateCoinNum();
}

} // namespace tb
