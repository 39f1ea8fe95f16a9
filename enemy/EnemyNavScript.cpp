#include "enemy/EnemyNavScript.h"

#include <cmath>

#include <fmt/format.h>

#include "battle/TankShooting.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

namespace {

const glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};
const glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
// Closer than this to a patrol point counts as arrived.
constexpr float kArrivalDistance = 1.0f;

} // namespace

void EnemyNavScript::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("point", point);
    f.field("chasePlayer", chasePlayer);
    f.field("viewDistance", viewDistance);
    f.field("viewGap", viewGap);
    f.field("startPatrolIndex", startPatrolIndex);
}

void EnemyNavScript::awake() { m_Rigidbody = getComponent<Rigidbody>(); }

void EnemyNavScript::onEnable() {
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
    index = startPatrolIndex;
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

float EnemyNavScript::getRemainDistance() const {
    if (patrol || !agent || agent->pathPending() || std::isinf(agent->remainingDistance())) return -1.0f;
    return agent->remainingDistance();
}

} // namespace tb
