#include "enemy/EnemyNavScript.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "battle/Ballistics.h"
#include "battle/GameManager.h"
#include "battle/TankShooting.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

namespace {

const glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};
const glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
// Closer than this to a patrol point counts as arrived.
constexpr float kArrivalDistance = 1.0f;
// A sight line may stop this short of a target standing at the mesh's edge and still count.
constexpr float kSightSlack = 2.0f;
// A vehicle of its own side this close to the line of fire blocks the shot.
constexpr float kFriendClearance = 2.0f;
// Seconds an enemy tries to back off from a target too near before it closes in instead.
constexpr float kBackOffPatience = 3.0f;
// A blocked crew steps this far aside, taking this long before it thinks again.
constexpr float kSidestepDistance = 6.0f;
constexpr float kSidestepSeconds = 1.5f;
// A backing-off enemy aims its retreat this far beyond the nearest distance it keeps.
constexpr float kBackOffMargin = 3.0f;

float yawOf(const glm::vec2& direction) { return glm::degrees(std::atan2(direction.x, direction.y)); }

} // namespace

void EnemyNavScript::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("point", point);
    f.field("chasePlayer", chasePlayer);
    f.field("viewDistance", viewDistance);
    f.field("viewGap", viewGap);
    f.field("startPatrolIndex", startPatrolIndex);
    f.field("aimedFire", aimedFire);
    f.field("needsSight", needsSight);
    f.field("engageRange", engageRange);
    f.field("minRange", minRange);
    f.field("turnSpeed", turnSpeed);
    f.field("reactionSeconds", reactionSeconds);
    f.field("aimErrorDegrees", aimErrorDegrees);
    f.field("rangeErrorFraction", rangeErrorFraction);
    f.field("leadFraction", leadFraction);
    f.field("fireToleranceDegrees", fireToleranceDegrees);
    f.field("searchSeconds", searchSeconds);
    f.field("nearSenseDistance", nearSenseDistance);
    f.field("maxGunDepression", maxGunDepression);
    f.field("huntAfterSeconds", huntAfterSeconds);
}

void EnemyNavScript::awake() { m_Rigidbody = getComponent<Rigidbody>(); }

void EnemyNavScript::onEnable() {
    quietSince = Time::time();
    baseKnown = false;
    hunting = false;
    if (m_Rigidbody) m_Rigidbody->setKinematic(false);
    m_particleSystems.clear();
    for (ParticleSystem* particles : gameObject().getComponentsInChildren<ParticleSystem>()) {
        m_particleSystems.emplace_back(particles);
        particles->play();
    }
}

void EnemyNavScript::onDisable() {
    // A switched-off enemy is not pushed around by blasts.
    if (m_Rigidbody) m_Rigidbody->setKinematic(true);
    for (auto& particles : m_particleSystems)
        if (particles) particles->stop();
}

void EnemyNavScript::start() {
    points.clear();
    if (point) {
        Transform& parent = point->transform();
        for (int i = 0; i < parent.childCount(); ++i) points.emplace_back(&parent.child(i)->gameObject());
    }
    agent = getComponent<NavMeshAgent>();
    // This component turns the hull itself, towards the next corner of the path.
    if (agent) agent->updateRotation = false;
    gun = getComponent<TankShooting>();
    gunPivot = nullptr;
    depression = 0.0f;
    if (gun && gun->m_FireTransform && gun->m_FireTransform->transform().parent()) {
        Transform& pivot = *gun->m_FireTransform->transform().parent();
        if (&pivot != &transform()) {
            gunPivot = &pivot.gameObject();
            gunRest = pivot.localRotation();
        }
    }
    index = startPatrolIndex;
    random.reseed(Random::nextStreamSeed());
    // Flyers carry this component only so that the slot and auto-aim can read it.
    if (gameObject().compareTag("EnemyProperty")) return;
    if (agent) agent->setDestination(points.at(static_cast<size_t>(index))->transform().position());
}

void EnemyNavScript::update() { checkRobotRoute(); }

void EnemyNavScript::checkRobotRoute() {
    float now = Time::time();
    glm::vec3 here = transform().position();
    glm::vec3 aim = kWorldForward;
    if (currentTarget) aim = currentTarget->transform().position() - here;

    if (now - lastViewTime >= viewGap) {
        lastViewTime = now;
        if (targets && !targets->empty() && (*targets)[0] && !baseKnown) {
            baseKnown = true;
            base = (*targets)[0]->transform().position();
        }
        if (targets) {
            // The first target in view wins; one out of view sends the enemy back to its patrol.
            for (const Ref<GameObject>& entry : *targets) {
                glm::vec3 toTarget = checkTarget(entry.get());
                if (!patrol) {
                    aim = toTarget;
                    break;
                }
            }
        }
    }

    // Out of a fight the gun goes back to rest.
    if ((patrol || !targetInView) && depression != 0.0f) setGunDepression(0.0f);
    if (!patrol && aimedFire) {
        hunting = false;
        quietSince = now; // in contact: the next look at the base is counted from the last contact
        fightStep(now);
        return;
    }
    if (aimedFire && huntStep(now)) return;
    if (!patrol) {
        if (gun) gun->enemyCheckFire(glm::length(aim));
    } else if (agent && agent->remainingDistance() < kArrivalDistance && !agent->pathPending()) {
        index += 1;
        if (index >= static_cast<int>(points.size())) index = 0;
        Log::info(fmt::format("nav to point:{}", index));
        agent->setDestination(points.at(static_cast<size_t>(index))->transform().position());
    }

    if (!agent || agent->isStopped()) return;
    glm::vec3 steering = agent->steeringTarget();
    glm::vec3 flat{steering.x, here.y, steering.z};
    glm::vec3 look = flat - here;
    // Standing on the next corner gives no direction: keep the current facing.
    if (glm::dot(look, look) <= 1e-12f) return;
    transform().setRotation(lookRotation(glm::normalize(look), kWorldUp));
}

glm::vec3 EnemyNavScript::checkTarget(GameObject* player) {
    if (!chasePlayer) {
        patrol = true;
        return kWorldForward;
    }
    if (!player) return kWorldForward;
    glm::vec3 toTarget = player->transform().position() - transform().position();
    float distance = glm::length(toTarget);
    if (aimedFire) {
        float now = Time::time();
        bool inView = player->activeInHierarchy() && canSee(*player);
        if (inView) {
            if (!targetInView || currentTarget.get() != player) seenSince = now;
            targetInView = true;
            currentTarget = player;
            lastSeenTime = now;
            lastSeenAt = player->transform().position();
            patrol = false;
            return toTarget;
        }
        targetInView = false;
        // Out of sight: drive to where it was last seen for a while, then back to the patrol.
        if (currentTarget.get() == player && now - lastSeenTime < searchSeconds) {
            patrol = false;
            if (agent) {
                agent->setStopped(false);
                agent->setDestination(lastSeenAt);
            }
            return toTarget;
        }
        if (currentTarget.get() == player || !currentTarget) {
            currentTarget = nullptr;
            if (agent) {
                agent->setStopped(false);
                agent->setDestination(hunting ? base : points.at(static_cast<size_t>(index))->transform().position());
            }
            patrol = true;
        }
        return toTarget;
    }
    if (distance <= viewDistance) {
        currentTarget = player;
        patrol = false;
        if (agent) agent->setDestination(player->transform().position());
    } else {
        currentTarget = nullptr;
        if (agent) agent->setDestination(points.at(static_cast<size_t>(index))->transform().position());
        patrol = true;
    }
    return toTarget;
}

bool EnemyNavScript::canSee(const GameObject& target) const {
    glm::vec3 from = transform().position(), to = target.transform().position();
    float distance = glm::length(to - from);
    if (distance > viewDistance) return false;
    if (!needsSight || distance <= nearSenseDistance) return true;
    NavigationSystem* nav = NavigationSystem::current();
    const NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return true;
    NavSightLine line = mesh->sightLine(from, to);
    return !line.blocked || glm::distance(line.stop, flat(to)) < kSightSlack;
}

// One frame of a fight with the chased target: keep to the gun's band of distances, turn the hull to
// where the shell must land, charge and let go. While searching, only drive to where it was seen.
void EnemyNavScript::fightStep(float now) {
    if (!currentTarget || !targetInView) {
        turnHullTowards(agent ? agent->steeringTarget() : transform().position(), 360.0f);
        return;
    }
    glm::vec3 here = transform().position();
    glm::vec3 there = currentTarget->transform().position();
    float distance = glm::length(flat(there - here));
    if (distance >= minRange) tooCloseSince = now;
    // Where to drive is thought over at the pace of the target checks, not in every frame.
    if (agent && now >= sidestepUntil &&
        (now - lastMoveTime >= viewGap || agent->isStopped() != (distance >= minRange && distance <= engageRange))) {
        lastMoveTime = now;
        if (distance > engageRange) {
            agent->setStopped(false);
            agent->setDestination(there);
        } else if (distance < minRange && distance > 1e-3f && now - tooCloseSince >= kBackOffPatience) {
            // Boxed in too near to back off: drive right up, where a shot bursts on the target.
            agent->setStopped(false);
            agent->setDestination(there);
        } else if (distance < minRange && distance > 1e-3f) {
            glm::vec3 away = here - there;
            away.y = 0.0f;
            glm::vec3 wanted = here + glm::normalize(away) * (minRange - distance + kBackOffMargin);
            NavigationSystem* nav = NavigationSystem::current();
            const NavMesh* mesh = nav ? nav->mesh() : nullptr;
            agent->setStopped(false);
            agent->setDestination(mesh ? mesh->moveAlongSurface(here, wanted) : wanted);
        } else {
            agent->setStopped(true);
        }
    }
    if (!gun || !gun->m_FireTransform) return;
    if (!errorsDrawn) drawShotErrors();
    layGun(distance);
    float g = Ballistics::gravity();
    glm::vec3 muzzle = gun->m_FireTransform->transform().position();
    glm::vec3 direction = gun->m_FireTransform->transform().forward();
    // The force the charge has reached stands for the flight time of the shot being prepared.
    glm::vec3 aim = aimPoint(std::max(gun->currentLaunchForce(), gun->m_MinLaunchForce));
    float frameTurn = turnSpeed > 0.0f ? turnSpeed * Time::deltaTime() : 360.0f;
    turnHullTowards(aim, frameTurn);

    glm::vec2 toAim = flat(aim - here);
    glm::vec2 facing = flat(transform().forward());
    if (glm::length(toAim) < 1e-3f || glm::length(facing) < 1e-3f) return;
    float off = std::abs(deltaAngle(yawOf(facing), yawOf(toAim)));
    float along = glm::dot(flat(aim - muzzle), glm::normalize(facing)) * (1.0f + shotRangeError);
    // A lowered gun is laid for the least force already. While the gun's gap runs the charge waits
    // whatever force is wanted, so only whether the strongest shot reaches at all is asked then.
    std::optional<float> force;
    if (depression > 0.0f)
        force = gun->m_MinLaunchForce;
    else if (gun->inFireGap())
        force = Ballistics::forceForDistance(muzzle, direction, std::max(along, 0.0f), gun->m_MaxLaunchForce,
                                             gun->m_MaxLaunchForce, g);
    else
        force = Ballistics::forceForDistance(muzzle, direction, std::max(along, 0.0f), gun->m_MinLaunchForce,
                                             gun->m_MaxLaunchForce, g);
    bool blocked = friendInTheWay(aim);
    if (blocked && agent && now >= sidestepUntil) {
        // Step aside, across the line of fire, to get a clear shot.
        sidestepUntil = now + kSidestepSeconds;
        glm::vec2 across = glm::normalize(glm::vec2(-toAim.y, toAim.x)) * (random.next01() < 0.5f ? -1.0f : 1.0f);
        glm::vec3 wanted = here + glm::vec3(across.x, 0.0f, across.y) * kSidestepDistance;
        NavigationSystem* nav = NavigationSystem::current();
        const NavMesh* mesh = nav ? nav->mesh() : nullptr;
        agent->setStopped(false);
        agent->setDestination(mesh ? mesh->moveAlongSurface(here, wanted) : wanted);
    }
    bool ready = now - seenSince >= reactionSeconds && off <= fireToleranceDegrees && !blocked;
    if (!force) return;
    if (gun->enemyChargeTo(*force, ready)) drawShotErrors();
}

// Lowers the gun just enough that a shell at the least force comes down `horizontalDistance` from the
// hull's centre instead of flying over a target that near; at rest for anything farther.
void EnemyNavScript::layGun(float horizontalDistance) {
    if (!gunPivot || maxGunDepression <= 0.0f || !gun || !gun->m_FireTransform) return;
    const Transform& muzzle = gun->m_FireTransform->transform();
    glm::vec2 facing = flat(transform().forward());
    if (glm::length(facing) < 1e-3f) return;
    facing = glm::normalize(facing);
    float g = Ballistics::gravity();
    // The hull stands still while the gun is laid.
    const glm::vec3 centre = transform().position();
    // How far ahead of the hull's centre the least force lands with the gun lowered by `degrees`.
    auto landsFromCentre = [&](float degrees) {
        setGunDepression(degrees);
        const glm::vec3 at = muzzle.position();
        float fromMuzzle = Ballistics::landingDistance(at, muzzle.forward(), gun->m_MinLaunchForce, g);
        return fromMuzzle + glm::dot(flat(at - centre), facing);
    };
    setGunDepression(laying.lay(landsFromCentre, horizontalDistance, maxGunDepression));
}

void EnemyNavScript::setGunDepression(float degrees) {
    if (degrees == depression) return; // a transform left alone keeps its cached matrices
    depression = degrees;
    gunPivot->transform().setLocalRotation(gunRest * glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)));
}

// Whether another vehicle of its own side stands on the line of fire short of `aim`: its shell would
// burst on it (shells spare their own side, so the shot is wasted).
bool EnemyNavScript::friendInTheWay(const glm::vec3& aim) const {
    GameManager* director = GameManager::instance.get();
    if (!director) return false;
    glm::vec2 from = flat(transform().position()), to = flat(aim);
    glm::vec2 line = to - from;
    float length = glm::length(line);
    if (length < 1e-3f) return false;
    glm::vec2 along = line / length;
    for (const TankManager& slot : director->m_EnemyTanks) {
        GameObject* other = slot.m_Instance.get();
        if (!other || other == &gameObject() || !other->activeInHierarchy()) continue;
        glm::vec2 offset = flat(other->transform().position()) - from;
        float t = glm::dot(offset, along);
        if (t > 0.0f && t < length - kFriendClearance && glm::length(offset - along * t) < kFriendClearance)
            return true;
    }
    return false;
}

// A drive to the player's base after a quiet spell; true while it runs (the patrol ring waits).
bool EnemyNavScript::huntStep(float now) {
    if (!hunting && baseKnown && huntAfterSeconds > 0.0f && now - quietSince >= huntAfterSeconds) {
        hunting = true;
        Log::info("enemy hunts at the player's base");
        if (agent) agent->setDestination(base);
    }
    if (!hunting) return false;
    if (agent && !agent->pathPending() && agent->remainingDistance() < kArrivalDistance) {
        hunting = false;
        quietSince = now;
        agent->setDestination(points.at(static_cast<size_t>(index))->transform().position());
    }
    if (agent && !agent->isStopped()) turnHullTowards(agent->steeringTarget(), 360.0f);
    return true;
}

void EnemyNavScript::turnHullTowards(const glm::vec3& at, float maxDegrees) {
    glm::vec2 look = flat(at - transform().position());
    if (glm::dot(look, look) <= 1e-12f) return;
    glm::vec2 facing = flat(transform().forward());
    float current = glm::length(facing) > 1e-6f ? yawOf(facing) : 0.0f;
    float turn = std::clamp(deltaAngle(current, yawOf(look)), -maxDegrees, maxDegrees);
    float yaw = glm::radians(current + turn);
    transform().setRotation(lookRotation(glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)), kWorldUp));
}

// Where the shell should come down: the target moved on by its speed over the flight, led by
// `leadFraction`, and turned by this shot's heading error around the enemy.
glm::vec3 EnemyNavScript::aimPoint(float force) const {
    glm::vec3 here = transform().position();
    glm::vec3 there = currentTarget->transform().position();
    glm::vec3 velocity{0.0f};
    if (const Rigidbody* body = targetBody_.of(currentTarget.get())) velocity = body->velocity();
    velocity.y = 0.0f;
    float seconds = 0.0f;
    if (gun && gun->m_FireTransform) {
        const Transform& muzzle = gun->m_FireTransform->transform();
        seconds = Ballistics::flightTime(muzzle.position(), muzzle.forward(), force, Ballistics::gravity());
    }
    glm::vec3 led = there + velocity * seconds * leadFraction;
    glm::vec2 offset = flat(led - here);
    float r = glm::radians(shotYawError), c = std::cos(r), s = std::sin(r);
    glm::vec2 turned{offset.x * c + offset.y * s, -offset.x * s + offset.y * c};
    return {here.x + turned.x, there.y, here.z + turned.y};
}

void EnemyNavScript::drawShotErrors() {
    errorsDrawn = true;
    shotYawError = random.gaussian(aimErrorDegrees);
    shotRangeError = random.gaussian(rangeErrorFraction);
}

float EnemyNavScript::getRemainDistance() const {
    if (patrol || !agent || agent->pathPending() || std::isinf(agent->remainingDistance())) return -1.0f;
    return agent->remainingDistance();
}

} // namespace tb
