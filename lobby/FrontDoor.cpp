/*
 * Shows the player's coins and current mission, and starts that mission from the play button.
 * start() wires the button at once but fills the labels only when the profile is there, either
 * directly or through a sequence that waits for it. The click reads the profile again, so it uses
 * the mission index of that moment.
 */
#include "lobby/FrontDoor.h"

#include <string>

#include "core/ClickBinding.h"
#include "core/GameSettings.h"
#include "core/I18n.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

// Both parts are needed: the service can exist before its player info does. showProfile()
// dereferences the info without a check, so call it only after this has returned true.
bool profileReady() {
    return PlayeDataManager::s_InstanceExists() && PlayeDataManager::s_Instance()->getPlayerInfo();
}

} // namespace

void FrontDoor::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("playBtn", playBtn);
    f.field("playBtnText", playBtnText);
    f.field("coinText", coinText);
    f.field("missionText", missionText);
    f.field("mapList", mapList);
}

void FrontDoor::start() {
    if (playBtnText) playBtnText->text = I18n::textOrKey("continue");
    if (playBtn) appendClickEntry(playBtn->gameObject(), [this](PointerEventData& e) { clickPlayBtn(e); });
    if (profileReady()) showProfile();
    else startSequence(WaitForPlayerInfoLoad());
}

Sequence FrontDoor::WaitForPlayerInfoLoad() {
    Log::info("Waiting for playerInfo.");
    co_await WaitUntil{[] { return profileReady(); }};
    Log::info("playerInfo. ready");
    showProfile();
}

void FrontDoor::showProfile() {
    const PlayerInfo& info = *PlayeDataManager::s_Instance()->getPlayerInfo();
    if (coinText) coinText->text = std::to_string(info.coin);
    if (missionText && mapList) {
        const MapDetails& map = (*mapList)[info.currentMissionIndex];
        missionText->text = I18n::format("mission", map.missionId());
    }
}

void FrontDoor::clickPlayBtn(PointerEventData&) {
    GameSettings* settings = GameSettings::s_Instance();
    // The button is live before the profile has arrived, so an early click ends here with a log
    // line and can simply be repeated.
    if (!profileReady() || !settings || !mapList) {
        Log::info("front door: the profile or the mission holder is not ready");
        return;
    }
    int index = PlayeDataManager::s_Instance()->getPlayerInfo()->currentMissionIndex;
    const MapDetails& map = (*mapList)[index];
    // Stored before the load is requested, so the selection is in place before the mission's scene
    // starts.
    settings->SetMapIndex(index);
    Runtime::current().loadScene(map.scenePath());
}

} // namespace tb
