#include "airstrike/HelicopterFly.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "airstrike/FlyerSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace tb {

void HelicopterFly::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("countDownSeconds", countDownSeconds);
    f.field("helicopterRotor", helicopterRotor);
    f.field("helicopterBackRotor", helicopterBackRotor);
    f.field("updateGap", updateGap);
    f.field("remainSecondsText", remainSecondsText);
}

void HelicopterFly::start() { animator = getComponent<Animator>(); }

void HelicopterFly::onEnable() { enableTime = Time::time(); }

void HelicopterFly::StartCountDown() { enableTime = Time::time(); }

void HelicopterFly::Reset() {
    enableTime = 0.0f;
    flyStart = false;
    lastUpdateTime = 0.0f;
    setPartAnimatorEnabled(helicopterBackRotor, false);
    if (!helicopterRotor) throw std::logic_error(fmt::format("helicopter {} has no main rotor", gameObject().name()));
    setPartAnimatorEnabled(helicopterRotor, false);
}

void HelicopterFly::update() {
    const float now = Time::time();
    if (now - lastUpdateTime <= updateGap) return;
    lastUpdateTime = now;

    if (flyStart) {
        const float elapsed = now - engineStartTime;
        if (animator) animator->setFloat("engineStartTime", elapsed);
        Log::info(fmt::format("engineStartTime{}", elapsed));
        return;
    }

    const float passed = now - enableTime;
    const float remain = countDownSeconds - passed;
    Log::info(fmt::format("time passed{}time remain{}", passed, remain));
    if (remain <= 0.0f) {
        flyOff();
    } else if (remainSecondsText) {
        remainSecondsText->text = wholeSecondsLeft(remain);
    }
}

void HelicopterFly::flyOff() {
    if (flyerIsDestroyed(*this)) return;
    if (remainSecondsText) remainSecondsText->text = wholeSecondsLeft(0.0f); // "0"
    if (animator) animator->setEnabled(true);
    setPartAnimatorEnabled(helicopterBackRotor, true);
    setPartAnimatorEnabled(helicopterRotor, true);
    flyStart = true;
    engineStartTime = Time::time();
    if (helicopterFlyCb) helicopterFlyCb();
}

} // namespace tb
