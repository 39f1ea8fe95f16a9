#include "battle/FireChargeRing.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/TankShooting.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {

void FireChargeRing::awake() {
    m_Ring = getComponent<Image>();
    if (m_Ring) m_Ring->fillAmount = 0.0f; // nothing charges before the battle starts
}

float FireChargeRing::chargeFraction(const TankShooting* gun) {
    if (!gun) return 0.0f;
    const float range = gun->m_MaxLaunchForce - gun->m_MinLaunchForce;
    if (range <= 0.0f) return 0.0f;
    return std::clamp((gun->currentLaunchForce() - gun->m_MinLaunchForce) / range, 0.0f, 1.0f);
}

TankShooting* FireChargeRing::playerGun() const {
    GameManager* director = GameManager::instance.get();
    if (!director || director->m_Tanks.empty()) return nullptr;
    const TankManager& slot = director->m_Tanks.front();
    // A dead tank's object is deactivated; its gun no longer charges.
    if (!slot.m_Instance || !slot.m_Instance->activeInHierarchy()) return nullptr;
    return slot.instanceGun();
}

void FireChargeRing::lateUpdate() {
    // A fill only the picture shows: not when nothing shows or writes the scene's look.
    if (!m_Ring || !Runtime::current().lookSeen()) return;
    m_Ring->fillAmount = chargeFraction(playerGun());
}

} // namespace tb
