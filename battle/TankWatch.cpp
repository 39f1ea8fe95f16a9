#include "battle/TankWatch.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"

namespace tb {

void TankWatch::poll() {
    hits_.clear();
    shots_.clear();
    GameManager* director = GameManager::instance.get();
    if (!director) return;
    for (size_t i = 0; i < director->m_Tanks.size(); ++i) look(director->m_Tanks[i].m_Instance.get(), i == 0);
    for (const TankManager& slot : director->m_EnemyTanks) look(slot.m_Instance.get(), false);
    std::erase_if(seen_, [](const Seen& s) { return !s.health; });
}

const TankWatch::Parts& TankWatch::partsOf(GameObject& tank) {
    // Any object or component gone bumps the stamp, so no pointer here outlives what it points at.
    static std::vector<Parts> parts;
    static std::uint64_t stamp = 0;
    if (stamp != GameObject::structureStamp()) {
        parts.clear();
        stamp = GameObject::structureStamp();
    }
    for (const Parts& p : parts)
        if (p.tank == &tank) return p;
    parts.push_back({&tank, tank.getComponent<TankHealth>(), tank.getComponent<TankShooting>()});
    return parts.back();
}

void TankWatch::look(GameObject* tank, bool player) {
    if (!tank) return;
    const Parts& parts = partsOf(*tank);
    TankHealth* health = parts.health;
    if (!health) return;
    TankShooting* gun = parts.gun;
    const float shotAt = gun ? gun->lastShotTime() : 0.0f;
    auto it = std::find_if(seen_.begin(), seen_.end(), [health](const Seen& s) { return s.health.get() == health; });
    if (it == seen_.end()) {
        seen_.push_back({health, gun, health->currentHealth(), shotAt, health->isDead()});
        return;
    }
    // Hit points only ever fall between activations; a rise is a reset of the slot.
    if (health->currentHealth() < it->hitPoints)
        hits_.push_back({tank, it->hitPoints - health->currentHealth(), health->isDead() && !it->dead, player});
    if (gun && shotAt != it->lastShot) shots_.push_back({tank, gun});
    it->hitPoints = health->currentHealth();
    it->lastShot = shotAt;
    it->dead = health->isDead();
}

} // namespace tb
