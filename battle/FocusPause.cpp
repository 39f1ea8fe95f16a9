#include "battle/FocusPause.h"

#include <exception>

#include "battle/GameManager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace tb {

void FocusPause::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("pausedBattle", pausedBattle_);
}

void FocusPause::onEnable() {
    subscription_ = Application::pauseChanged().add([this](bool lost) {
        // Raised from the window's event pump, outside any frame step: a failure is logged here.
        try {
            onFocusChanged(lost);
        } catch (const std::exception& e) {
            Log::error(gameObject().name() + " FocusPause: " + e.what());
        }
    });
    // The window may already be away when the scene comes up.
    if (Application::isPaused()) onFocusChanged(true);
}

void FocusPause::onDisable() {
    Application::pauseChanged().remove(subscription_);
    subscription_ = 0;
    // Leaving the scene never leaves the sound held.
    if (audioHeld_) AudioEngine::main().setPaused(false);
    audioHeld_ = false;
}

bool FocusPause::battleInPlay() {
    GameManager* director = GameManager::instance.get();
    if (!director || !director->roundRunning() || Time::timeScale() == 0.0f) return false;
    // The briefing, the pause menu and the debriefing already hold the battle.
    return !(director->dialogPanel && director->dialogPanel->gameObject().activeInHierarchy());
}

void FocusPause::onFocusChanged(bool lost) {
    AudioEngine::main().setPaused(lost);
    audioHeld_ = lost;
    if (!lost) return;
    pausedBattle_ = battleInPlay();
    if (!pausedBattle_) return;
    Log::info("focus lost: battle paused");
    PointerEventData none;
    GameManager::instance->clickPauseBtn(none);
}

} // namespace tb
