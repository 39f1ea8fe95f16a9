/*
 * Turns the tanks' current state into events by comparing it with remembered values. poll()
 * empties both lists, leaves early when nothing can have changed, and otherwise runs look() over
 * the player-side slots and then the enemy ones. look() takes the components from partsOf(), a
 * list shared by every watch, while seen_ holds this watch's own baselines. Events last only until
 * the next poll().
 */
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
    // Leaving here comes after the lists are cleared, so a quiet frame reports nothing instead of
    // repeating the last events.
    if (sameAsLastLook(*director)) return;
    Cursor cursor;
    for (size_t i = 0; i < director->m_Tanks.size(); ++i) look(director->m_Tanks[i].m_Instance.get(), i == 0, cursor);
    for (const TankManager& slot : director->m_EnemyTanks) look(slot.m_Instance.get(), false, cursor);
    std::erase_if(seen_, [](const Seen& s) { return !s.health; });
    noteLook(*director);
}

bool TankWatch::sameAsLastLook(const GameManager& director) const {
    if (lookedAtChanges_ != s_changes || lookedAtStructure_ != GameObject::structureStamp() ||
        lookedAtDirector_ != &director || lookedAtTanks_.size() != director.m_Tanks.size() + director.m_EnemyTanks.size())
        return false;
    size_t i = 0;
    for (const TankManager& slot : director.m_Tanks)
        if (lookedAtTanks_[i++] != slot.m_Instance.get()) return false;
    for (const TankManager& slot : director.m_EnemyTanks)
        if (lookedAtTanks_[i++] != slot.m_Instance.get()) return false;
    return true;
}

void TankWatch::noteLook(const GameManager& director) {
    lookedAtChanges_ = s_changes;
    lookedAtStructure_ = GameObject::structureStamp();
    lookedAtDirector_ = &director;
    lookedAtTanks_.clear();
    for (const TankManager& slot : director.m_Tanks) lookedAtTanks_.push_back(slot.m_Instance.get());
    for (const TankManager& slot : director.m_EnemyTanks) lookedAtTanks_.push_back(slot.m_Instance.get());
}

// Both lists keep the order the tanks are looked at in, which is the same every time: the entry
// after the last one found is tried first.
template <class List, class Match>
static auto findFrom(List& list, size_t& cursor, Match match) {
    // A miss leaves the cursor one past the old size, which is the new end once the caller
    // appends: on an empty list the first tank sets it to 1 and becomes entry 0.
    auto it = cursor < list.size() && match(list[cursor]) ? list.begin() + static_cast<std::ptrdiff_t>(cursor)
                                                         : std::find_if(list.begin(), list.end(), match);
    cursor = static_cast<size_t>(it - list.begin()) + 1;
    return it;
}

const TankWatch::Parts& TankWatch::partsOf(GameObject& tank, size_t& cursor) {
    // Any object or component gone bumps the stamp, so no pointer here outlives what it points at.
    static std::vector<Parts> parts;
    static std::uint64_t stamp = 0;
    if (stamp != GameObject::structureStamp()) {
        parts.clear();
        stamp = GameObject::structureStamp();
    }
    auto it = findFrom(parts, cursor, [&tank](const Parts& p) { return p.tank == &tank; });
    if (it != parts.end()) return *it;
    // A missing component is stored as null too, so it is not searched for again until the stamp
    // moves. The returned reference holds only until the next call, which may grow or clear the
    // list.
    parts.push_back({&tank, tank.getComponent<TankHealth>(), tank.getComponent<TankShooting>()});
    return parts.back();
}

void TankWatch::look(GameObject* tank, bool player, Cursor& cursor) {
    if (!tank) return;
    const Parts& parts = partsOf(*tank, cursor.parts);
    TankHealth* health = parts.health;
    if (!health) return;
    TankShooting* gun = parts.gun;
    const float shotAt = gun ? gun->lastShotTime() : 0.0f;
    auto it = findFrom(seen_, cursor.seen, [health](const Seen& s) { return s.health.get() == health; });
    if (it == seen_.end()) {
        // The first sight of a tank only sets its baseline; earlier damage or shots are not
        // reported.
        seen_.push_back({health, gun, health->currentHealth(), shotAt, health->isDead()});
        return;
    }
    // Hit points only ever fall between activations; a rise is a reset of the slot.
    if (health->currentHealth() < it->hitPoints)
        hits_.push_back({tank, it->hitPoints - health->currentHealth(), health->isDead() && !it->dead, player});
    // Several shots between two polls give one entry. Hits add up likewise: 100 points falling to
    // 70 is one hit of 30.
    if (gun && shotAt != it->lastShot) shots_.push_back({tank, gun});
    it->hitPoints = health->currentHealth();
    it->lastShot = shotAt;
    it->dead = health->isDead();
}

} // namespace tb
