#include "lobby/LobbyAutopilot.h"

#include "battle/GameManager.h"
#include "core/ClickBinding.h"
#include "lobby/LobbyDialogManager.h"
#include "lobby/LobbyManager.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// Set once a lobby has had a bot: the campaign run goes on in the missions it starts.
bool g_campaign = false;

} // namespace

void LobbyAutopilot::attachToScene() {
    Runtime& runtime = Runtime::current();
    const bool lobby = runtime.findComponent<LobbyManager>(true) != nullptr;
    const bool mission = runtime.findComponent<GameManager>(true) != nullptr;
    if (lobby) g_campaign = true;
    if (lobby || (mission && g_campaign)) runtime.createObject("LobbyAutopilot")->addComponent<LobbyAutopilot>();
}

void LobbyAutopilot::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("stepDelay", stepDelay);
    f.field("debriefingSeconds", debriefingSeconds);
}

void LobbyAutopilot::update() {
    if (left_) return;
    if (LobbyManager::instance) driveLobby();
    else if (GameManager::instance) leaveWonDebriefing();
}

void LobbyAutopilot::driveLobby() {
    const float now = Time::unscaledTime();
    if (lastStepAt_ < 0.0f) lastStepAt_ = now; // a look at the lobby before the first press
    if (now - lastStepAt_ < stepDelay) return;
    // A hint in the way (a failed save, say) is read and closed first.
    if (LobbyDialogManager* dialog = LobbyDialogManager::instance.get();
        dialog && dialog->m_Dialog && dialog->m_Dialog->activeInHierarchy() && dialog->m_CloseBtn) {
        lastStepAt_ = now;
        pressButton(dialog->m_CloseBtn->gameObject());
        return;
    }
    LobbyManager& lobby = *LobbyManager::instance;
    if (!lobby.m_ContinueBtn || !lobby.m_ContinueBtn->gameObject().activeInHierarchy()) return;
    lastStepAt_ = now;
    Log::info(lobby.showTank ? "lobby autopilot: continue in the garage"
                             : "lobby autopilot: continue in mission select");
    if (!lobby.showTank) left_ = true; // the mission's scene loads at the end of this frame
    pressButton(lobby.m_ContinueBtn->gameObject());
}

void LobbyAutopilot::leaveWonDebriefing() {
    GameManager& director = *GameManager::instance;
    if (!director.roundWinner() || director.roundRunning()) {
        wonAt_ = -1.0f; // a retry starts the watch again
        return;
    }
    const float now = Time::unscaledTime();
    if (wonAt_ < 0.0f) wonAt_ = now;
    if (now - wonAt_ < debriefingSeconds || !director.quitBtn) return;
    Log::info("lobby autopilot: back to the lobby after the win");
    left_ = true;
    pressButton(director.quitBtn->gameObject());
}

} // namespace tb
