/*
 * Runs the lobby around one flag, showTank, which both click handlers read to choose between
 * switching panels and leaving. Set-up is entered from awake: it publishes the instance, binds the
 * two buttons and shows the garage, either at once or from a sequence that waits for the profile.
 * Other lobby classes come back in through updateCoinNum after a purchase.
 */
#include "lobby/LobbyManager.h"

#include <string>

#include "core/GameSettings.h"
#include "core/I18n.h"
#include "lobby/VungleInit.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

// Asks for more than the service: the player data must be there too, because callers dereference
// it straight after this test.
bool profileReady() { return PlayeDataManager::s_InstanceExists() && PlayeDataManager::s_Instance()->getPlayerInfo(); }

void setActive(const Ref<Image>& panel, bool active) {
    if (panel) panel->gameObject().setActive(active);
}

} // namespace

void LobbyManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_TankPreViewPanel", m_TankPreViewPanel);
    f.field("m_MissionPreViewPanel", m_MissionPreViewPanel);
    f.field("m_BackBtn", m_BackBtn);
    f.field("m_ContinueBtn", m_ContinueBtn);
    f.field("m_CoinText", m_CoinText);
    f.field("m_BackBtnText", m_BackBtnText);
    f.field("mapList", mapList);
}

void LobbyManager::onLobbyStart() {
    instance = this;
    registedBtnClick(m_ContinueBtn.get(), [this](PointerEventData& e) { clickContinueBtn(e); });
    registedBtnClick(m_BackBtn.get(), [this](PointerEventData& e) { clickBackBtn(e); });
    if (PlayeDataManager::s_InstanceExists()) {
        showTankPreView();
        updateCoinNum();
    } else {
        // The buttons are already bound at this point; just the first display waits.
        startSequence(WaitForPlayerInfoLoad());
    }
}

void LobbyManager::start() {
    // The second ad network, once per run (a later lobby visit repeats the call harmlessly).
    if (VungleInit* network = VungleInit::instance.get()) network->init();
}

Sequence LobbyManager::WaitForPlayerInfoLoad() {
    Log::info("Waiting for playerInfo.");
    co_await WaitUntil{[] { return profileReady(); }};
    Log::info("playerInfo. ready");
    showTankPreView();
    updateCoinNum();
}

void LobbyManager::updateCoinNum() {
    if (!m_CoinText || !profileReady()) return;
    m_CoinText->text = std::to_string(PlayeDataManager::s_Instance()->getPlayerInfo()->coin);
}

void LobbyManager::showTankPreView() {
    if (m_BackBtnText) m_BackBtnText->text = I18n::textOrKey("quit");
    // Has to change together with the panels, since the click handlers go by this flag and not by
    // which panel is active.
    showTank = true;
    setActive(m_TankPreViewPanel, true);
    setActive(m_MissionPreViewPanel, false);
}

void LobbyManager::showMissionPreView() {
    if (m_BackBtnText) m_BackBtnText->text = I18n::textOrKey("back");
    showTank = false;
    setActive(m_TankPreViewPanel, false);
    setActive(m_MissionPreViewPanel, true);
}

void LobbyManager::clickContinueBtn(PointerEventData&) {
    if (showTank) {
        showMissionPreView(); // the garage has already stored the chosen tank
        return;
    }
    GameSettings* settings = GameSettings::s_Instance();
    if (!profileReady() || !settings || !mapList) {
        Log::error("lobby continue needs the profile, the mission holder and the mission catalog");
        return;
    }
    // Mission select writes this index when it displays an unlocked mission. If mission 2 is
    // unlocked and the player browses on to a locked mission 3, the index is still 2 and continue
    // starts mission 2.
    const int i = PlayeDataManager::s_Instance()->getPlayerInfo()->currentMissionIndex;
    const MapDetails& map = (*mapList)[i];
    // Stored before the load is requested, because the scene path does not say which catalog entry
    // was chosen.
    settings->SetMapIndex(i);
    Runtime::current().loadScene(map.scenePath());
}

void LobbyManager::clickBackBtn(PointerEventData&) {
    if (!showTank) {
        showTankPreView();
        return;
    }
    Log::info("quit game!");
    Application::quit();
}

void LobbyManager::registedBtnClick(Button* btn, std::function<void(PointerEventData&)> callback) {
    if (!btn) return;
    EventTrigger* trigger = btn->getComponent<EventTrigger>();
    if (!trigger) trigger = btn->gameObject().addComponent<EventTrigger>();
    EventTrigger::Entry entry;
    entry.eventID = EventTriggerType::PointerClick;
    entry.callback.push_back(std::move(callback));
    // Drops entries added by other code too, so an extra handler for the same button has to be
    // added after this call.
    trigger->triggers.clear();
    trigger->triggers.push_back(std::move(entry));
}

} // namespace tb
