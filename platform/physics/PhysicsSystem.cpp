#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/ErrorBoundary.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsRecords.h"

namespace tb {

using ShapeState = Collider::ShapeState;
using BodyState = Rigidbody::BodyState;

namespace {

PhysicsSystem* g_current = nullptr;

// Shapes closer than this count as touching (trigger contacts).
constexpr btScalar kTouchTolerance = btScalar(1e-4);
// Bullet's default margin is too large for small boxes (it would turn their core inside out).
constexpr btScalar kBoxMargin = btScalar(0.04);

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

ShapeState* colliderOf(const btCollisionObject* o) {
    return o->getUserIndex() == kRoleCollider ? static_cast<ShapeState*>(o->getUserPointer()) : nullptr;
}

bool isTriggerObject(const btCollisionObject* o) { return !o->hasContactResponse(); }

BodyState* bodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kRoleBody) return static_cast<BodyState*>(o->getUserPointer());
    if (ShapeState* c = colliderOf(o)) return c->body;
    return nullptr;
}

btTransform makeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
};


Pose worldPose(const GameObject& o) {
    const Transform& t = o.transform();
    if (!t.parent()) return {t.localPosition(), t.localRotation()};
    return {t.position(), t.rotation()};
}

// The pose of `object` in the frame of `ancestor` (the ancestor's rotation, world units); false when
// `object` is not in the ancestor's subtree.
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

ShapeKind kindOf(const Collider& c) {
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::Capsule;
    return ShapeKind::Box;
}

ShapeParams paramsOf(const Collider& c, ShapeKind kind) {
    ShapeParams p;
    p.kind = kind;
    p.center = c.center;
    p.isTrigger = c.isTrigger;
    p.scale = glm::abs(c.transform().lossyScale());
    switch (kind) {
    case ShapeKind::Box: p.size = static_cast<const BoxCollider&>(c).size; break;
    case ShapeKind::Sphere: p.radius = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeKind::Capsule: {
        auto& capsule = static_cast<const CapsuleCollider&>(c);
        p.radius = capsule.radius;
        p.height = capsule.height;
        p.direction = std::clamp(capsule.direction, 0, 2);
        break;
    }
    }
    return p;
}

std::unique_ptr<btConvexShape> makeShape(const ShapeParams& p) {
    constexpr float kMinExtent = 1e-4f;
    switch (p.kind) {
    case ShapeKind::Box: {
        glm::vec3 half = glm::max(glm::abs(p.size * p.scale) * 0.5f, glm::vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        float smallest = std::min({half.x, half.y, half.z});
        box->setMargin(std::min(kBoxMargin, btScalar(smallest * 0.5f)));
        return box;
    }
    case ShapeKind::Sphere: {
        float r = std::max(std::abs(p.radius) * std::max({p.scale.x, p.scale.y, p.scale.z}), kMinExtent);
        return std::make_unique<btSphereShape>(r);
    }
    case ShapeKind::Capsule: {
        int axis = p.direction;
        float across = std::max(p.scale[(axis + 1) % 3], p.scale[(axis + 2) % 3]);
        float r = std::max(std::abs(p.radius) * across, kMinExtent);
        float core = std::max(std::abs(p.height) * p.scale[axis] - 2.0f * r, 0.0f);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, core);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, core);
        return std::make_unique<btCapsuleShape>(r, core);
    }
    }
    return nullptr;
}

float volumeOf(const ShapeState& c) {
    constexpr float kPi = 3.14159265f;
    switch (c.params.kind) {
    case ShapeKind::Box: {
        btVector3 h = static_cast<const btBoxShape*>(c.shape.get())->getHalfExtentsWithMargin();
        return 8.0f * h.x() * h.y() * h.z();
    }
    case ShapeKind::Sphere: {
        float r = static_cast<const btSphereShape*>(c.shape.get())->getRadius();
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeKind::Capsule: {
        auto* cap = static_cast<const btCapsuleShape*>(c.shape.get());
        float r = cap->getRadius();
        return kPi * r * r * (2.0f * cap->getHalfHeight()) + 4.0f / 3.0f * kPi * r * r * r;
    }
    }
    return 0.0f;
}

// The nearest body on the object or a parent, other than `excluding` (one being destroyed).
Rigidbody* findBody(const GameObject& object, const Rigidbody* excluding) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb != excluding) return rb;
    return nullptr;
}

// Pairs the broadphase keeps: layers that collide, not two parts of one body, not two static
// colliders; solid pairs only where one side is dynamic (the others never respond to each other).
struct LayerPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        BodyState* b0 = bodyOf(o0);
        BodyState* b1 = bodyOf(o1);
        if (!b0 && !b1) return false;
        if (b0 == b1) return false;
        if (isTriggerObject(o0) || isTriggerObject(o1)) return true;
        return (b0 && b0->dynamic()) || (b1 && b1->dynamic());
    }
};

// Trigger pairs are decided by our exact tests; Bullet computes contacts only for solid pairs.
void solidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Bullet damping d scales velocity by (1 - d)^dt; a game engine's drag scales it by 1 - drag * dt.
btScalar dampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0;
    float perStep = std::max(0.0f, 1.0f - drag * dt);
    if (perStep <= 0.0f) return 1;
    return btScalar(1.0f - std::pow(perStep, 1.0f / dt));
}

} // namespace

struct PhysicsSystem::Impl {
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerPairFilter filter;

    std::vector<std::unique_ptr<ShapeState>> colliders; // ordered by id
    std::vector<std::unique_ptr<BodyState>> bodies;
    uint32_t nextColliderId = 1;
    float stepDt = GameTime::kFixedDeltaTime;
    bool aabbsStale = false;

    std::vector<uint64_t> touching; // trigger pairs touching after the last step, sorted
    struct Contact {
        Ref<Collider> a, b;
    };
    std::vector<Contact> contacts; // pairs that began touching in the last step
    // Buffers kept from step to step so finding contacts allocates nothing once warmed up.
    struct FoundContact {
        uint64_t key;
        ShapeState* a;
        ShapeState* b;
    };
    std::vector<FoundContact> foundScratch;
    std::vector<Contact> spareContacts;
    std::vector<uint64_t> touchingScratch;
    Stats stats;

    explicit Impl(const PhysicsSettings& s) : settings(s) {
        world.setGravity(toBt(settings.gravity));
        world.setForceUpdateAllAabbs(false); // static and trigger objects are placed by us
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // New pairs are found once per step rather than at every moved bound.
        broadphase.m_deferedcollide = true;
        dispatcher.setNearCallback(&solidPairsOnly);
    }

    // ----- collider objects (static colliders and triggers) -----

    void placeObject(ShapeState& c, const btTransform& t) { c.object->setWorldTransform(t); }

    btTransform staticTransform(const ShapeState& c) const {
        const GameObject& o = c.collider->gameObject();
        Pose pose = worldPose(o);
        glm::vec3 offset = pose.rotation * (glm::abs(o.transform().lossyScale()) * c.params.center);
        return makeTransform(pose.position + offset, pose.rotation);
    }

    void addObject(ShapeState& c, const btTransform& t) {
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

    void removeObject(ShapeState& c) {
        if (!c.objectInWorld) return;
        if (!c.isTrigger()) wakeBodiesNear(*c.object);
        world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }

    void setObjectBounds(ShapeState& c, const btVector3& sweep) {
        btVector3 lo, hi;
        c.shape->getAabb(c.object->getWorldTransform(), lo, hi);
        lo.setMin(lo + sweep);
        hi.setMax(hi + sweep);
        broadphase.setAabb(c.object->getBroadphaseHandle(), lo, hi, &dispatcher);
    }

    // Wakes the dynamic bodies around an object that appears, moves or goes away.
    void wakeBodiesNear(const btCollisionObject& o) {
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

    // A body keeps its colliders in the order they were added, so its compound shape is stable.
    void joinBody(ShapeState& c, BodyState& b) {
        c.body = &b;
        auto at = std::lower_bound(b.colliders.begin(), b.colliders.end(), &c,
                                   [](ShapeState* x, ShapeState* y) { return x->id < y->id; });
        b.colliders.insert(at, &c);
        b.dirty = true;
    }

    void attach(ShapeState& c, const Rigidbody* excluding) {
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
    void detach(ShapeState& c) {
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

    void clearCompound(BodyState& b) {
        auto empty = std::make_unique<btCompoundShape>(false, 0);
        b.body->setCollisionShape(empty.get());
        b.compound = std::move(empty);
        b.directShape = false;
        for (ShapeState* c : b.colliders) c->childIndex = -1;
    }

    BodyState& ensureBody(Rigidbody& rb) {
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

    void addBody(BodyState& b) {
        if (b.inWorld) return;
        world.addRigidBody(b.body.get(), b.group, b.mask);
        b.inWorld = true;
        for (ShapeState* c : b.colliders)
            if (c->childIndex < 0) {
                addObject(*c, b.body->getWorldTransform() * c->local);
                setObjectBounds(*c, btVector3(0, 0, 0));
            }
    }

    void removeBody(BodyState& b) {
        if (!b.inWorld) return;
        for (ShapeState* c : b.colliders) removeObject(*c);
        wakeBodiesNear(*b.body);
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    // Collects the colliders' places in the body, the centre of mass, the compound and the mass
    // properties, and puts the body (back) into the world when it is live.
    void rebuild(BodyState& b) {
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
        b.body->setCollisionShape(b.directShape ? static_cast<btCollisionShape*>(first->shape.get())
                                                : b.compound.get());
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

    // The authored values equal those last given to Bullet (the common case at every step).
    bool propsCurrent(const BodyState& b) const {
        const Rigidbody& rb = *b.component;
        const BodyState::Props& p = b.props;
        return std::max(rb.mass, 1e-6f) == p.mass && std::max(rb.drag, 0.0f) == p.drag &&
               std::max(rb.angularDrag, 0.0f) == p.angularDrag && rb.useGravity == p.useGravity &&
               rb.isKinematic == p.kinematic && rb.freezeRotationX == p.freeze[0] &&
               rb.freezeRotationY == p.freeze[1] && rb.freezeRotationZ == p.freeze[2] && b.dampedDt == stepDt;
    }

    void applyProps(BodyState& b) {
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

    void teleport(BodyState& b, const Pose& pose) {
        btTransform t = makeTransform(pose.position + pose.rotation * b.centerOfMass, pose.rotation);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        if (b.dynamic()) b.body->activate(true);
        if (b.inWorld) world.updateSingleAabb(b.body.get());
        ++stats.teleports;
        b.lastPose.set(pose.position, pose.rotation);
    }

    // ----- synchronisation with the scene -----

    void refresh() {
        for (auto& b : bodies)
            if (b->live && b->dirty) rebuild(*b);
    }

    // Authored values or a scale that differ from those the shape was built from.
    static bool differs(const glm::vec3& a, const glm::vec3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
    static void setParams(ShapeState& c, const ShapeParams& p) {
        c.params = p;
        auto isNan = [](const glm::vec3& v) { return glm::any(glm::isnan(v)); };
        c.paramsBitwise = !isNan(p.size) && !isNan(p.center) && !isNan(p.scale) && !std::isnan(p.radius) &&
                          !std::isnan(p.height);
    }

    // The common case, all values unchanged, told by their bits (see sameBits).
    [[gnu::always_inline]] static bool authoredSameBits(const ShapeState& c) {
        const Collider& k = *c.collider;
        const ShapeParams& p = c.params;
        if (!c.paramsBitwise || k.isTrigger != p.isTrigger || !sameBits(k.center, p.center)) return false;
        switch (p.kind) {
        case ShapeKind::Box:
            if (!sameBits(static_cast<const BoxCollider&>(k).size, p.size)) return false;
            break;
        case ShapeKind::Sphere:
            if (!sameBits(static_cast<const SphereCollider&>(k).radius, p.radius)) return false;
            break;
        case ShapeKind::Capsule: return false;
        }
        const Transform& t = c.owner->transform();
        // The remembered scale has no sign: the same bits mean a positive scale that has not changed.
        return !t.parent() && sameBits(t.localScale(), p.scale);
    }

    [[gnu::always_inline]] static bool authoredChanged(const ShapeState& c) {
        if (authoredSameBits(c)) return false;
        const Collider& k = *c.collider;
        const ShapeParams& p = c.params;
        if (k.isTrigger != p.isTrigger || differs(k.center, p.center)) return true;
        switch (p.kind) {
        case ShapeKind::Box:
            if (differs(static_cast<const BoxCollider&>(k).size, p.size)) return true;
            break;
        case ShapeKind::Sphere:
            if (static_cast<const SphereCollider&>(k).radius != p.radius) return true;
            break;
        case ShapeKind::Capsule: {
            auto& capsule = static_cast<const CapsuleCollider&>(k);
            if (capsule.radius != p.radius || capsule.height != p.height ||
                std::clamp(capsule.direction, 0, 2) != p.direction)
                return true;
            break;
        }
        }
        const Transform& t = c.owner->transform();
        if (!t.parent()) {
            const glm::vec3& s = t.localScale();
            return std::abs(s.x) != p.scale.x || std::abs(s.y) != p.scale.y || std::abs(s.z) != p.scale.z;
        }
        return differs(glm::abs(t.lossyScale()), p.scale);
    }

    // A collider whose authored shape, trigger flag, scale or layer changed is built anew.
    void rebuildCollider(ShapeState& c) {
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

    static void prefetchObject(const GameObject& o) {
        const Transform& t = o.transform();
        // The layer lies on the object's second line or on the transform's first.
        __builtin_prefetch(reinterpret_cast<const char*>(&o) + 64);
        __builtin_prefetch(&t);
        __builtin_prefetch(&t.localRotation());
        __builtin_prefetch(&t.localScale());
    }

    static void prefetchCollider(const ShapeState& c) {
        __builtin_prefetch(c.collider);
        __builtin_prefetch(reinterpret_cast<const char*>(c.collider) + 64);
        prefetchObject(*c.owner);
    }

    // While working on body i, fetches the records of those a few places on and their components
    // and objects.
    void prefetchBodiesAfter(size_t i) const {
        const size_t n = bodies.size();
        if (i + 4 < n) {
            const char* record = reinterpret_cast<const char*>(bodies[i + 4].get());
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
        if (i + 2 < n) {
            const BodyState& ahead = *bodies[i + 2];
            __builtin_prefetch(ahead.component);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.component) + 64);
            prefetchObject(ahead.component->gameObject());
        }
    }

    // Moves what code has moved since the last step; with `forStep`, also turns pending moves into
    // this step's motion.
    void syncFromScene(bool forStep) {
        const size_t n = colliders.size();
        for (size_t i = 0; i < n; ++i) {
            // The records, components and objects lie apart in memory and the step has just
            // pushed them out of the caches: fetch the lines each check reads ahead.
            if (i + 16 < n) {
                const char* record = reinterpret_cast<const char*>(colliders[i + 16].get());
                __builtin_prefetch(record);
                __builtin_prefetch(record + 64);
            }
            if (i + 8 < n) prefetchCollider(*colliders[i + 8]);
            ShapeState& c = *colliders[i];
            if (c.waiting) continue;
            const GameObject& o = *c.owner;
            if (o.layer() != c.layer || authoredChanged(c)) {
                rebuildCollider(c);
                continue;
            }
            if (c.body || !c.objectInWorld) continue;
            Pose pose = worldPose(o);
            if (c.lastPose.equals(pose.position, pose.rotation)) continue;
            const glm::vec3& p = pose.position;
            const glm::quat& q = pose.rotation;
            if (!c.isTrigger()) wakeBodiesNear(*c.object);
            c.lastPose.set(p, q);
            placeObject(c, staticTransform(c));
            world.updateSingleAabb(c.object.get());
            if (!c.isTrigger()) wakeBodiesNear(*c.object);
        }
        refresh();
        const float dt = stepDt;
        for (size_t i = 0; i < bodies.size(); ++i) {
            prefetchBodiesAfter(i);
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
    void followParts(BodyState& b) {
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
    void placeFollowers(BodyState& b, bool forStep) {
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

    void beginMove(BodyState& b, const Pose& current, float dt) {
        Pose target{b.movePosition.value_or(current.position),
                    glm::normalize(b.moveRotation.value_or(current.rotation))};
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

    // Takes back the velocity a move added, as far as the step has not already spent it (against
    // a wall nothing is left to take back, so the body does not bounce off).
    static btVector3 withoutInjected(const btVector3& v, const glm::vec3& injected) {
        btScalar size = glm::length(injected);
        if (size <= btScalar(0)) return v;
        btVector3 dir = toBt(injected) / size;
        btScalar along = std::clamp(v.dot(dir), btScalar(0), size);
        return v - dir * along;
    }

    void syncToScene() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            prefetchBodiesAfter(i);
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

    void writePose(BodyState& b) {
        const btTransform& t = b.body->getWorldTransform();
        glm::quat q = toGlm(t.getRotation());
        glm::vec3 p = toGlm(t.getOrigin()) - q * b.centerOfMass;
        GameObject& owner = b.component->gameObject();
        owner.transform().setPositionAndRotation(p, q);
        Pose now = worldPose(owner); // as the transform holds it, so only code moves count later
        b.lastPose.set(now.position, now.rotation);
    }

    // Triggers of bodies stand where their bodies ended the step.
    void placeFollowersAfterStep(BodyState& b) {
        for (ShapeState* c : b.colliders) {
            if (c->childIndex >= 0 || !c->objectInWorld) continue;
            c->object->setWorldTransform(b.body->getWorldTransform() * c->local);
            setObjectBounds(*c, btVector3(0, 0, 0));
        }
    }

    // ----- contacts and queries -----

    // Calls fn(collider, world transform) for each collider the object stands for.
    template <class F>
    void forEachCollider(const btCollisionObject* o, F&& fn) {
        if (ShapeState* c = colliderOf(o)) {
            fn(*c, c->object->getWorldTransform());
            return;
        }
        BodyState* b = bodyOf(o);
        if (!b) return;
        const btTransform& t = b->body->getWorldTransform();
        for (ShapeState* c : b->colliders)
            if (c->childIndex >= 0) fn(*c, b->directShape ? t : t * b->compound->getChildTransform(c->childIndex));
    }

    void findTriggerContacts() {
        std::vector<FoundContact>& found = foundScratch;
        found.clear();
        btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            if (!isTriggerObject(o0) && !isTriggerObject(o1)) continue;
            forEachCollider(o0, [&](ShapeState& x, const btTransform& xt) {
                forEachCollider(o1, [&](ShapeState& y, const btTransform& yt) {
                    if (!x.isTrigger() && !y.isTrigger()) return;
                    if (!x.body && !y.body) return;
                    if (x.body == y.body) return;
                    if (!settings.layersCollide(x.layer, y.layer)) return;
                    WorldShape wx{x.shape.get(), x.params.kind, xt};
                    WorldShape wy{y.shape.get(), y.params.kind, yt};
                    if (distanceBetween(wx, wy) > kTouchTolerance) return;
                    bool xFirst = x.id < y.id;
                    found.push_back({pairKey(x.id, y.id), xFirst ? &x : &y, xFirst ? &y : &x});
                });
            });
        }
        auto byKey = [](const FoundContact& l, const FoundContact& r) { return l.key < r.key; };
        std::sort(found.begin(), found.end(), byKey);
        found.erase(std::unique(found.begin(), found.end(),
                                [](const FoundContact& l, const FoundContact& r) { return l.key == r.key; }),
                    found.end());
        std::vector<uint64_t>& now = touchingScratch;
        now.clear();
        for (const FoundContact& f : found) {
            now.push_back(f.key);
            if (!std::binary_search(touching.begin(), touching.end(), f.key))
                contacts.push_back({Ref<Collider>(f.a->collider), Ref<Collider>(f.b->collider)});
        }
        touching.swap(now);
    }

    static void deliver(Collider* self, Collider* other) {
        if (!self || !other || !self->isActiveAndEnabled()) return;
        GameObject& o = self->gameObject();
        for (size_t i = 0; i < o.components().size(); ++i) {
            if (!o.activeInHierarchy() || !o.alive()) return;
            Component* c = o.components()[i].get();
            if (c->isActiveAndEnabled()) guardStep(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
        }
    }

    void prepareQueries() {
        syncFromScene(false);
        if (aabbsStale) {
            world.updateAabbs();
            aabbsStale = false;
        }
    }

    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, int layerMask) {
        prepareQueries();
        struct Collect : btBroadphaseAabbCallback {
            std::vector<const btCollisionObject*> objects;
            bool process(const btBroadphaseProxy* proxy) override {
                objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                return true;
            }
        } collect;
        float r = std::max(radius, 0.0f);
        btVector3 c = toBt(center);
        btVector3 extent(r + 0.01f, r + 0.01f, r + 0.01f);
        broadphase.aabbTest(c - extent, c + extent, collect);
        const btScalar tolerance = btScalar(1e-5) + btScalar(1e-6) * r;
        const uint32_t mask = static_cast<uint32_t>(layerMask);
        std::vector<ShapeState*> hits;
        for (const btCollisionObject* o : collect.objects) {
            forEachCollider(o, [&](ShapeState& s, const btTransform& t) {
                if (!((mask >> s.layer) & 1u)) return;
                if (distanceToPoint(WorldShape{s.shape.get(), s.params.kind, t}, c) <= r + tolerance) hits.push_back(&s);
            });
        }
        std::sort(hits.begin(), hits.end(), [](ShapeState* a, ShapeState* b) { return a->id < b->id; });
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        std::vector<Collider*> out;
        out.reserve(hits.size());
        for (ShapeState* s : hits) out.push_back(s->collider);
        return out;
    }
};

// -------------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : PhysicsSystem(PhysicsSettings::project()) {}

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {
    g_current = this;
}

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
    for (auto& c : impl_->colliders) s.collidersInWorld += (c->objectInWorld || c->childIndex >= 0) ? 1 : 0;
    return s;
}

void PhysicsSystem::physicsStep(float dt) {
    if (dt <= 0.0f) return;
    Impl& m = *impl_;
    auto t0 = std::chrono::steady_clock::now();
    m.stepDt = dt;
    m.syncFromScene(true);
    auto tb = std::chrono::steady_clock::now();
    m.world.stepSimulation(dt, 0, dt);
    m.stats.bulletSeconds += secondsSince(tb);
    m.syncToScene();
    auto tc = std::chrono::steady_clock::now();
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
    c.id = m.nextColliderId++;
    m.setParams(c, paramsOf(collider, kindOf(collider)));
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
        if (findBody(collider->gameObject(), nullptr) != &rb) continue;
        m.detach(*c);
        c->body = &b;
        b.colliders.push_back(c);
    }
    std::sort(b.colliders.begin(), b.colliders.end(), [](ShapeState* x, ShapeState* y) { return x->id < y->id; });
}

void PhysicsSystem::bodyDisabled(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState* b = rb.state_.value;
    if (!b || !b->live) return;
    m.removeBody(*b);
    b->live = false;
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
    bodyDisabled(rb);
    rb.state_.value = nullptr;
    // Colliders that waited for this body now belong to the next body up, or stand still.
    for (auto& c : m.colliders)
        if (c->waiting) m.attach(*c, &rb);
    m.bodies.erase(std::remove_if(m.bodies.begin(), m.bodies.end(), [b](auto& x) { return x.get() == b; }),
                   m.bodies.end());
}

void PhysicsSystem::bodyKinematicChanged(Rigidbody& rb) {
    if (BodyState* b = rb.state_.value; b && !b->dirty) impl_->applyProps(*b);
}

void PhysicsSystem::bodyTeleported(Rigidbody& rb) {
    BodyState* b = rb.state_.value;
    if (!b) return;
    b->movePosition.reset();
    b->moveRotation.reset();
    impl_->teleport(*b, worldPose(rb.gameObject()));
}

} // namespace tb
