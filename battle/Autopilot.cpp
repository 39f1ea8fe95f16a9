#include "battle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "airstrike/FlyerSupport.h"
#include "airstrike/HelicopterFly.h"
#include "airstrike/RocketFly.h"
#include "battle/Ballistics.h"
#include "battle/GameManager.h"
#include "battle/Joystick.h"
#include "battle/TankHealth.h"
#include "battle/TankManager.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// Pointer numbers of the bot's two fingers, apart from the mouse and real fingers.
constexpr int kStickPointer = 901;
constexpr int kFirePointer = 902;
// Nearer than this an enemy is hit by the blast of a shell fired at once (shell blasts reach 4-5 units).
constexpr float kPointBlankDistance = 3.0f;
// A corner this close counts as reached; the next one is steered for.
constexpr float kCornerReached = 1.2f;
// While driving, less progress than this within kProgressWindow seconds means the tank is stuck.
constexpr float kProgressWindow = 1.5f;
constexpr float kMinProgress = 1.0f;
constexpr float kDetourSeconds = 0.8f;
constexpr float kDetourDegrees = 70.0f;
// A small push that turns the hull to a heading while barely moving (auto-aim off).
constexpr float kTurnOnlyDeflection = 0.08f;
// Released when the charge is within half a frame of the wanted force.
constexpr float kHalfFrame = 0.5f;
// How far beyond its nearest range it closes in on a truck or a flyer.
constexpr float kUrgentMargin = 2.0f;
// How far ahead a falling-back tank looks for open ground.
constexpr float kFallBackLook = 8.0f;
// Less open ground than this share of that look, every way it could go, and it is cornered.
constexpr float kCorneredShare = 0.5f;
// Longest wait for a released shot to leave the gun before the bot presses again.
constexpr float kShotWait = 0.5f;

// The enemy slots' tags, compared many times a frame: made once rather than for every comparison.
const std::string kEnemyTank = "Enemy";
const std::string kEnemyTruck = "EnemyCar";
const std::string kEnemyFlyer = "EnemyProperty";

// The object when it is alive and active, else none (the reference asked once).
GameObject* liveObject(const Ref<GameObject>& o) {
    GameObject* object = o.get();
    return object && object->activeInHierarchy() ? object : nullptr;
}

// Whether a finger at this pixel (origin top left) lands on `target` or one of its children.
bool lands(EventSystem& events, glm::vec2 pixelTopLeft, const GameObject& target) {
    Graphic* hit = events.raycast(pixelTopLeft);
    for (Transform* t = hit ? &hit->gameObject().transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &target) return true;
    return false;
}

// Screen pixels with the origin bottom left (as pointer events carry them) to top left (as the event
// system takes them).
glm::vec2 topLeft(glm::vec2 bottomLeft) { return {bottomLeft.x, Canvas::screenSize().y - bottomLeft.y}; }

glm::vec2 rotate(glm::vec2 v, float degrees) {
    float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Presses and releases a button the way a finger does; when the event system is missing or the
// button's area does not take the click, its click handlers are called directly.
void clickButton(Button& button, void (GameManager::*fallback)(PointerEventData&), GameManager& director) {
    EventSystem* events = EventSystem::current();
    if (events && events->click(button.gameObject())) return;
    PointerEventData data;
    (director.*fallback)(data);
}

} // namespace

void Autopilot::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("startDelay", startDelay);
    f.field("engageRange", engageRange);
    f.field("repathGap", repathGap);
    f.field("aimToleranceDegrees", aimToleranceDegrees);
    f.field("landingMargin", landingMargin);
    f.field("retryOnLoss", retryOnLoss);
    f.field("sightRange", sightRange);
    f.field("nearSightDistance", nearSightDistance);
    f.field("reactionSeconds", reactionSeconds);
    f.field("reaimSeconds", reaimSeconds);
    f.field("rangeErrorFraction", rangeErrorFraction);
    f.field("minRange", minRange);
    f.field("strafeDeflection", strafeDeflection);
    f.field("strafeSeconds", strafeSeconds);
    f.field("lowHealthFraction", lowHealthFraction);
    f.field("maxEnemiesInSight", maxEnemiesInSight);
    f.field("flyerUrgencySeconds", flyerUrgencySeconds);
    f.field("fallBackSeconds", fallBackSeconds);
}

void Autopilot::onDisable() {
    if (GameManager* director = GameManager::instance.get()) {
        releaseStick(*director);
        if (!director->m_Tanks.empty() && director->m_Tanks[0].shooting())
            releaseFire(*director, *director->m_Tanks[0].shooting());
    }
}

void Autopilot::update() {
    GameManager* director = GameManager::instance.get();
    if (!director || director->m_Tanks.empty()) return;
    if (sceneStartTime_ < 0.0f) sceneStartTime_ = Time::unscaledTime();
    if (!seeded_) {
        seeded_ = true;
        random_.reseed(Random::nextStreamSeed());
    }
    pressButtonsOfTheDialog(*director);
    drive(*director);
}

void Autopilot::pressButtonsOfTheDialog(GameManager& director) {
    float now = Time::unscaledTime();
    if (!startPressed_) {
        if (now - sceneStartTime_ < startDelay || !director.startBtn ||
            !director.startBtn->gameObject().activeInHierarchy())
            return;
        Log::info("autopilot: start");
        clickButton(*director.startBtn, &GameManager::clickStartBtn, director);
        startPressed_ = true;
        return;
    }
    // A lost mission shows the retry button without a winner; a player tries again.
    if (retryOnLoss && director.retryBtn && director.retryBtn->gameObject().activeInHierarchy() &&
        !director.roundWinner() && now - lastRetryTime_ > 2.0f) {
        Log::info("autopilot: retry");
        lastRetryTime_ = now;
        clickButton(*director.retryBtn, &GameManager::clickRetryBtn, director);
    }
}

// An air strike flyer whose countdown runs (once it takes off the mission is lost), with the seconds
// its countdown has left.
GameObject* Autopilot::armedFlyer(GameManager& director, float* secondsLeft) const {
    // The slots' flyer parts, found again once objects or components have come or gone (which bumps
    // the stamp, so no pointer kept here outlives what it points at) or a slot holds another object.
    if (flyersAt_ != GameObject::structureStamp()) {
        flyersAt_ = GameObject::structureStamp();
        flyers_.clear();
    }
    flyers_.resize(director.m_EnemyTanks.size());
    for (size_t i = 0; i < director.m_EnemyTanks.size(); ++i) {
        GameObject* object = liveObject(director.m_EnemyTanks[i].m_Instance);
        if (!object) continue;
        FlyerParts& parts = flyers_[i];
        if (parts.object != object)
            parts = {object, object->getComponent<HelicopterFly>(), object->getComponent<RocketFly>()};
        const HelicopterFly* helicopter = parts.helicopter;
        const RocketFly* rocket = parts.rocket;
        float left = 0.0f;
        if (helicopter && helicopter->enabled() && !helicopter->isFlying())
            left = countDownRemain(helicopter->countDownStartTime(), helicopter->countDownSeconds);
        else if (rocket && rocket->enabled() && !rocket->isFlying())
            left = countDownRemain(rocket->countDownStartTime(), rocket->countDownSeconds);
        else continue;
        if (secondsLeft) *secondsLeft = left;
        return object;
    }
    return nullptr;
}

GameObject* Autopilot::nearestEnemy(GameManager& director, const glm::vec3& from) const {
    // The flyer goes first, unless its countdown leaves time to deal with the tanks in view first.
    float secondsLeft = 0.0f;
    if (GameObject* flyer = armedFlyer(director, &secondsLeft)) {
        bool tankInView = false;
        for (const TankManager& slot : director.m_EnemyTanks) {
            GameObject* enemy = liveObject(slot.m_Instance);
            tankInView = tankInView || (enemy && enemy->compareTag(kEnemyTank) && seenSince_.count(enemy));
        }
        if (!tankInView || secondsLeft <= flyerUrgencySeconds) return flyer;
    }
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    // A truck on its way to the player's base loses the mission when it arrives: trucks come first.
    bool truck = false;
    for (const TankManager& slot : director.m_EnemyTanks) {
        GameObject* enemy = liveObject(slot.m_Instance);
        truck = truck || (enemy && enemy->compareTag(kEnemyTruck));
    }
    for (const TankManager& slot : director.m_EnemyTanks) {
        GameObject* enemy = liveObject(slot.m_Instance);
        if (!enemy || (truck && !enemy->compareTag(kEnemyTruck))) continue;
        if (!truck && !enemy->compareTag(kEnemyTank) && !enemy->compareTag(kEnemyTruck) &&
            armedFlyer(director)) // asked again: each look logs the flyer's countdown
            continue; // the flyer waits while the tanks in view are fought
        float d = glm::distance(flat(from), flat(enemy->transform().position()));
        if (!best || d < bestDistance) {
            best = enemy;
            bestDistance = d;
        }
    }
    return best;
}

bool Autopilot::inSight(const glm::vec3& from, const glm::vec3& to) const {
    NavigationSystem* nav = NavigationSystem::current();
    const NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return true;
    NavSightLine line = mesh->sightLine(from, to);
    // The ray may stop a little short of a target standing at the mesh's edge.
    return !line.blocked || glm::distance(line.stop, flat(to)) < 2.0f;
}

bool Autopilot::sees(GameObject& enemy, const glm::vec3& from) {
    glm::vec3 at = enemy.transform().position();
    float distance = glm::distance(flat(from), flat(at));
    // A flyer on its pad stands where sight lines over the mesh stop short of it.
    bool nearFlyer = enemy.compareTag(kEnemyFlyer) && distance <= nearSightDistance;
    bool seen = distance <= sightRange && (nearFlyer || inSight(from, at));
    if (!seen) seenSince_.forget(&enemy);
    else seenSince_.note(&enemy, Time::time());
    return seen;
}

bool Autopilot::reacted(GameObject& enemy) const {
    const float* since = seenSince_.since(&enemy);
    return since && Time::time() - *since >= reactionSeconds;
}

glm::vec3 Autopilot::nextCorner(const glm::vec3& from, const glm::vec3& to) {
    float now = Time::time();
    if (now - lastPathTime_ >= repathGap || glm::distance(pathGoal_, to) > 3.0f) {
        lastPathTime_ = now;
        pathGoal_ = to;
        corners_.clear();
        NavigationSystem* nav = NavigationSystem::current();
        if (const NavMesh* mesh = nav ? nav->mesh() : nullptr) {
            NavPath path = mesh->findPath(from, to);
            if (path.found()) corners_ = path.corners;
        }
    }
    while (!corners_.empty() && glm::distance(flat(corners_.front()), flat(from)) < kCornerReached)
        corners_.erase(corners_.begin());
    return corners_.empty() ? to : corners_.front();
}

void Autopilot::drive(GameManager& director) {
    TankManager& slot = director.m_Tanks[0];
    TankMovement* movement = slot.movement();
    TankShooting* gun = slot.shooting();
    GameObject* tank = slot.m_Instance.get();
    // Controls off (briefing, start phase, debriefing) or the tank is gone: hands off.
    if (!tank || !tank->activeInHierarchy() || !movement || !movement->isActiveAndEnabled() || !gun ||
        !gun->isActiveAndEnabled()) {
        releaseStick(director);
        if (gun) releaseFire(director, *gun);
        return;
    }
    glm::vec3 position = tank->transform().position();
    for (const TankManager& enemy : director.m_EnemyTanks) {
        GameObject* object = enemy.m_Instance.get();
        if (object && object->activeInHierarchy()) sees(*object, position);
        else if (object) seenSince_.forget(object);
    }
    GameObject* target = nearestEnemy(director, position);
    if (!target) {
        releaseStick(director);
        releaseFire(director, *gun);
        return;
    }
    glm::vec3 targetPosition = target->transform().position();
    float distance = glm::distance(flat(position), flat(targetPosition));
    bool sight = seenSince_.count(target);
    float now = Time::time();
    glm::vec2 toTarget = flat(targetPosition - position);
    glm::vec2 toTargetUnit = glm::length(toTarget) > 1e-3f ? glm::normalize(toTarget) : glm::vec2(0.0f, 1.0f);
    bool tooClose = sight && distance < minRange && distance >= kPointBlankDistance;
    glm::vec2 away{0.0f};
    // Nothing makes it fall back from a flyer about to take off or a truck on its way to the base.
    bool retreat = target->compareTag(kEnemyTank) && fallBack(director, *tank, position, away);

    // A truck or a flyer is closed in on until it is the nearest enemy, the one auto-aim turns to.
    float keep = target->compareTag(kEnemyTank) ? engageRange : std::max(minRange + kUrgentMargin, kPointBlankDistance);
    if (retreat || distance > keep || !sight) {
        glm::vec2 heading = retreat ? away : flat(nextCorner(position, targetPosition) - position);
        if (glm::length(heading) < 1e-3f) heading = toTarget;
        heading = glm::normalize(heading);
        // No progress for a while: swing off to one side for a moment, alternating sides.
        if (now - progressMarkTime_ > kProgressWindow) {
            if (glm::distance(flat(position), flat(progressMark_)) < kMinProgress && now > detourUntil_) {
                detourUntil_ = now + kDetourSeconds;
                detourSign_ = -detourSign_;
                Log::info("autopilot: stuck, detour");
            }
            progressMark_ = position;
            progressMarkTime_ = now;
        }
        if (now < detourUntil_) heading = rotate(heading, detourSign_ * kDetourDegrees);
        holdStick(director, heading);
    } else if (tooClose) {
        // Too near for its shells: away from the target.
        progressMarkTime_ = now;
        progressMark_ = position;
        holdStick(director, -toTargetUnit);
    } else if (strafeDeflection > 0.0f && gun->m_AutoAim && gun->m_Tower) {
        // In range: keep moving across the target's line, now one way, now the other, so that its
        // shells aimed where the tank was fall behind it; the turret stays on the target.
        if (now >= strafeUntil_) {
            strafeSign_ = random_.next01() < 0.5f ? -1.0f : 1.0f;
            strafeUntil_ = now + strafeSeconds * random_.range(0.5f, 1.5f);
        }
        progressMarkTime_ = now;
        progressMark_ = position;
        holdStick(director, rotate(toTargetUnit, strafeSign_ * 90.0f) * strafeDeflection);
    } else if (!gun->m_AutoAim || !gun->m_Tower) {
        // The turret follows the hull: turn the hull to the target with a light push.
        progressMarkTime_ = now;
        progressMark_ = position;
        holdStick(director, toTargetUnit * kTurnOnlyDeflection);
    } else {
        progressMarkTime_ = now;
        progressMark_ = position;
        releaseStick(director);
    }
    aimAndFire(director, *gun);
}

// Outnumbered (more enemy tanks in view than it takes on at once) or low on hit points with an
// enemy in view: it falls back, away from the tanks it sees, and shoots at them as it goes.
bool Autopilot::fallBack(GameManager& director, GameObject& tank, const glm::vec3& position, glm::vec2& away) {
    glm::vec2 centre{0.0f};
    int seen = 0;
    for (const TankManager& slot : director.m_EnemyTanks) {
        GameObject* enemy = liveObject(slot.m_Instance);
        if (!enemy || !enemy->compareTag(kEnemyTank) || !seenSince_.count(enemy)) continue;
        centre += flat(enemy->transform().position());
        ++seen;
    }
    float now = Time::time();
    // Hit points count only with an enemy in view.
    const TankHealth* health = seen > 0 ? health_.of(&tank) : nullptr;
    bool low = health && health->currentHealth() < lowHealthFraction * health->m_StartingHealth;
    bool outnumbered = maxEnemiesInSight > 0 && seen > maxEnemiesInSight;
    if (seen > 0 && (low || outnumbered)) {
        if (now >= fallBackUntil_) Log::info(low ? "autopilot: low, falls back" : "autopilot: outnumbered, falls back");
        fallBackUntil_ = now + fallBackSeconds;
        fallBackFrom_ = centre / static_cast<float>(seen);
    }
    // It keeps going for a moment after the last tank it fled from went out of view.
    if (now >= fallBackUntil_) return false;
    glm::vec2 from = flat(position) - fallBackFrom_;
    away = glm::length(from) > 1e-3f ? glm::normalize(from) : glm::vec2(0.0f, -1.0f);
    // Backing into a wall helps nobody: where the mesh lets it go, along the wall. Backing into a
    // corner, with the pursuers behind it, is how a fleeing tank dies: a tank that cannot get far
    // that way breaks out across their line instead, and one with nowhere to go turns to fight.
    if (NavigationSystem* nav = NavigationSystem::current())
        if (const NavMesh* mesh = nav->mesh()) {
            auto reachTowards = [&](glm::vec2 direction) {
                glm::vec3 wanted = position + glm::vec3(direction.x, 0.0f, direction.y) * kFallBackLook;
                return mesh->moveAcrossSurface(position, wanted) - flat(position);
            };
            glm::vec2 reach = reachTowards(away);
            if (glm::length(reach) < kCorneredShare * kFallBackLook) {
                for (float side : {90.0f, -90.0f}) {
                    glm::vec2 across = reachTowards(rotate(away, side));
                    if (glm::length(across) > glm::length(reach)) reach = across;
                }
            }
            if (glm::length(reach) < kCorneredShare * kFallBackLook) {
                Log::info("autopilot: cornered, fights");
                fallBackUntil_ = now;
                return false;
            }
            away = glm::normalize(reach);
        }
    return true;
}

void Autopilot::aimAndFire(GameManager& director, TankShooting& gun) {
    // The tank's own speed, which its shells carry; asked only once a shot is being thought of.
    auto tankSpeed = [&gun] {
        Rigidbody* body = gun.getComponent<Rigidbody>();
        return body ? glm::length(body->velocity()) : 0.0f;
    };
    float g = Ballistics::gravity();
    if (fireDown_) {
        // Watching the charge: let go once it carries the shell to the wanted distance.
        if (!liveObject(fireTarget_)) {
            releaseFire(director, gun);
            return;
        }
        glm::vec3 muzzle = gun.m_FireTransform->transform().position();
        glm::vec3 direction = gun.m_FireTransform->transform().forward();
        float along = glm::length(flat(fireTarget_->transform().position() - muzzle));
        float aimed = std::max((along - landingMargin) * (1.0f + shotRangeError_), 0.0f);
        std::optional<float> wanted =
            Ballistics::forceForDistance(muzzle, direction, aimed, gun.m_MinLaunchForce, gun.m_MaxLaunchForce, g);
        float need = (wanted ? *wanted : gun.m_MaxLaunchForce) - 0.5f * tankSpeed();
        float step = gun.chargeSpeed() * Time::deltaTime() * kHalfFrame;
        if ((gun.fired() && gun.lastShotTime() > firePressedAt_) || gun.currentLaunchForce() + step >= need) {
            // Let go (or the gun fired on its own at full charge).
            releaseFire(director, gun);
        }
        return;
    }
    // A player watches a shot land before the next one: the gun's own gap, or longer.
    if (!gun.m_FireTransform || Time::time() - gun.lastShotTime() < std::max(gun.fireGap, reaimSeconds)) return;
    // A released shot leaves the gun in the frames after the release; pressing again before that
    // would start a new charge instead.
    if (gun.lastShotTime() < firePressedAt_ && Time::time() - firePressedAt_ < kShotWait) return;
    // Fire at the enemy the turret points at, if it is in reach and in sight.
    glm::vec3 muzzle = gun.m_FireTransform->transform().position();
    glm::vec3 direction = gun.m_FireTransform->transform().forward();
    glm::vec2 aim = flat(direction);
    if (glm::length(aim) < 1e-3f) return;
    aim = glm::normalize(aim);
    const float speed = tankSpeed();
    glm::vec3 tankPosition = gun.transform().position();
    for (const TankManager& slot : director.m_EnemyTanks) {
        GameObject* enemy = liveObject(slot.m_Instance);
        if (!enemy) continue;
        glm::vec3 p = enemy->transform().position();
        // Aim is judged from the tank's centre: at close quarters the muzzle may already be past the
        // target, and the direction from it would point backwards.
        glm::vec2 fromTank = flat(p - tankPosition);
        float d = glm::length(fromTank);
        if (d < 1e-3f) continue;
        float angle = glm::degrees(std::acos(std::clamp(glm::dot(aim, glm::normalize(fromTank)), -1.0f, 1.0f)));
        // An enemy right on top of the tank is inside any blast's reach: tap at once, whatever the aim.
        bool pointBlank = d < kPointBlankDistance;
        if (!pointBlank && (angle > aimToleranceDegrees || !reacted(*enemy))) continue;
        float along = glm::dot(flat(p - muzzle), aim);
        bool withinShortestShot =
            pointBlank || Ballistics::landingDistance(muzzle, direction, gun.m_MinLaunchForce + 0.5f * speed, g) >=
                              along - landingMargin;
        if (!withinShortestShot &&
            !Ballistics::forceForDistance(muzzle, direction, std::max(along - landingMargin, 0.0f),
                                          gun.m_MinLaunchForce, gun.m_MaxLaunchForce + 0.5f * speed, g))
            continue;
        Log::info(fmt::format("autopilot: fire at {} distance {:.1f}", enemy->name(), d));
        fireTarget_ = slot.m_Instance;
        shotRangeError_ = random_.gaussian(rangeErrorFraction);
        pressFire(director, gun);
        // A target within the shortest shot is tapped: press and release at once.
        if (withinShortestShot) releaseFire(director, gun);
        return;
    }
}

void Autopilot::holdStick(GameManager& director, glm::vec2 deflection) {
    Joystick* stick = director.joystick.get();
    if (!stick || !stick->background) return;
    if (!stickDown_ || stickMeasured_ != stick) {
        // Laying out the ring is most of a drag's cost, and the stick keeps the centre it saw at
        // the press anyway.
        RectTransform& ring = *stick->background;
        stickCentre_ = ring.screenPosition();
        stickRadius_ = ring.width() * ring.scaleFactor() * 0.5f;
        stickMeasured_ = stick;
    }
    const glm::vec2 centre = stickCentre_;
    const float radius = stickRadius_;
    // World forward is stick up, world right is stick right; a full push goes a little past the ring.
    float length = glm::length(deflection);
    glm::vec2 offset = length >= 0.999f ? deflection / length * radius * 1.05f : deflection * radius;
    PointerEventData data;
    data.pointerId = kStickPointer;
    data.position = centre + offset;
    data.pressPosition = centre;
    EventSystem* events = EventSystem::current();
    if (!stickDown_) {
        stickDown_ = true;
        stickDirect_ = !events || !lands(*events, topLeft(centre), stick->gameObject());
        if (stickDirect_) stick->OnPointerDown(data);
        else events->pointerDown(kStickPointer, topLeft(centre));
    }
    if (stickDirect_) {
        data.dragging = true;
        stick->OnDrag(data);
    } else {
        events->pointerMove(kStickPointer, topLeft(centre + offset));
    }
}

void Autopilot::releaseStick(GameManager& director) {
    if (!stickDown_) return;
    stickDown_ = false;
    Joystick* stick = director.joystick.get();
    EventSystem* events = EventSystem::current();
    if (!stickDirect_ && events) {
        events->pointerUp(kStickPointer);
    } else if (stick) {
        PointerEventData data;
        data.pointerId = kStickPointer;
        stick->OnPointerUp(data);
    }
}

void Autopilot::pressFire(GameManager& director, TankShooting& gun) {
    if (fireDown_) return;
    fireDown_ = true;
    firePressedAt_ = Time::time();
    fireDirect_ = true;
    EventSystem* events = EventSystem::current();
    Button* button = director.fireBtn.get();
    if (events && button && button->gameObject().activeInHierarchy()) {
        if (auto* rect = button->getComponent<RectTransform>()) {
            glm::vec2 pixel = topLeft(rect->screenPosition());
            fireDirect_ = !lands(*events, pixel, button->gameObject());
            if (!fireDirect_) events->pointerDown(kFirePointer, pixel);
        }
    }
    if (fireDirect_) {
        PointerEventData data;
        data.pointerId = kFirePointer;
        gun.OnFireBtnDown(data);
    }
}

void Autopilot::releaseFire(GameManager& director, TankShooting& gun) {
    if (!fireDown_) return;
    fireDown_ = false;
    EventSystem* events = EventSystem::current();
    if (!fireDirect_ && events) {
        events->pointerUp(kFirePointer);
    } else {
        PointerEventData data;
        data.pointerId = kFirePointer;
        gun.OnFireBtnUp(data);
    }
}

} // namespace tb
