/*
 * Ties the battle director's game start to one helicopter, and that helicopter's take-off back to
 * the director. start hands over onGameStart, which arms the flyer and gives it
 * onHelicopterFlyStart to call when it leaves the ground. cleanCameraId_ carries over between
 * rounds: it names the camera sequence still waiting, so that the next game start can stop it.
 */
#include "airstrike/HelicopterFlyManager.h"

#include "airstrike/FlyerSupport.h"
#include "airstrike/HelicopterFly.h"
#include "audio/UIAudioManager.h"
#include "core/I18n.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace tb {

void HelicopterFlyManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("helicopterIndex", helicopterIndex);
    f.field("remainSecondsText", remainSecondsText);
    f.field("countDownSeconds", countDownSeconds);
    f.field("remainSecondsTitle", remainSecondsTitle);
    f.field("textField", textField);
}

void HelicopterFlyManager::start() {
    if (remainSecondsTitle) remainSecondsTitle->text = I18n::textOrKey(textField);
    // The director calls this later, after start has returned, so the callback tests its Ref
    // before using the manager.
    Ref<HelicopterFlyManager> self(this);
    battleDirector().setGameStartCb([self] {
        if (self) self->onGameStart();
    });
}

void HelicopterFlyManager::onGameStart() {
    HelicopterFly& flyer = flyerInSlot<HelicopterFly>(helicopterIndex, "helicopter");
    Ref<HelicopterFlyManager> self(this);
    flyer.setOnHelicopterFlyStartCb([self] {
        if (self) self->onHelicopterFlyStart();
    });
    // A retry within the framing of the last flight: the new round keeps its camera targets.
    stopSequence(cleanCameraId_);
    cleanCameraId_ = {};
    Log::info("init helicopter fly manager");
    flyer.remainSecondsText = remainSecondsText;
    // Reset must come before StartCountDown because it sets enableTime to 0. Measured from 0, a
    // 10-second countdown armed at game time 30 would stand at -20 and the helicopter would leave
    // at once.
    flyer.Reset();
    flyer.countDownSeconds = countDownSeconds;
    flyer.setEnabled(true);
    flyer.StartCountDown();
}

void HelicopterFlyManager::onHelicopterFlyStart() {
    GameManager& director = battleDirector();
    director.DisableTankControl();
    director.SetCameraTarget2Enemy(helicopterIndex);
    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayPlaneEffect();
    cleanCameraId_ = startSequence(delayCleanCameraTargets());
}

Sequence HelicopterFlyManager::delayCleanCameraTargets() {
    co_await WaitSeconds{2.0f};
    cleanCameraId_ = {};
    battleDirector().ClearCameraTarget();
}

} // namespace tb
