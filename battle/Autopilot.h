#pragma once
// A bot that plays the player's tank through the same controls a player uses: it presses the
// briefing's start button, pushes the on-screen stick towards the nearest live enemy along the
// navigation mesh, stops at a range its gun can reach, and holds the fire button long enough for
// the shell to land on the target once the turret points at it. An air strike's flyer whose
// countdown runs is its target before any tank, as the mission is lost once it takes off, and so is
// a truck on its way to the player's base. After a
// lost mission it presses retry; after a win it leaves the debriefing alone.
//
// It stands in for a competent player, not a perfect one (every number below is authored on the
// template Prefabs/Autopilot): it fires only at enemies it can see, a reaction time after first
// seeing them; its charge is let go with a human error in the distance; it keeps out of the range
// in which its own shells fly over the target, keeps moving across the target's line, and falls back (shooting
// as it goes) when more tanks see it than it takes on at once or when its hit points run low; driven
// towards a corner, it breaks out across its pursuers' line, and with nowhere to go it fights.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/KeptComponent.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"

namespace tb {

class GameManager;
class GameObject;
class HelicopterFly;
class Joystick;
class RocketFly;
class TankHealth;
class TankShooting;
struct PointerEventData;

class Autopilot : public Component {
public:
    float startDelay = 0.6f;   // seconds of the briefing before start is pressed, as a player reads
    float engageRange = 16.0f; // stop driving when the target is this close and in sight
    float repathGap = 0.25f;   // seconds between two path queries
    float aimToleranceDegrees = 5.0f;
    float landingMargin = 0.6f; // aim this much short of the target's pivot: the shell hits its front
    bool retryOnLoss = true;
    float sightRange = 28.0f; // enemies farther away (or behind scenery) are not seen
    // A flyer this near is seen although sight lines over the mesh stop short of it on its pad; 0
    // always asks the sight line. Set beyond the distance the bot closes in to on a flyer.
    float nearSightDistance = 0.0f;
    float reactionSeconds = 0.0f;    // from first seeing an enemy to the first shot at it
    float reaimSeconds = 0.0f;       // from one shot to the next at the least (the gun's gap if longer)
    float rangeErrorFraction = 0.0f; // spread (standard deviation) of each shot's distance
    float minRange = 0.0f;           // nearer enemies (outside point blank) are backed away from
    float strafeDeflection = 0.0f;   // in range it drives across the target's line at this push; 0 stands
    float strafeSeconds = 2.0f;      // about this long one way before it may turn the other
    float lowHealthFraction = 0.0f;  // below this share of its hit points it falls back from what it sees
    int maxEnemiesInSight = 0;       // more enemy tanks in view than this and it falls back; 0 never
    float fallBackSeconds = 1.0f;    // it falls back until this long after the reason went out of view
    // An armed flyer is its target before the tanks in view once its countdown has this little left
    // (before any tank at all when no tank is in view).
    float flyerUrgencySeconds = 1e9f;

    void describe(FieldVisitor& f) override;
    void update() override;
    void onDisable() override;

    // What the bot drives at: an air strike flyer whose countdown runs, else the nearest truck heading
    // for the base, else the nearest live enemy.
    GameObject* nearestEnemy(GameManager& director, const glm::vec3& from) const;

private:
    void pressButtonsOfTheDialog(GameManager& director);
    void drive(GameManager& director);
    GameObject* armedFlyer(GameManager& director, float* secondsLeft = nullptr) const;
    glm::vec3 nextCorner(const glm::vec3& from, const glm::vec3& to);
    bool inSight(const glm::vec3& from, const glm::vec3& to) const;
    // Seen now: within sight range and not behind scenery; notes the time it was first seen.
    bool sees(GameObject& enemy, const glm::vec3& from);
    bool fallBack(GameManager& director, GameObject& tank, const glm::vec3& position, glm::vec2& away);
    // Seen for at least the reaction time.
    bool reacted(GameObject& enemy) const;
    void aimAndFire(GameManager& director, TankShooting& gun);

    // The stick: deflection -1..1 on each axis (stick up is world forward), or released.
    void holdStick(GameManager& director, glm::vec2 deflection);
    void releaseStick(GameManager& director);
    void pressFire(GameManager& director, TankShooting& gun);
    void releaseFire(GameManager& director, TankShooting& gun);

    float sceneStartTime_ = -1.0f;
    bool startPressed_ = false;
    float lastRetryTime_ = -100.0f;
    bool stickDown_ = false;
    bool stickDirect_ = false; // the stick did not take the pointer: its handlers are called directly
    // The ring's screen centre and radius in pixels, measured as the finger goes down (when the
    // stick measures its own centre) and kept for the press, for the stick they were measured on.
    Ref<Joystick> stickMeasured_;
    glm::vec2 stickCentre_{0.0f};
    float stickRadius_ = 0.0f;
    bool fireDown_ = false;
    Ref<GameObject> fireTarget_; // the enemy the held shot is for
    bool fireDirect_ = false;
    float firePressedAt_ = 0.0f;
    float lastPathTime_ = -100.0f;
    std::vector<glm::vec3> corners_;
    glm::vec3 pathGoal_{0.0f};
    // Getting unstuck: progress check and a sideways detour.
    glm::vec3 progressMark_{0.0f};
    float progressMarkTime_ = 0.0f;
    float detourUntil_ = 0.0f;
    float detourSign_ = 1.0f;
    // The competent player's limits.
    // Enemies in view, and since when: a handful at most, looked up many times a frame.
    struct Sightings {
        std::vector<std::pair<const GameObject*, float>> entries;
        const float* since(const GameObject* enemy) const {
            for (const auto& e : entries)
                if (e.first == enemy) return &e.second;
            return nullptr;
        }
        bool count(const GameObject* enemy) const { return since(enemy) != nullptr; }
        void note(const GameObject* enemy, float now) {
            if (!count(enemy)) entries.emplace_back(enemy, now);
        }
        void forget(const GameObject* enemy) {
            std::erase_if(entries, [enemy](const auto& e) { return e.first == enemy; });
        }
    } seenSince_;
    float shotRangeError_ = 0.0f;
    float strafeUntil_ = 0.0f;
    float strafeSign_ = 1.0f;
    bool seeded_ = false;
    float fallBackUntil_ = -1.0f;
    glm::vec2 fallBackFrom_{0.0f}; // where the tanks it falls back from were, on the ground
    Pcg32 random_;
    // Each enemy slot's flyer components, kept while no object or component comes or goes.
    struct FlyerParts {
        const GameObject* object = nullptr;
        const HelicopterFly* helicopter = nullptr;
        const RocketFly* rocket = nullptr;
    };
    mutable std::vector<FlyerParts> flyers_;
    mutable std::uint64_t flyersAt_ = 0;
    KeptComponent<TankHealth> health_; // the player tank's hit points
};

} // namespace tb
