#pragma once
// What happened to the battle's tanks since the last look: hits (hit points lost, and whether the
// hit killed) and shots fired, found by comparing each slot's hit points and last shot time with
// the values seen before. The battle's effects (flash, numbers, shake, wrecks, muzzle flash) each
// keep one, so none of them needs a hook in the tanks' own components.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"

namespace tb {

class GameManager;
class GameObject;
class TankHealth;
class TankShooting;

class TankWatch {
public:
    struct Hit {
        GameObject* tank;
        float damage;
        bool killed;
        bool player; // the player's own tank (player-side slot 0)
    };
    struct Shot {
        GameObject* tank;
        TankShooting* gun;
    };

    // Looks at every tank of the current battle director once; the first look only takes note.
    void poll();
    // Called wherever a tank's hit points, death or last shot change. A watch that has seen every
    // change so far, of the same tanks, has nothing new to find and does not look again.
    static void tankChanged() { ++s_changes; }
    const std::vector<Hit>& hits() const { return hits_; }
    const std::vector<Shot>& shots() const { return shots_; }

private:
    struct Seen {
        Ref<TankHealth> health;
        Ref<TankShooting> gun;
        float hitPoints;
        float lastShot;
        bool dead;
    };
    struct Cursor {
        size_t parts = 0, seen = 0;
    };
    void look(GameObject* tank, bool player, Cursor& cursor);

    // Each tank's health and gun, found again once objects or components have come or gone. Every
    // watch asks for the same tanks in a frame, so one list serves them all.
    struct Parts {
        const GameObject* tank;
        TankHealth* health;
        TankShooting* gun;
    };
    static const Parts& partsOf(GameObject& tank, size_t& cursor);
    bool sameAsLastLook(const GameManager& director) const;
    void noteLook(const GameManager& director);

    std::vector<Seen> seen_;
    std::vector<Hit> hits_;
    std::vector<Shot> shots_;

    static inline std::uint64_t s_changes = 1;
    // What the last full look saw: the changes, objects and components so far, and the slots' tanks.
    std::uint64_t lookedAtChanges_ = 0;
    std::uint64_t lookedAtStructure_ = 0;
    const GameManager* lookedAtDirector_ = nullptr;
    std::vector<const GameObject*> lookedAtTanks_;
};

} // namespace tb
