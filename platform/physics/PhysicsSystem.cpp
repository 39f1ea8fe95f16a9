/*
 * Drives the simulation step and registers the colliders and bodies that components hand in. The
 * enable, disable and destroy calls create, regroup or drop records in Impl, and physicsStep
 * carries scene changes into Bullet, steps the world, writes poses back and queues trigger
 * contacts for afterPhysicsStep to deliver. The records are owned here while components hold bare
 * pointers to them, so a pointer is cleared before its record is erased.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Runtime.h"
#include "platform/physics/ColliderShapes.h"
#include "platform/physics/PhysicsSystemImpl.h"

namespace tb {

using namespace physics_internal;
using ShapeState = Collider::ShapeState;
using BodyState = Rigidbody::BodyState;

namespace {

// Each constructor overwrites this, so the newest system wins; a destructor clears it only when it
// still points to that system.
PhysicsSystem* g_current = nullptr;

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

PhysicsSystem::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    world.setGravity(toBt(settings.gravity));
    world.setForceUpdateAllAabbs(false); // static and trigger objects are placed by us
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // New pairs are found once per step rather than at every moved bound.
    broadphase.m_deferedcollide = true;
    dispatcher.setNearCallback(&solidPairsOnly);
}

// -------------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : PhysicsSystem(PhysicsSettings::project()) {}

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {
    g_current = this;
}

// Bullet's world holds plain pointers to the objects, so they leave it before the records that own
// them are cleared. Components may outlive the system: with their pointers nulled, later calls
// take the path for a missing record.
PhysicsSystem::~PhysicsSystem() {
    Impl& m = *impl_;
    for (auto& c : m.colliders) {
        if (c->objectInWorld) m.world.removeCollisionObject(c->object.get());
        c->collider->shape_.value = nullptr;
    }
    for (auto& b : m.bodies) {
        if (b->inWorld) m.world.removeRigidBody(b->body.get());
        b->component->state_.value = nullptr;
    }
    m.colliders.clear();
    m.bodies.clear();
    if (Runtime::exists()) Runtime::current().removeSystem(this);
    if (g_current == this) g_current = nullptr;
}

PhysicsSystem* PhysicsSystem::current() { return g_current; }

const PhysicsSettings& PhysicsSystem::settings() const { return impl_->settings; }

btDiscreteDynamicsWorld& PhysicsSystem::bulletWorld() { return impl_->world; }

PhysicsSystem::Stats PhysicsSystem::stats() const {
    Stats s = impl_->stats;
    for (auto& b : impl_->bodies) s.bodiesInWorld += b->inWorld ? 1 : 0;
    // A collider takes part either as an object of its own or as a child of its body's compound;
    // waiting ones are neither.
    for (auto& c : impl_->colliders) s.collidersInWorld += (c->objectInWorld || c->childIndex >= 0) ? 1 : 0;
    return s;
}

void PhysicsSystem::physicsStep(float dt) {
    // Pending moves are divided by dt to get velocities, so a zero step must not get through.
    if (dt <= 0.0f) return;
    Impl& m = *impl_;
    auto t0 = std::chrono::steady_clock::now();
    // Set before the sync, which reads it for move velocities and trigger sweeps, and applies a
    // body's properties again when its damping was worked out for another step length.
    m.stepDt = dt;
    m.syncFromScene(true);
    auto tb = std::chrono::steady_clock::now();
    // With zero substeps Bullet advances by exactly dt in one go, instead of saving up time and
    // interpolating.
    m.world.stepSimulation(dt, 0, dt);
    m.stats.bulletSeconds += secondsSince(tb);
    m.syncToScene();
    auto tc = std::chrono::steady_clock::now();
    // Runs after syncToScene, which has put the triggers of moving bodies where those bodies ended
    // the step.
    m.findTriggerContacts();
    auto te = std::chrono::steady_clock::now();
    m.stats.contactSeconds += std::chrono::duration<double>(te - tc).count();
    ++m.stats.steps;
    m.stats.stepSeconds += std::chrono::duration<double>(te - t0).count();
}

void PhysicsSystem::afterPhysicsStep() {
    // The batch takes the queue's place, so contacts found while delivering wait for the next
    // step; its storage is handed back for reuse.
    std::vector<Impl::Contact> batch = std::move(impl_->spareContacts);
    batch.clear();
    batch.swap(impl_->contacts);
    for (auto& contact : batch) {
        Impl::deliver(contact.a.get(), contact.b.get());
        Impl::deliver(contact.b.get(), contact.a.get());
    }
    batch.clear();
    impl_->spareContacts = std::move(batch);
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const glm::vec3& center, float radius, int layerMask) {
    return impl_->overlapSphere(center, radius, layerMask);
}

void PhysicsSystem::colliderEnabled(Collider& collider) {
    Impl& m = *impl_;
    if (collider.shape_.value) return;
    auto record = std::make_unique<ShapeState>();
    ShapeState& c = *record;
    c.collider = &collider;
    c.owner = &collider.gameObject();
    // Ids only grow and records are appended, which keeps the list sorted by id; colliderDisabled
    // relies on that for its binary search.
    c.id = m.nextColliderId++;
    setParams(c, paramsOf(collider, kindOf(collider)));
    c.shape = makeShape(c.params);
    c.layer = collider.gameObject().layer();
    collider.shape_.value = &c;
    m.colliders.push_back(std::move(record));
    m.attach(c, nullptr);
}

void PhysicsSystem::colliderDisabled(Collider& collider) {
    Impl& m = *impl_;
    ShapeState* c = collider.shape_.value;
    if (!c) return;
    m.detach(*c);
    m.shapesUnchecked = true; // no tree top it stood under is kept
    collider.shape_.value = nullptr;
    auto at = std::lower_bound(m.colliders.begin(), m.colliders.end(), c->id,
                               [](const std::unique_ptr<ShapeState>& x, uint32_t id) { return x->id < id; });
    if (at != m.colliders.end() && at->get() == c) m.colliders.erase(at);
}

void PhysicsSystem::bodyEnabled(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState& b = m.ensureBody(rb);
    if (b.live) return;
    b.live = true;
    b.dirty = true;
    for (Collider* collider : rb.gameObject().getComponentsInChildren<Collider>()) {
        ShapeState* c = collider->shape_.value;
        if (!c || c->body == &b) continue;
        // Only colliders whose nearest body is this one are taken. With a hull body and a turret
        // body below it, enabling the hull leaves the turret's colliders alone.
        if (findBody(collider->gameObject(), nullptr) != &rb) continue;
        m.detach(*c);
        c->body = &b;
        b.colliders.push_back(c);
    }
    // Sorting by id gives the order in which the colliders were registered, whatever order the
    // hierarchy walk found them in.
    std::sort(b.colliders.begin(), b.colliders.end(), [](ShapeState* x, ShapeState* y) { return x->id < y->id; });
}

void PhysicsSystem::bodyDisabled(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState* b = rb.state_.value;
    if (!b || !b->live) return;
    m.removeBody(*b);
    b->live = false;
    // The colliders do not turn into static ones: they are marked as waiting, and syncColliders
    // passes over them.
    for (ShapeState* c : b->colliders) {
        c->body = nullptr;
        c->childIndex = -1;
        c->waiting = true;
    }
    b->colliders.clear();
    m.clearCompound(*b);
    b->dirty = true;
    // A body that comes back starts at rest.
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->clearForces();
    b->movePosition.reset();
    b->moveRotation.reset();
}

void PhysicsSystem::bodyDestroyed(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState* b = rb.state_.value;
    if (!b) return;
    // Must come before the pointer is cleared, since bodyDisabled finds the record through it and
    // would otherwise return early, leaving the colliders tied to a record about to be erased.
    bodyDisabled(rb);
    rb.state_.value = nullptr;
    // Colliders that waited for this body now belong to the next body up, or stand still.
    for (auto& c : m.colliders)
        if (c->waiting) m.attach(*c, &rb);
    m.bodies.erase(std::remove_if(m.bodies.begin(), m.bodies.end(), [b](auto& x) { return x.get() == b; }),
                   m.bodies.end());
}

void PhysicsSystem::bodyKinematicChanged(Rigidbody& rb) {
    // A dirty body is left to its coming rebuild.
    if (BodyState* b = rb.state_.value; b && !b->dirty) impl_->applyProps(*b);
}

void PhysicsSystem::bodyTeleported(Rigidbody& rb) {
    BodyState* b = rb.state_.value;
    if (!b) return;
    // Targets set before the teleport are dropped, or the next step would drag the body from its
    // new place towards the old goal.
    b->movePosition.reset();
    b->moveRotation.reset();
    impl_->teleport(*b, worldPose(rb.gameObject()));
}

} // namespace tb
