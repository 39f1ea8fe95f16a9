// Which pairs the broadphase keeps, the trigger contacts found after each step and delivered after
// it, and overlap queries.
#include <algorithm>

#include "platform/core/ErrorBoundary.h"
#include "platform/physics/PhysicsSystemImpl.h"

namespace tb {

using namespace physics_internal;
using ShapeState = Collider::ShapeState;
using BodyState = Rigidbody::BodyState;

namespace {

// Shapes closer than this count as touching (trigger contacts).
constexpr btScalar kTouchTolerance = btScalar(1e-4);

// The user index says what the user pointer points to, so it must be checked before the cast.
ShapeState* colliderOf(const btCollisionObject* o) {
    return o->getUserIndex() == kRoleCollider ? static_cast<ShapeState*>(o->getUserPointer()) : nullptr;
}

bool isTriggerObject(const btCollisionObject* o) { return !o->hasContactResponse(); }

// Finds the body behind either kind of object. The result is null for a collider that has no body,
// and for objects of other roles.
BodyState* bodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kRoleBody) return static_cast<BodyState*>(o->getUserPointer());
    if (ShapeState* c = colliderOf(o)) return c->body;
    return nullptr;
}

// The smaller id goes into the high half, so both orders give one key: (7, 3) and (3, 7) both
// become 3 << 32 | 7. The cast must come before the shift, which would otherwise overflow 32 bits.
uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Calls fn(collider, world transform) for each collider the object stands for.
template <class F>
void forEachCollider(const btCollisionObject* o, F&& fn) {
    if (ShapeState* c = colliderOf(o)) {
        fn(*c, c->object->getWorldTransform());
        return;
    }
    // A body object stands for its whole list of colliders. Those with a negative childIndex have
    // no place in its shape and are skipped; a direct shape sits at the body's own transform,
    // while a compound child adds its local offset.
    BodyState* b = bodyOf(o);
    if (!b) return;
    const btTransform& t = b->body->getWorldTransform();
    for (ShapeState* c : b->colliders)
        if (c->childIndex >= 0) fn(*c, b->directShape ? t : t * b->compound->getChildTransform(c->childIndex));
}

} // namespace

namespace physics_internal {

// Both sides must accept each other's group. Pairs without a body, or within one body, are
// dropped; triggers then pair even when neither body is dynamic, while solid pairs need at least
// one dynamic body.
bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    BodyState* b0 = bodyOf(o0);
    BodyState* b1 = bodyOf(o1);
    if (!b0 && !b1) return false;
    // Two null bodies have already returned above, so equality here means one shared body.
    if (b0 == b1) return false;
    if (isTriggerObject(o0) || isTriggerObject(o1)) return true;
    return (b0 && b0->dynamic()) || (b1 && b1->dynamic());
}

// Pairs with a trigger stay in the pair cache but get no narrow phase from Bullet;
// findTriggerContacts reads them from that cache and measures them itself.
void solidPairsOnly(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace physics_internal

// Turns broadphase pairs into collider pairs that really touch, then queues in contacts only those
// that were not touching at the previous call. A pair that parts drops out of touching, so it is
// reported again when it next meets.
void PhysicsSystem::Impl::findTriggerContacts() {
    std::vector<FoundContact>& found = foundScratch;
    found.clear();
    btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (!isTriggerObject(o0) && !isTriggerObject(o1)) continue;
        forEachCollider(o0, [&](ShapeState& x, const btTransform& xt) {
            forEachCollider(o1, [&](ShapeState& y, const btTransform& yt) {
                // One object may stand for several colliders, so the trigger, body and layer rules
                // are checked again for each pair of colliders.
                if (!x.isTrigger() && !y.isTrigger()) return;
                if (!x.body && !y.body) return;
                if (x.body == y.body) return;
                if (!settings.layersCollide(x.layer, y.layer)) return;
                WorldShape wx{x.shape.get(), x.params.kind, xt};
                WorldShape wy{y.shape.get(), y.params.kind, yt};
                if (distanceBetween(wx, wy) > kTouchTolerance) return;
                // Ordering by id makes the stored pair independent of the order of the broadphase
                // proxies.
                bool xFirst = x.id < y.id;
                found.push_back({pairKey(x.id, y.id), xFirst ? &x : &y, xFirst ? &y : &x});
            });
        });
    }
    // Sorting brings equal keys together for unique, which removes only neighbours. It also leaves
    // the keys in the order that the binary search in touching relies on at the next call.
    auto byKey = [](const FoundContact& l, const FoundContact& r) { return l.key < r.key; };
    std::sort(found.begin(), found.end(), byKey);
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundContact& l, const FoundContact& r) { return l.key == r.key; }),
                found.end());
    // If touching holds keys 5 and 9 and this pass finds 5 and 12, only 12 is queued, and 5 and 12
    // become the new touching.
    std::vector<uint64_t>& now = touchingScratch;
    now.clear();
    for (const FoundContact& f : found) {
        now.push_back(f.key);
        if (!std::binary_search(touching.begin(), touching.end(), f.key))
            contacts.push_back({Ref<Collider>(f.a->collider), Ref<Collider>(f.b->collider)});
    }
    // The swap hands the old list to the scratch vector, whose storage is reused after the next
    // clear.
    touching.swap(now);
}

// Tells the enabled components of self's object about other, one direction only. A handler may
// change the component list or switch the object off, so the loop goes by index, reads the size
// afresh and checks the object before each call.
void PhysicsSystem::Impl::deliver(Collider* self, Collider* other) {
    if (!self || !other || !self->isActiveAndEnabled()) return;
    GameObject& o = self->gameObject();
    for (size_t i = 0; i < o.components().size(); ++i) {
        if (!o.activeInHierarchy() || !o.alive()) return;
        Component* c = o.components()[i].get();
        if (c->isActiveAndEnabled()) guardStep(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); });
    }
}

void PhysicsSystem::Impl::prepareQueries() {
    syncFromScene(false);
    // The flag is read after the sync, so bounds that the sync marks stale are refreshed before
    // the query uses them.
    if (aabbsStale) {
        world.updateAabbs();
        aabbsStale = false;
    }
}

// The broadphase gathers candidates by box, then the exact point distance decides. Triggers and
// solid colliders are both returned, and a negative radius counts as 0.
std::vector<Collider*> PhysicsSystem::Impl::overlapSphere(const glm::vec3& center, float radius, int layerMask) {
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
    // The padding lets the box test keep shapes that the tolerance below would accept; at radius
    // 10 that tolerance is 0.00002, well within 0.01.
    btVector3 extent(r + 0.01f, r + 0.01f, r + 0.01f);
    broadphase.aabbTest(c - extent, c + extent, collect);
    const btScalar tolerance = btScalar(1e-5) + btScalar(1e-6) * r;
    // As unsigned, a mask of -1 has all 32 bits set and so selects each layer from 0 to 31.
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    std::vector<ShapeState*> hits;
    for (const btCollisionObject* o : collect.objects) {
        forEachCollider(o, [&](ShapeState& s, const btTransform& t) {
            if (!((mask >> s.layer) & 1u)) return;
            if (distanceToPoint(WorldShape{s.shape.get(), s.params.kind, t}, c) <= r + tolerance) hits.push_back(&s);
        });
    }
    // Ordering by id keeps the result independent of the broadphase's traversal, and puts repeats
    // side by side for unique.
    std::sort(hits.begin(), hits.end(), [](ShapeState* a, ShapeState* b) { return a->id < b->id; });
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    std::vector<Collider*> out;
    out.reserve(hits.size());
    for (ShapeState* s : hits) out.push_back(s->collider);
    return out;
}

} // namespace tb
