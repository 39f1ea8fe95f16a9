#pragma once
// The state behind PhysicsSystem (private to the physics module): the Bullet world, the records of
// colliders and bodies, and the contact queues. Its work is spread over one file per concept:
//   ColliderShapes.cpp   Bullet shapes from the authored collider values
//   BodyAssembly.cpp     collider objects in the world, bodies built from their colliders (compound,
//                        centre of mass, mass properties)
//   SceneSync.cpp        the scene's moves into the world before a step, the poses back after it
//   TriggerContacts.cpp  pair filtering, trigger contacts after a step, overlap queries
// The step itself, in that order, is PhysicsSystem::physicsStep.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Ref.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb {

namespace physics_internal {

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
};

inline btTransform makeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

inline Pose worldPose(const GameObject& o) {
    const Transform& t = o.transform();
    if (!t.parent()) return {t.localPosition(), t.localRotation()};
    return {t.position(), t.rotation()};
}

// The pose of `object` in the frame of `ancestor` (the ancestor's rotation, world units); false when
// `object` is not in the ancestor's subtree.
bool poseRelativeTo(const GameObject& object, const GameObject& ancestor, glm::vec3& p, glm::quat& q);

// The nearest body on the object or a parent, other than `excluding` (one being destroyed).
Rigidbody* findBody(const GameObject& object, const Rigidbody* excluding);

// Pairs the broadphase keeps: layers that collide, not two parts of one body, not two static
// colliders; solid pairs only where one side is dynamic (the others never respond to each other).
struct LayerPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Trigger pairs are decided by our exact tests; Bullet computes contacts only for solid pairs.
void solidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Bullet's pools of contact manifolds and pair algorithms, threaded through on construction (every
// page written), default to 4096 of each: 4.4 MB, far beyond a battle's pairs. Past the pool Bullet
// takes further ones from the heap, so a smaller pool changes no contact, only where it lives.
inline btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

} // namespace physics_internal

struct PhysicsSystem::Impl {
    using ShapeState = Collider::ShapeState;
    using BodyState = Rigidbody::BodyState;
    using Pose = physics_internal::Pose;

    PhysicsSettings settings;
    btDefaultCollisionConfiguration config{physics_internal::collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_internal::LayerPairFilter filter;

    std::vector<std::unique_ptr<ShapeState>> colliders; // ordered by id
    std::vector<std::unique_ptr<BodyState>> bodies;
    uint32_t nextColliderId = 1;
    float stepDt = GameTime::kFixedDeltaTime;
    bool aabbsStale = false;
    // What the shapes were last compared against their authored values after: the edit counts
    // then, and whether a collider has joined the world or a body since.
    struct EditCounts {
        std::uint64_t shapes = 0, layers = 0, scales = 0;
        bool operator==(const EditCounts&) const = default;
    };
    EditCounts shapesCheckedAt;
    bool shapesUnchecked = true;
    // The tops of the trees holding static colliders at the last visit of every collider, and the
    // oldest stamp a static pose was seen at then: while no tree has changed since, nothing moved.
    std::vector<const Transform*> staticTops;
    std::uint64_t staticsSeenAt = 0;
    bool stillCheckable = false; // all were placed and hold no NaN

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

    explicit Impl(const PhysicsSettings& s);

    // ----- collider objects (static colliders and triggers): BodyAssembly.cpp -----
    void placeObject(ShapeState& c, const btTransform& t) { c.object->setWorldTransform(t); }
    btTransform staticTransform(const ShapeState& c) const;
    void addObject(ShapeState& c, const btTransform& t);
    void removeObject(ShapeState& c);
    void setObjectBounds(ShapeState& c, const btVector3& sweep);
    // Wakes the dynamic bodies around an object that appears, moves or goes away.
    void wakeBodiesNear(const btCollisionObject& o);

    // ----- colliders and bodies: BodyAssembly.cpp -----
    // A body keeps its colliders in the order they were added, so its compound shape is stable.
    void joinBody(ShapeState& c, BodyState& b);
    void attach(ShapeState& c, const Rigidbody* excluding);
    // Out of the world and of its body; the body is rebuilt at once so its compound never holds a
    // shape that is about to go.
    void detach(ShapeState& c);
    void clearCompound(BodyState& b);
    BodyState& ensureBody(Rigidbody& rb);
    void addBody(BodyState& b);
    void removeBody(BodyState& b);
    // Collects the colliders' places in the body, the centre of mass, the compound and the mass
    // properties, and puts the body (back) into the world when it is live.
    void rebuild(BodyState& b);
    void applyProps(BodyState& b);
    void teleport(BodyState& b, const Pose& pose);

    // ----- synchronisation with the scene: SceneSync.cpp -----
    void refresh();
    // The authored values equal those last given to Bullet (the common case at every step).
    bool propsCurrent(const BodyState& b) const;
    // A collider whose authored shape, trigger flag, scale or layer changed is built anew.
    void rebuildCollider(ShapeState& c);
    // Moves what code has moved since the last step; with `forStep`, also turns pending moves into
    // this step's motion.
    void syncFromScene(bool forStep);
    // Whether a collider's shape may differ from what it was built from (notes the check).
    bool shapesMayHaveChanged();
    void syncColliders(bool checkShapes);
    void syncCollider(ShapeState& c, bool checkShapes);
    bool staticsStill() const;
    // Colliders on moving parts of the body's object (a turret) follow their part.
    void followParts(BodyState& b);
    // The triggers of a body with solid colliders are objects of their own: their bounds cover
    // where they start, are and (for a step) will be, so the step finds their pairs.
    void placeFollowers(BodyState& b, bool forStep);
    void beginMove(BodyState& b, const Pose& current, float dt);
    void syncToScene();
    void writePose(BodyState& b);
    // Triggers of bodies stand where their bodies ended the step.
    void placeFollowersAfterStep(BodyState& b);

    // ----- contacts and queries: TriggerContacts.cpp -----
    void findTriggerContacts();
    static void deliver(Collider* self, Collider* other);
    void prepareQueries();
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius, int layerMask);
};

} // namespace tb
