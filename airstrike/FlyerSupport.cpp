/*
 * Holds the steps that both flyers share in their updates and at take-off, and the lookup their
 * controllers use to reach the battle. An update first has to pass flyerUpdateDue, then goes on to
 * advanceFlight or countDownRemain, and flyerIsDestroyed is asked when the countdown has run out.
 * The timestamps belong to the flyer and are passed in.
 */
#include "airstrike/FlyerSupport.h"

#include <cmath>

#include "battle/TankHealth.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"

namespace tb {

bool flyerUpdateDue(float& lastUpdateTime, float gap) {
    const float now = Time::time();
    // The gap must be exceeded: with the last update at 2.0 and a gap of 0.5, a call at 2.5 still
    // returns false.
    if (now - lastUpdateTime <= gap) return false;
    lastUpdateTime = now;
    return true;
}

void advanceFlight(Animator* flight, float engineStartTime) {
    const float elapsed = Time::time() - engineStartTime;
    if (flight) flight->setFloat("engineStartTime", elapsed);
    Log::info(fmt::format("engineStartTime{}", elapsed));
}

float countDownRemain(float enableTime, float countDownSeconds) {
    const float passed = Time::time() - enableTime;
    const float remain = countDownSeconds - passed;
    Log::info(fmt::format("time passed{}time remain{}", passed, remain));
    return remain;
}

// With 0.3 seconds left this already gives "0", a moment before take-off.
std::string wholeSecondsLeft(float remain) { return std::to_string(static_cast<long>(std::floor(remain))); }

void setPartAnimatorEnabled(const Ref<GameObject>& part, bool enabled) {
    if (!part) return;
    if (Animator* spin = part->getComponent<Animator>()) spin->setEnabled(enabled);
}

bool flyerIsDestroyed(const Component& flyer) {
    const TankHealth* health = flyer.getComponent<TankHealth>();
    return !flyer.gameObject().activeInHierarchy() || (health && health->isDead());
}

GameManager& battleDirector() {
    if (!GameManager::instance) throw std::logic_error("an air strike needs the battle director");
    return *GameManager::instance;
}

} // namespace tb
