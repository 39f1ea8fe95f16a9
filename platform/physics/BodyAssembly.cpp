// Collider objects in the world, and bodies assembled from their colliders: membership, the
// compound shape, the centre of mass and the mass properties given to Bullet.
#include <algorithm>
#include <cmath>

#include "platform/physics/ColliderShapes.h"
#include "platform/physics/PhysicsSystemImpl.h"

namespace tb {

using namespace physics_internal;
using ShapeState = Collider::ShapeState;
using BodyState = Rigidbody::BodyState;

namespace {

// Bullet damping d scales velocity by (1 - d)^dt; a game engine's drag scales it by 1 - drag * dt.
btScalar dampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0;
    float perStep = std::max(0.0f, 1.0f - drag * dt);
    if (perStep <= 0.0f) return 1;
    return btScalar(1.0f - std::pow(perStep, 1.0f / dt));
}

} // namespace

namespace physics_internal {

bool poseRelativeTo(const GameObject& object, const GameObject& ancestor, glm::vec3& p, glm::quat& q) {
    p = glm::vec3(0.0f);
    q = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const Transform* t = &object.transform();
    while (t && &t->gameObject() != &ancestor) {
        p = t->localPosition() + t->localRotation() * (t->localScale() * p);
        q = t->localRotation() * q;
        t = t->parent();
    }
    if (!t) return false;
    p = t->lossyScale() * p;
    return true;
}

Rigidbody* findBody(const GameObject& object, const Rigidbody* excluding) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb != excluding) return rb;
    return nullptr;
}

} // namespace physics_internal

// ----- collider objects (static colliders and triggers) -----

btTransform PhysicsSystem::Impl::staticTransform(const ShapeState& c) const {
    const GameObject& o = c.collider->gameObject();
    Pose pose = worldPose(o);
    glm::vec3 offset = pose.rotation * (glm::abs(o.transform().lossyScale()) * c.params.center);
    return makeTransform(pose.position + offset, pose.rotation);
}

void PhysicsSystem::Impl::addObject(ShapeState& c, const btTransform& t) {
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kRoleCollider);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    c.layer = c.collider->gameObject().layer();
    world.addCollisionObject(c.object.get(), int(1u << c.layer), int(settings.collisionMask(c.layer)));
    // Never moved by Bullet: its bounds are updated only when we place it.
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.objectInWorld = true;
    if (!c.isTrigger()) wakeBodiesNear(*c.object);
}

void PhysicsSystem::Impl::removeObject(ShapeState& c) {
    if (!c.objectInWorld) return;
    if (!c.isTrigger()) wakeBodiesNear(*c.object);
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
}

void PhysicsSystem::Impl::setObjectBounds(ShapeState& c, const btVector3& sweep) {
    btVector3 lo, hi;
    c.shape->getAabb(c.object->getWorldTransform(), lo, hi);
    lo.setMin(lo + sweep);
    hi.setMax(hi + sweep);
    broadphase.setAabb(c.object->getBroadphaseHandle(), lo, hi, &dispatcher);
}

// Wakes the dynamic bodies around an object that appears, moves or goes away.
void PhysicsSystem::Impl::wakeBodiesNear(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (other->getUserIndex() == kRoleBody && !other->isStaticOrKinematicObject()) other->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(lo - margin, hi + margin, waker);
}

// ----- colliders and bodies -----

void PhysicsSystem::Impl::joinBody(ShapeState& c, BodyState& b) {
    shapesUnchecked = true; // its values may have been assigned while it waited
    c.body = &b;
    auto at = std::lower_bound(b.colliders.begin(), b.colliders.end(), &c,
                               [](ShapeState* x, ShapeState* y) { return x->id < y->id; });
    b.colliders.insert(at, &c);
    b.dirty = true;
}

void PhysicsSystem::Impl::attach(ShapeState& c, const Rigidbody* excluding) {
    shapesUnchecked = true;
    c.waiting = false;
    c.body = nullptr;
    if (Rigidbody* rb = findBody(c.collider->gameObject(), excluding)) {
        BodyState* b = rb->state_.value;
        if (b && b->live) {
            joinBody(c, *b);
        } else {
            c.waiting = true;
        }
        return;
    }
    GameObject& o = c.collider->gameObject();
    c.lastPose.set(o.transform().position(), o.transform().rotation());
    addObject(c, staticTransform(c));
}

// Out of the world and of its body; the body is rebuilt at once so its compound never holds a
// shape that is about to go.
void PhysicsSystem::Impl::detach(ShapeState& c) {
    removeObject(c);
    if (BodyState* b = c.body) {
        b->colliders.erase(std::remove(b->colliders.begin(), b->colliders.end(), &c), b->colliders.end());
        c.body = nullptr;
        if (c.childIndex >= 0) { // part of the body's shape
            c.childIndex = -1;
            if (b->inWorld) rebuild(*b);
            else clearCompound(*b);
            b->dirty = true;
        }
    }
    c.waiting = false;
}

void PhysicsSystem::Impl::clearCompound(BodyState& b) {
    auto empty = std::make_unique<btCompoundShape>(false, 0);
    b.body->setCollisionShape(empty.get());
    b.compound = std::move(empty);
    b.directShape = false;
    for (ShapeState* c : b.colliders) c->childIndex = -1;
}

BodyState& PhysicsSystem::Impl::ensureBody(Rigidbody& rb) {
    if (rb.state_.value) return *rb.state_.value;
    auto b = std::make_unique<BodyState>();
    b->component = &rb;
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->compound.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kRoleBody);
    b->body->setUserPointer(b.get());
    b->body->setSleepingThresholds(0.05f, 0.05f);
    b->body->setFlags(BT_DISABLE_WORLD_GRAVITY); // no gyroscopic terms: they would tilt frozen axes
    Pose pose = worldPose(rb.gameObject());
    btTransform t = makeTransform(pose.position, pose.rotation);
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    b->lastPose.set(pose.position, pose.rotation);
    rb.state_.value = b.get();
    bodies.push_back(std::move(b));
    return *rb.state_.value;
}

void PhysicsSystem::Impl::addBody(BodyState& b) {
    if (b.inWorld) return;
    world.addRigidBody(b.body.get(), b.group, b.mask);
    b.inWorld = true;
    for (ShapeState* c : b.colliders)
        if (c->childIndex < 0) {
            addObject(*c, b.body->getWorldTransform() * c->local);
            setObjectBounds(*c, btVector3(0, 0, 0));
        }
}

void PhysicsSystem::Impl::removeBody(BodyState& b) {
    if (!b.inWorld) return;
    for (ShapeState* c : b.colliders) removeObject(*c);
    wakeBodiesNear(*b.body);
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Collects the colliders' places in the body, the centre of mass, the compound and the mass
// properties, and puts the body (back) into the world when it is live.
void PhysicsSystem::Impl::rebuild(BodyState& b) {
    removeBody(b);
    GameObject& owner = b.component->gameObject();
    // The body's shape is made of its solid colliders; its triggers follow it as objects of
    // their own. A body with triggers only is itself the trigger (a shell), so Bullet keeps
    // its bounds over the whole step.
    bool anySolid = std::any_of(b.colliders.begin(), b.colliders.end(), [](ShapeState* c) { return !c->isTrigger(); });
    b.triggerOnly = !anySolid && !b.colliders.empty();
    std::vector<glm::vec3> centers(b.colliders.size());
    glm::vec3 sum(0.0f);
    float volume = 0.0f;
    b.group = 0;
    b.mask = 0;
    for (size_t i = 0; i < b.colliders.size(); ++i) {
        ShapeState& c = *b.colliders[i];
        const GameObject& o = c.collider->gameObject();
        poseRelativeTo(o, owner, c.relPosition, c.relRotation);
        centers[i] = c.relPosition + c.relRotation * (glm::abs(o.transform().lossyScale()) * c.params.center);
        c.layer = o.layer();
        if (c.isTrigger() == b.triggerOnly) {
            float v = std::max(volumeOf(c), 1e-9f);
            sum += centers[i] * v;
            volume += v;
            b.group |= int(1u << c.layer);
            b.mask |= int(settings.collisionMask(c.layer));
        }
    }
    b.centerOfMass = volume > 0.0f ? sum / volume : glm::vec3(0.0f);

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
    const ShapeState* first = nullptr;
    int parts = 0;
    for (size_t i = 0; i < b.colliders.size(); ++i) {
        ShapeState& c = *b.colliders[i];
        c.local = makeTransform(centers[i] - b.centerOfMass, c.relRotation);
        if (c.isTrigger() != b.triggerOnly) {
            c.childIndex = -1; // a trigger that follows the body
            continue;
        }
        c.childIndex = compound->getNumChildShapes();
        compound->addChildShape(c.local, c.shape.get());
        if (!first) first = &c;
        ++parts;
    }
    btVector3 inertia(0.1f, 0.1f, 0.1f); // a body without colliders: a ball of half a unit
    if (parts > 1) compound->calculateLocalInertia(1.0f, inertia);
    else if (first) first->shape->calculateLocalInertia(1.0f, inertia);
    b.unitInertia = inertia;
    b.compound = std::move(compound);
    b.hasParts = std::any_of(b.colliders.begin(), b.colliders.end(),
                             [&](ShapeState* c) { return &c->collider->gameObject() != &owner; });
    b.hasFollowers = parts < static_cast<int>(b.colliders.size());
    // A lone collider at the centre of mass is the body's shape itself (no compound to walk).
    b.directShape = parts == 1 && &first->collider->gameObject() == &owner &&
                    first->relRotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    b.body->setCollisionShape(b.directShape ? static_cast<btCollisionShape*>(first->shape.get()) : b.compound.get());
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(b.triggerOnly ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);

    Pose pose = worldPose(owner);
    btTransform t = makeTransform(pose.position + pose.rotation * b.centerOfMass, pose.rotation);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.lastPose.set(pose.position, pose.rotation);
    b.props.mass = -1.0f; // mass properties follow the new shape
    applyProps(b);
    b.dirty = false;
    if (b.live) addBody(b);
}

void PhysicsSystem::Impl::applyProps(BodyState& b) {
    const Rigidbody& rb = *b.component;
    BodyState::Props p;
    p.mass = std::max(rb.mass, 1e-6f);
    p.drag = std::max(rb.drag, 0.0f);
    p.angularDrag = std::max(rb.angularDrag, 0.0f);
    p.useGravity = rb.useGravity;
    p.kinematic = rb.isKinematic;
    p.freeze[0] = rb.freezeRotationX;
    p.freeze[1] = rb.freezeRotationY;
    p.freeze[2] = rb.freezeRotationZ;
    if (p == b.props && b.dampedDt == stepDt) return;
    bool typeChanged = p.kinematic != b.props.kinematic || b.props.mass < 0.0f;
    bool wasInWorld = b.inWorld;
    if (typeChanged && wasInWorld) removeBody(b); // the pairs it may have depend on its type
    btRigidBody& body = *b.body;
    if (p.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
        if (typeChanged) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(p.mass, b.unitInertia * p.mass);
        if (typeChanged) {
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
    }
    body.updateInertiaTensor();
    body.setGravity(p.useGravity && !p.kinematic ? toBt(settings.gravity) : btVector3(0, 0, 0));
    body.setDamping(dampingFor(p.drag, stepDt), dampingFor(p.angularDrag, stepDt));
    b.keepLinear = std::pow(btScalar(1) - body.getLinearDamping(), stepDt);
    b.keepAngular = std::pow(btScalar(1) - body.getAngularDamping(), stepDt);
    b.props = p;
    b.dampedDt = stepDt;
    body.setAngularFactor(b.angularFactor());
    if (typeChanged && wasInWorld) addBody(b);
}

void PhysicsSystem::Impl::teleport(BodyState& b, const Pose& pose) {
    btTransform t = makeTransform(pose.position + pose.rotation * b.centerOfMass, pose.rotation);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (b.dynamic()) b.body->activate(true);
    if (b.inWorld) world.updateSingleAabb(b.body.get());
    ++stats.teleports;
    b.lastPose.set(pose.position, pose.rotation);
}

} // namespace tb
