/*
 * Arms one rocket when the battle director reports a game start, and answers the two calls the
 * rocket makes back: the cue, which plays a sound, and the launch, which locks the tanks and turns
 * the camera. The launch also starts a sequence that lets go of the camera targets two seconds
 * later, and its id stays in cleanCameraId_ until it ends or a new game start stops it.
 */
#include "airstrike/RocketManager.h"

#include "airstrike/FlyerSupport.h"
#include "airstrike/RocketFly.h"
#include "audio/UIAudioManager.h"
#include "core/I18n.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace tb {

void RocketManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("rocketIndex", rocketIndex);
    f.field("remainSecondsText", remainSecondsText);
    f.field("countDownSeconds", countDownSeconds);
    f.field("remainSecondsTitle", remainSecondsTitle);
}

void RocketManager::start() {
    if (remainSecondsTitle) remainSecondsTitle->text = I18n::textOrKey("missile_count_down");
    Ref<RocketManager> self(this);
    battleDirector().setGameStartCb([self] {
        if (self) self->onGameStart();
    });
}

void RocketManager::onGameStart() {
    RocketFly& flyer = flyerInSlot<RocketFly>(rocketIndex, "rocket");
    Ref<RocketManager> self(this);
    flyer.setFlyCb([self] {
        if (self) self->onHelicopterFlyStart();
    });
    flyer.setFlyCountDownStartCb([self] {
        if (self) self->onFlyCountDown();
    });
    // A retry within the framing of the last launch: the new round keeps its camera targets.
    stopSequence(cleanCameraId_);
    cleanCameraId_ = {};
    Log::info("init plane fly manager");
    flyer.remainSecondsText = remainSecondsText;
    flyer.Reset();
    // Replaces the rocket's own 10 seconds. Left at this manager's default of 0, the rocket
    // launches at its first due update.
    flyer.countDownSeconds = countDownSeconds;
    flyer.setEnabled(true);
    flyer.StartCountDown();
}

void RocketManager::onFlyCountDown() {
    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayRocketCountDown();
}

void RocketManager::onHelicopterFlyStart() {
    GameManager& director = battleDirector();
    director.DisableTankControl();
    director.SetCameraTarget2Enemy(rocketIndex);
    // Without the kept id, a retry 1.5 seconds after launch could not stop the wait, and the
    // camera targets would be cleared half a second into the new round.
    cleanCameraId_ = startSequence(delayCleanCameraTargets());
}

Sequence RocketManager::delayCleanCameraTargets() {
    co_await WaitSeconds{2.0f};
    cleanCameraId_ = {};
    battleDirector().ClearCameraTarget();
}

} // namespace tb
