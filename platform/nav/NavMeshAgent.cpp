#include "platform/nav/NavMeshAgent.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

// Until the scene's mesh exists, a destination and the stopped flag wait here.
struct NavMeshAgent::AgentState {
    std::unique_ptr<NavAgent> agent;
    glm::vec3 lastWritten{0.0f};
    bool hasDestination = false;
    glm::vec3 destination{0.0f};
    bool stopped = false;
    Ref<Rigidbody> body; // the body the agent steers, taken when the agent is enabled
    bool driven = false;           // the crowd moves it, so its body follows
    glm::vec3 velocity{0.0f};      // what it moves at until the next crowd update
    bool physical() const;         // a dynamic body that physics moves
};

static constexpr float kWarpDistance = 3.0f; // a jump this far is a teleport, not a push
static constexpr float kSameSpot = 1e-3f;     // closer than this counts as where the agent is

void NavMeshAgent::describe(FieldVisitor& f) {
    f.field("speed", speed);
    f.field("angularSpeed", angularSpeed);
    f.field("acceleration", acceleration);
    f.field("stoppingDistance", stoppingDistance);
    f.field("radius", radius);
    f.field("height", height);
    f.field("updateRotation", updateRotation);
    f.field("obstacleAvoidanceType", obstacleAvoidanceType);
}

void NavMeshAgent::onEnable() {
    if (!agent_.value) agent_.value = std::make_shared<AgentState>();
    agent_.value->body = gameObject().getComponent<Rigidbody>();
    if (auto* nav = NavigationSystem::current()) nav->addAgent(this);
}

void NavMeshAgent::onDisable() {
    if (auto* nav = NavigationSystem::current()) nav->removeAgent(this);
    detachFromCrowd();
}

void NavMeshAgent::detachFromCrowd() {
    if (agent_.value) agent_.value->agent.reset();
}

static NavAgentParams paramsOf(const NavMeshAgent& a) {
    NavAgentParams p;
    p.speed = a.speed;
    p.angularSpeed = a.angularSpeed;
    p.acceleration = a.acceleration;
    p.stoppingDistance = a.stoppingDistance;
    p.radius = a.radius;
    p.height = a.height;
    p.updateRotation = a.updateRotation;
    p.avoidance = static_cast<NavAvoidance>(std::clamp(a.obstacleAvoidanceType, 0, 4));
    return p;
}

bool NavMeshAgent::AgentState::physical() const {
    const Rigidbody* b = body.get();
    return b && !b->kinematic();
}

void NavMeshAgent::syncFromTransform() {
    AgentState& s = *agent_.value;
    NavigationSystem* nav = NavigationSystem::current();
    glm::vec3 p = transform().position();
    if (!s.agent) {
        NavCrowd* crowd = nav ? nav->crowd() : nullptr;
        if (!crowd) return;
        s.agent = std::make_unique<NavAgent>(*crowd, p, paramsOf(*this));
        s.agent->setHeading(transform().eulerAngles().y);
        s.agent->setStopped(s.stopped);
        if (s.hasDestination) s.agent->setDestination(s.destination);
        s.lastWritten = s.agent->position();
        return;
    }
    NavAgentParams wanted = paramsOf(*this);
    const NavAgentParams& have = s.agent->params();
    if (wanted.speed != have.speed || wanted.angularSpeed != have.angularSpeed ||
        wanted.acceleration != have.acceleration || wanted.stoppingDistance != have.stoppingDistance ||
        wanted.radius != have.radius || wanted.updateRotation != have.updateRotation ||
        wanted.avoidance != have.avoidance)
        s.agent->setParams(wanted);
    if (s.physical()) {
        followBody();
        return;
    }
    // Moved by code since the agent last placed it: a far jump is a placement, a short one a push.
    float moved = glm::length(p - s.lastWritten);
    if (moved > kWarpDistance) s.agent->warp(p);
    else if (moved > kSameSpot) s.agent->setPositionFromBody(p);
    s.lastWritten = p;
}

// The crowd has moved the agent on from where its body is: the body is to cover that move by the
// next crowd update. A body at rest whose agent has no path is left to physics, so a blast still
// shoves it.
void NavMeshAgent::steer(float period) {
    AgentState& s = *agent_.value;
    if (!s.agent || !(period > 0.0f)) return;
    const glm::vec3 to = s.agent->position();
    const glm::vec3 move = to - s.lastWritten;
    const bool wasDriven = s.driven;
    s.driven = s.agent->hasPath() || glm::dot(move, move) > kSameSpot * kSameSpot;
    s.velocity = s.driven ? move / period : glm::vec3(0.0f);
    // Coming to rest: the body stops with its agent rather than coast on.
    if (wasDriven && !s.driven && s.physical()) s.body->setVelocity(glm::vec3(0.0f));
    if (updateRotation && glm::length(s.agent->velocity()) > 0.05f)
        transform().setRotation(eulerToQuat({0.0f, s.agent->heading(), 0.0f}));
}

// Physics carried the body (at the steered velocity, or shoved by a blast): the agent follows it over
// the mesh surface, never through a wall, and a body that went where the agent cannot is put back
// where the agent stopped, and stops there.
void NavMeshAgent::followBody() {
    AgentState& s = *agent_.value;
    const glm::vec3 p = transform().position();
    const glm::vec3 reached = s.agent->setPositionFromBody(p);
    if (glm::distance(reached, p) > kSameSpot) {
        transform().setPosition(reached);
        if (glm::distance(flat(reached), flat(p)) > kSameSpot)
            s.body->setVelocity(glm::vec3(0.0f));
    }
    s.lastWritten = reached;
}

void NavMeshAgent::carry(float dt) {
    AgentState& s = *agent_.value;
    if (!s.agent) return;
    if (s.physical()) {
        // A body the crowd does not steer moves only when shoved: keep it on the mesh in every step.
        if (!s.driven) followBody();
        return;
    }
    if (!s.driven) return;
    const glm::vec3 p = transform().position() + s.velocity * dt;
    transform().setPosition(p);
    s.lastWritten = p;
}

// Bullet damps a body's velocity and contacts change it; while the agent steers, its body moves at
// the agent's velocity in every step, and what reads the body's speed (a gun adding it to its
// shells) reads the truth.
void NavMeshAgent::drive() {
    AgentState& s = *agent_.value;
    if (s.agent && s.driven && s.physical()) s.body->setVelocity(s.velocity);
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    // A disabled agent keeps the destination for when it is enabled.
    if (!agent_.value) agent_.value = std::make_shared<AgentState>();
    AgentState& s = *agent_.value;
    if (s.agent) {
        if (!s.agent->setDestination(target)) return false;
        s.hasDestination = true;
        s.destination = s.agent->destination();
        return true;
    }
    s.hasDestination = true;
    s.destination = target;
    return true;
}

glm::vec3 NavMeshAgent::destination() const {
    const AgentState* s = agent_.value.get();
    if (!s) return transform().position();
    if (s->agent && s->agent->hasDestination()) return s->agent->destination();
    return s->hasDestination ? s->destination : transform().position();
}

float NavMeshAgent::remainingDistance() const {
    const AgentState* s = agent_.value.get();
    if (!s || !s->agent) return std::numeric_limits<float>::infinity();
    return s->agent->remainingDistance();
}

bool NavMeshAgent::pathPending() const {
    const AgentState* s = agent_.value.get();
    if (!s) return false;
    if (!s->agent) return s->hasDestination;
    return s->agent->pathPending();
}

bool NavMeshAgent::isStopped() const {
    const AgentState* s = agent_.value.get();
    return s && (s->agent ? s->agent->isStopped() : s->stopped);
}

void NavMeshAgent::setStopped(bool stopped) {
    if (!agent_.value) agent_.value = std::make_shared<AgentState>();
    agent_.value->stopped = stopped;
    if (agent_.value->agent) agent_.value->agent->setStopped(stopped);
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    const AgentState* s = agent_.value.get();
    if (!s || !s->agent) return transform().position();
    return s->agent->steeringTarget();
}

glm::vec3 NavMeshAgent::velocity() const {
    const AgentState* s = agent_.value.get();
    return s && s->agent ? s->agent->velocity() : glm::vec3(0.0f);
}

bool NavMeshAgent::hasPath() const {
    const AgentState* s = agent_.value.get();
    return s && s->agent && s->agent->hasPath();
}

void NavMeshAgent::warp(const glm::vec3& position) {
    transform().setPosition(position);
    AgentState* s = agent_.value.get();
    if (s && s->agent) {
        s->agent->warp(position);
        s->lastWritten = s->agent->position();
        s->velocity = glm::vec3(0.0f);
    }
}

float navPathLength(const glm::vec3& from, const glm::vec3& to) {
    NavigationSystem* nav = NavigationSystem::current();
    const NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return -1.0f;
    float length = mesh->pathLength(from, to);
    return std::isinf(length) ? -1.0f : length;
}

} // namespace tb
