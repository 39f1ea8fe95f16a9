/*
 * Takes one rocket through waiting, cue and flight, tracked by two flags: countDown once the cue
 * is given and flyStart once it has launched. At a due update the flags and the time left decide
 * which step runs. Both controller callbacks are called after their flag is set, so they see the
 * new state.
 */
#include "airstrike/RocketFly.h"

#include <stdexcept>

#include <fmt/format.h>

#include "airstrike/FlyerSupport.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameTime.h"
#include "platform/ui/Graphic.h"

namespace tb {

void RocketFly::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("idleParticle", idleParticle);
    f.field("flyParticle", flyParticle);
    f.field("countDownSeconds", countDownSeconds);
    f.field("updateGap", updateGap);
    f.field("remainSecondsText", remainSecondsText);
}

GameObject& RocketFly::required(const Ref<GameObject>& effect, const char* what) const {
    if (!effect) throw std::logic_error(fmt::format("rocket {} has no {}", gameObject().name(), what));
    return *effect;
}

void RocketFly::start() { animator = getComponent<Animator>(); }

void RocketFly::onEnable() { enableTime = Time::time(); }

void RocketFly::StartCountDown() { enableTime = Time::time(); }

void RocketFly::Reset() {
    flyStart = false;
    countDown = false;
    enableTime = 0.0f;
    lastUpdateTime = 0.0f;
    // The controller calls Reset before it enables the rocket, so a missing effect throws at
    // arming and not in the middle of a launch.
    required(idleParticle, "idle effect").setActive(true);
    required(flyParticle, "exhaust effect").setActive(false);
}

void RocketFly::update() {
    if (!flyerUpdateDue(lastUpdateTime, updateGap)) return;
    if (flyStart) {
        advanceFlight(animator.get(), engineStartTime);
        return;
    }
    const float remain = countDownRemain(enableTime, countDownSeconds);
    if (remain <= 0.0f) {
        launch();
        return;
    }
    // A countdown of 20 seconds gives the cue at the first due update after more than 9 have
    // passed; one of 10 gives it at the first due update. If that update already finds no time
    // left, the launch comes first and there is no cue.
    if (remain < kCueSeconds && !countDown) {
        countDown = true;
        if (flyCountDownCb) flyCountDownCb();
    }
    if (remainSecondsText) remainSecondsText->text = wholeSecondsLeft(remain);
}

void RocketFly::launch() {
    if (flyerIsDestroyed(*this)) return;
    if (remainSecondsText) remainSecondsText->text = wholeSecondsLeft(0.0f); // "0"
    required(flyParticle, "exhaust effect").setActive(true);
    required(idleParticle, "idle effect").setActive(false);
    flyStart = true;
    engineStartTime = Time::time();
    if (animator) animator->setEnabled(true);
    if (flyCb) flyCb();
}

} // namespace tb
