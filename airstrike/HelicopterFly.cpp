/*
 * Takes one helicopter from its countdown into flight, with flyStart choosing the branch that
 * update follows. On the ground the time left is measured from enableTime; in the air the
 * animation gets the time since engineStartTime, which flyOff sets. Text, duration and callback
 * come from the controller before the countdown begins.
 */
#include "airstrike/HelicopterFly.h"

#include <stdexcept>

#include <fmt/format.h>

#include "airstrike/FlyerSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameTime.h"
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
    // Zero makes the first update after arming due at once, provided game time is already past
    // updateGap.
    lastUpdateTime = 0.0f;
    setPartAnimatorEnabled(helicopterBackRotor, false);
    if (!helicopterRotor) throw std::logic_error(fmt::format("helicopter {} has no main rotor", gameObject().name()));
    setPartAnimatorEnabled(helicopterRotor, false);
}

void HelicopterFly::update() {
    if (!flyerUpdateDue(lastUpdateTime, updateGap)) return;
    if (flyStart) {
        advanceFlight(animator.get(), engineStartTime);
        return;
    }
    const float remain = countDownRemain(enableTime, countDownSeconds);
    if (remain <= 0.0f) {
        flyOff();
    } else if (remainSecondsText) {
        remainSecondsText->text = wholeSecondsLeft(remain);
    }
}

void HelicopterFly::flyOff() {
    // flyStart stays false on this return, so a later due update with no time left ends up at this
    // check again.
    if (flyerIsDestroyed(*this)) return;
    if (remainSecondsText) remainSecondsText->text = wholeSecondsLeft(0.0f); // "0"
    if (animator) animator->setEnabled(true);
    setPartAnimatorEnabled(helicopterBackRotor, true);
    setPartAnimatorEnabled(helicopterRotor, true);
    // Set before the callback runs, so a controller that asks isFlying from inside it gets true.
    flyStart = true;
    engineStartTime = Time::time();
    if (helicopterFlyCb) helicopterFlyCb();
}

} // namespace tb
