#include "airstrike/FlyerSupport.h"

#include <cmath>

#include "battle/TankHealth.h"
#include "platform/anim/Animator.h"

namespace tb {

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
