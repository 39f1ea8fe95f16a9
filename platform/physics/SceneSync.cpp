// Synchronisation with the scene: before a step, what code has moved or changed goes into the world
// and pending moves become velocities; after it, bodies write their poses back to their objects.
#include <algorithm>
#include <cmath>

#include "platform/physics/ColliderShapes.h"
#include "platform/physics/PhysicsSystemImpl.h"

namespace tb {

using namespace physics_internal;
using ShapeState = Collider::ShapeState;
using BodyState = Rigidbody::BodyState;

namespace {

// Takes back the velocity a move added, as far as the step has not already spent it (against
// a wall nothing is left to take back, so the body does not bounce off).
btVector3 withoutInjected(const btVector3& v, const glm::vec3& injected) {
    btScalar size = glm::length(injected);
    if (size <= btScalar(0)) return v;
    btVector3 dir = toBt(injected) / size;
    btScalar along = std::clamp(v.dot(dir), btScalar(0), size);
    return v - dir * along;
}

} // namespace

void PhysicsSystem::Impl::refresh() {
    for (auto& b : bodies)
        if (b->live && b->dirty) rebuild(*b);
}

// The authored values equal those last given to Bullet (the common case at every step).
bool PhysicsSystem::Impl::propsCurrent(const BodyState& b) const {
    const Rigidbody& rb = *b.component;
    const BodyState::Props& p = b.props;
    return std::max(rb.mass, 1e-6f) == p.mass && std::max(rb.drag, 0.0f) == p.drag &&
           std::max(rb.angularDrag, 0.0f) == p.angularDrag && rb.useGravity == p.useGravity &&
           rb.isKinematic == p.kinematic && rb.freezeRotationX == p.freeze[0] && rb.freezeRotationY == p.freeze[1] &&
           rb.freezeRotationZ == p.freeze[2] && b.dampedDt == stepDt;
}

// A collider whose authored shape, trigger flag, scale or layer changed is built anew.
void PhysicsSystem::Impl::rebuildCollider(ShapeState& c) {
    BodyState* b = c.body;
    detach(c);
    setParams(c, paramsOf(*c.collider, c.params.kind));
    c.shape = makeShape(c.params);
    c.layer = c.collider->gameObject().layer();
    if (b) {
        joinBody(c, *b);
    } else {
        attach(c, nullptr);
    }
}

bool PhysicsSystem::Impl::shapesMayHaveChanged() {
    const EditCounts now{ShapeEdits::count(), GameObject::layerChanges(), Transform::scaleChanges()};
    const bool may = shapesUnchecked || !(now == shapesCheckedAt);
    shapesCheckedAt = now;
    shapesUnchecked = false;
    return may;
}

// Rebuilds the colliders whose shape changed (with `checkShapes`) and places the static ones that
// moved; notes the tops of the static colliders' trees, so a step where none of those trees
// changed can pass over every collider.
void PhysicsSystem::Impl::syncColliders(bool checkShapes) {
    staticTops.clear();
    staticsSeenAt = ~std::uint64_t{0};
    stillCheckable = true;
    const size_t n = colliders.size();
    for (size_t i = 0; i < n; ++i) {
        ShapeState& c = *colliders[i];
        if (c.waiting) continue;
        syncCollider(c, checkShapes);
        if (!c.paramsBitwise) stillCheckable = false;
        if (c.waiting || c.body || !c.objectInWorld) continue;
        if (c.poseSeenAt == 0) stillCheckable = false;
        staticsSeenAt = std::min(staticsSeenAt, c.poseSeenAt);
        if (std::find(staticTops.begin(), staticTops.end(), c.root) == staticTops.end()) staticTops.push_back(c.root);
    }
}

void PhysicsSystem::Impl::syncCollider(ShapeState& c, bool checkShapes) {
    const GameObject& o = *c.owner;
    if (checkShapes) c.root = &o.transform().root(); // a new parent counts as a scale change
    else if (c.paramsBitwise) {
        // Only a static collider's pose can have changed, and only with a transform in its tree.
        if (c.body || !c.objectInWorld) return;
        if (c.poseSeenAt != 0 && c.root->subtreeStamp() <= c.poseSeenAt) return;
    }
    const std::uint64_t stamp = o.transform().worldStamp();
    if ((checkShapes || !c.paramsBitwise) && (o.layer() != c.layer || authoredChanged(c, stamp))) {
        rebuildCollider(c);
        return;
    }
    if (c.body || !c.objectInWorld) return;
    // Scenery stands still: its pose is looked at again only once its transform has changed.
    if (c.poseSeenAt != 0 && stamp <= c.poseSeenAt) return;
    Pose pose = worldPose(o);
    c.poseSeenAt = std::max<std::uint64_t>(Transform::currentStamp(), 1);
    if (c.lastPose.equals(pose.position, pose.rotation)) return;
    const glm::vec3& p = pose.position;
    const glm::quat& q = pose.rotation;
    if (!c.isTrigger()) wakeBodiesNear(*c.object);
    c.lastPose.set(p, q);
    placeObject(c, staticTransform(c));
    world.updateSingleAabb(c.object.get());
    if (!c.isTrigger()) wakeBodiesNear(*c.object);
}

bool PhysicsSystem::Impl::staticsStill() const {
    if (!stillCheckable) return false;
    for (const Transform* top : staticTops)
        if (top->subtreeStamp() > staticsSeenAt) return false;
    return true;
}

// Moves what code has moved since the last step; with `forStep`, also turns pending moves into
// this step's motion.
void PhysicsSystem::Impl::syncFromScene(bool forStep) {
    // A shape is compared with its authored values only after something was assigned that it is
    // built from; values holding a NaN never compare equal, so those are compared at every step.
    const bool checkShapes = shapesMayHaveChanged();
    if (checkShapes || !staticsStill()) syncColliders(checkShapes);
    refresh();
    const float dt = stepDt;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyState& b = *bodies[i];
        if (!b.inWorld) continue;
        if (!propsCurrent(b)) applyProps(b);
        GameObject& owner = b.component->gameObject();
        if (b.hasParts) followParts(b);
        Pose pose = worldPose(owner);
        if (!b.lastPose.equals(pose.position, pose.rotation)) teleport(b, pose);
        if (forStep && (b.movePosition || b.moveRotation)) beginMove(b, pose, dt);
        if (b.hasFollowers) placeFollowers(b, forStep);
    }
}

// Colliders on moving parts of the body's object (a turret) follow their part.
void PhysicsSystem::Impl::followParts(BodyState& b) {
    const GameObject& owner = b.component->gameObject();
    bool compoundChanged = false;
    for (ShapeState* c : b.colliders) {
        const GameObject& o = c->collider->gameObject();
        if (&o == &owner) continue;
        glm::vec3 p;
        glm::quat q;
        if (!poseRelativeTo(o, owner, p, q)) continue;
        if (p == c->relPosition && q == c->relRotation) continue;
        c->relPosition = p;
        c->relRotation = q;
        glm::vec3 center = p + q * (glm::abs(o.transform().lossyScale()) * c->params.center);
        c->local = makeTransform(center - b.centerOfMass, q);
        if (c->childIndex >= 0) {
            b.compound->updateChildTransform(c->childIndex, c->local, false);
            compoundChanged = true;
        }
    }
    if (compoundChanged) {
        b.compound->recalculateLocalAabb();
        world.updateSingleAabb(b.body.get());
    }
}

// The triggers of a body with solid colliders are objects of their own: their bounds cover
// where they start, are and (for a step) will be, so the step finds their pairs.
void PhysicsSystem::Impl::placeFollowers(BodyState& b, bool forStep) {
    const float dt = stepDt;
    for (ShapeState* c : b.colliders) {
        if (c->childIndex >= 0 || !c->objectInWorld) continue;
        btTransform start = c->object->getWorldTransform();
        btTransform now = b.body->getWorldTransform() * c->local;
        c->object->setWorldTransform(now);
        btVector3 sweep(0, 0, 0);
        if (forStep && b.dynamic()) sweep = (b.body->getLinearVelocity() + b.body->getGravity() * dt) * dt;
        btVector3 lo, hi, lo2, hi2;
        c->shape->getAabb(start, lo, hi);
        c->shape->getAabb(now, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        lo.setMin(lo2 + sweep);
        hi.setMax(hi2 + sweep);
        btScalar spin = b.body->getAngularVelocity().length() * dt * (c->local.getOrigin().length() + 0.5f);
        btVector3 pad(spin, spin, spin);
        broadphase.setAabb(c->object->getBroadphaseHandle(), lo - pad, hi + pad, &dispatcher);
    }
}

void PhysicsSystem::Impl::beginMove(BodyState& b, const Pose& current, float dt) {
    Pose target{b.movePosition.value_or(current.position), glm::normalize(b.moveRotation.value_or(current.rotation))};
    b.movePosition.reset();
    b.moveRotation.reset();
    const btVector3 goal = toBt(target.position + target.rotation * b.centerOfMass);
    if (!b.dynamic()) {
        // Bullet derives the kinematic body's velocity from where it was to where it is now.
        b.body->setWorldTransform(btTransform(toBt(target.rotation), goal));
        b.kinematicMoved = true;
        return;
    }
    const btTransform& now = b.body->getWorldTransform();
    btVector3 linear = (goal - now.getOrigin()) / dt;
    btVector3 angular(0, 0, 0);
    glm::quat turn = target.rotation == current.rotation
                         ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                         : glm::normalize(target.rotation * glm::inverse(current.rotation));
    if (turn.w < 0.0f) turn = -turn;
    float halfSine = glm::length(glm::vec3(turn.x, turn.y, turn.z));
    if (halfSine > 1e-7f) {
        float angle = 2.0f * std::atan2(halfSine, turn.w);
        angular = toBt(glm::vec3(turn.x, turn.y, turn.z) / halfSine) * (angle / dt) * b.angularFactor();
    }
    // Bullet damps the velocity before moving the body: ask for more so the target is reached.
    const btScalar keepLinear = b.keepLinear, keepAngular = b.keepAngular;
    if (keepLinear > btScalar(1e-6)) linear /= keepLinear;
    if (keepAngular > btScalar(1e-6)) angular /= keepAngular;
    b.body->setLinearVelocity(b.body->getLinearVelocity() + linear);
    b.body->setAngularVelocity(b.body->getAngularVelocity() + angular);
    b.body->activate(true);
    b.injectedLinear = toGlm(linear * keepLinear);
    b.injectedAngular = toGlm(angular * keepAngular);
    b.moving = true;
}

void PhysicsSystem::Impl::syncToScene() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyState& b = *bodies[i];
        if (!b.inWorld) continue;
        bool moved = b.dynamic() ? b.body->isActive() : b.kinematicMoved;
        if (b.moving) {
            b.body->setLinearVelocity(withoutInjected(b.body->getLinearVelocity(), b.injectedLinear));
            b.body->setAngularVelocity(withoutInjected(b.body->getAngularVelocity(), b.injectedAngular));
            b.injectedLinear = glm::vec3(0.0f);
            b.injectedAngular = glm::vec3(0.0f);
            b.moving = false;
        }
        b.kinematicMoved = false;
        if (moved) writePose(b);
        if (b.hasFollowers) placeFollowersAfterStep(b);
    }
    aabbsStale = true;
}

void PhysicsSystem::Impl::writePose(BodyState& b) {
    const btTransform& t = b.body->getWorldTransform();
    glm::quat q = toGlm(t.getRotation());
    glm::vec3 p = toGlm(t.getOrigin()) - q * b.centerOfMass;
    GameObject& owner = b.component->gameObject();
    owner.transform().setPositionAndRotation(p, q);
    Pose now = worldPose(owner); // as the transform holds it, so only code moves count later
    b.lastPose.set(now.position, now.rotation);
}

// Triggers of bodies stand where their bodies ended the step.
void PhysicsSystem::Impl::placeFollowersAfterStep(BodyState& b) {
    for (ShapeState* c : b.colliders) {
        if (c->childIndex >= 0 || !c->objectInWorld) continue;
        c->object->setWorldTransform(b.body->getWorldTransform() * c->local);
        setObjectBounds(*c, btVector3(0, 0, 0));
    }
}

} // namespace tb
