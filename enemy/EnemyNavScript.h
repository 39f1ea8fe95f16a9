#pragma once
// Drives an enemy tank over the navigation mesh: patrols a ring of points, looks for its targets ten
// times a second, chases and fires at a target within view, and returns to its patrol point when
// the target is out of view. The hull is turned towards the next corner of the path.
//
// With `aimedFire` the enemy fights as a tank crew would: it sees a target only within view and in
// the line of sight (`needsSight`), waits its reaction time, keeps to the band of distances its gun
// can reach (closer than `minRange` its shells fly over the target, so it backs off; beyond
// `engageRange` it closes in), turns the hull at `turnSpeed` towards where the target will be when
// the shell lands, and charges the force that carries the shell there, off by a per-shot error.
// A target nearer than `nearSenseDistance` is noticed even where the mesh's edges cut the sight line
// (a tank pushed off the mesh into a nook beside the crew). A target so near that a shell at the
// least force flies over it is fired at with the gun lowered, by up to `maxGunDepression` degrees.
// A target that slips out of sight is looked for where it was last seen for `searchSeconds`. An enemy
// that has had no contact with the player for `huntAfterSeconds` drives to the player's base to look.
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "enemy/GunLaying.h"
#include "platform/core/Component.h"
#include "platform/core/KeptComponent.h"
#include "platform/core/Random.h"

namespace tb {

class NavMeshAgent;
class ParticleSystem;
class Rigidbody;
class TankShooting;

class EnemyNavScript : public Component {
public:
    Ref<GameObject> point;      // parent of the patrol points, set by the battle director
    bool chasePlayer = true;    // false: patrols only, never chases or fires
    float viewDistance = 30.0f; // a target this close or closer is chased
    float viewGap = 0.1f;       // seconds between two target checks
    // The objects this enemy looks for: the battle director's list, shared by every enemy, read only.
    const std::vector<Ref<GameObject>>* targets = nullptr;
    int startPatrolIndex = 0; // first patrol point, set by the tank slot

    // The crew's gunnery (all authored on the enemy templates; the defaults keep the plain chase).
    bool aimedFire = false;            // aim by ballistics and lead instead of the charge-by-distance rule
    bool needsSight = false;           // scenery between the enemy and the target hides it
    float engageRange = 20.0f;         // aimed fire: farther targets are closed in on
    float minRange = 9.0f;             // aimed fire: nearer targets are backed away from
    float turnSpeed = 0.0f;            // degrees per second the hull turns while aiming; 0 turns at once
    float reactionSeconds = 0.0f;      // from first seeing a target to the first shot at it
    float aimErrorDegrees = 0.0f;      // spread (standard deviation) of each shot's heading
    float rangeErrorFraction = 0.0f;   // spread of each shot's distance, as a fraction of it
    float leadFraction = 1.0f;         // share of the target's motion during the flight that is led
    float fireToleranceDegrees = 4.0f; // the hull must point this close to the aim to let go
    float searchSeconds = 0.0f;        // how long a target that slipped out of sight is looked for
    float nearSenseDistance = 0.0f;    // a target this near is seen whatever the sight line says; 0 never
    float maxGunDepression = 0.0f;     // degrees the gun may be lowered for a near target; 0 a fixed gun
    // Aimed fire: after this long without contact with the target (since its controls came on, the
    // last fight or the last look), the enemy leaves its patrol for the place the player's tank
    // started from (the player's base) and looks there; 0 never.
    float huntAfterSeconds = 0.0f;

    void describe(FieldVisitor& f) override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    void checkRobotRoute();
    // Tests one target, switches between chase and patrol, returns the vector to the target.
    glm::vec3 checkTarget(GameObject* player);
    // Remaining path length while chasing; -1 while patrolling, while the path is pending, or when
    // the distance is unknown.
    float getRemainDistance() const;

    bool isPatrolling() const { return patrol; }
    bool isHunting() const { return hunting; }
    int patrolIndex() const { return index; }
    GameObject* chasedTarget() const { return currentTarget.get(); }
    // Aimed fire: whether the chased target was in view at the last check (false while searching).
    bool seesTarget() const { return targetInView; }
    // Whether `target` is in view of this enemy now: within the view distance and, with `needsSight`,
    // not hidden by scenery (or within the near-sense distance).
    bool canSee(const GameObject& target) const;
    // Degrees the gun is lowered below its rest now (aimed fire at a near target).
    float gunDepression() const { return depression; }

private:
    void fightStep(float now);
    bool huntStep(float now);
    bool friendInTheWay(const glm::vec3& aim) const;
    void turnHullTowards(const glm::vec3& at, float maxDegrees);
    glm::vec3 aimPoint(float force, const glm::vec3& muzzle, const glm::vec3& direction) const;
    struct MuzzlePose {
        glm::vec3 at, direction;
    };
    std::optional<MuzzlePose> layGun(float horizontalDistance);
    void setGunDepression(float degrees);
    void drawShotErrors();

    std::vector<Ref<GameObject>> points;
    Ref<NavMeshAgent> agent;
    int index = 0;
    float lastViewTime = 0.0f;
    bool patrol = true;
    Ref<Rigidbody> m_Rigidbody;
    std::vector<Ref<ParticleSystem>> m_particleSystems;
    Ref<GameObject> currentTarget;
    Ref<TankShooting> gun;
    // Aimed fire.
    bool targetInView = false;
    float seenSince = 0.0f;
    float lastSeenTime = -1e9f;
    glm::vec3 lastSeenAt{0.0f};
    float shotYawError = 0.0f;   // degrees, drawn afresh after every shot
    float shotRangeError = 0.0f; // fraction
    bool errorsDrawn = false;
    float quietSince = 0.0f; // controls on, last contact with the target, or last look at its base
    float lastMoveTime = -1e9f;
    float sidestepUntil = -1e9f;
    float tooCloseSince = 0.0f; // the last time the target was at least minRange away
    bool baseKnown = false;
    glm::vec3 base{0.0f};
    bool hunting = false;
    Ref<GameObject> gunPivot; // the muzzles' parent, turned about its right axis to lower them
    glm::quat gunRest{1.0f, 0.0f, 0.0f, 0.0f};
    float depression = 0.0f;
    GunLaying laying;
    Pcg32 random;
    mutable KeptComponent<Rigidbody> targetBody_; // the chased target's, whose speed leads the aim
};

} // namespace tb
