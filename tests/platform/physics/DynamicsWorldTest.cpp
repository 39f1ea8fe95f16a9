// The trimmed world must step exactly as Bullet's own world does with the same objects: same
// poses to the bit, same pairs in the same order.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/physics/DynamicsWorld.h"

namespace tb::test {
namespace {

// One world of either kind, set up as the physics system sets up its own: scenery and triggers
// are plain objects held asleep, bounds are refreshed only for what is awake, new pairs are
// found once per step.
template <class World>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape crateShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slabShape{btVector3(4.0f, 0.5f, 4.0f)};
    btSphereShape ballShape{0.4f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btDefaultMotionState carried; // one body hands its pose to a motion state

    Scene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        broadphase.m_deferedcollide = true;
        for (int i = 0; i < 6; ++i) addStatic(btVector3(float(i % 3) * 8.5f, -0.5f, float(i / 3) * 8.5f), false);
        addStatic(btVector3(8.5f, 1.0f, 0.0f), true); // a trigger the bodies fall through
        for (int i = 0; i < 24; ++i) {
            btCollisionShape* shape = i % 3 == 2 ? static_cast<btCollisionShape*>(&ballShape) : &crateShape;
            addBody(shape, btVector3(float(i % 4) * 2.3f + 0.1f * float(i), 1.0f + float(i) * 0.7f, float(i / 4) * 2.9f),
                    i % 5 == 4);
        }
        carried.setWorldTransform(bodies[6]->getWorldTransform());
        bodies[6]->setMotionState(&carried);
    }
    ~Scene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& o : statics)
            if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
    }
    void addStatic(const btVector3& at, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&slabShape);
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), at));
        world.addCollisionObject(o.get());
        o->forceActivationState(ISLAND_SLEEPING);
        statics.push_back(std::move(o));
    }
    void addBody(btCollisionShape* shape, const btVector3& at, bool kinematic) {
        btVector3 inertia(0, 0, 0);
        if (!kinematic) shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : 1.0f, nullptr, shape, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * at.x()), at));
        if (kinematic) {
            b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            b->forceActivationState(DISABLE_DEACTIVATION);
        }
        b->setSleepingThresholds(0.05f, 0.05f);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }
    // What a fight does to the world: kinematic bodies are carried, a body is picked up and put
    // back (so the world's order and the bodies' order part), scenery is moved by a script.
    void step(int i) {
        for (auto& b : bodies)
            if (b->isKinematicObject()) {
                btTransform t = b->getWorldTransform();
                t.setOrigin(t.getOrigin() + btVector3(0.03f, 0.0f, 0.02f));
                b->setWorldTransform(t);
            }
        if (i == 40) world.removeRigidBody(bodies[1].get());
        if (i == 45) {
            bodies[1]->setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), btVector3(4.0f, 3.0f, 4.0f)));
            world.addRigidBody(bodies[1].get());
        }
        // Scenery leaving moves the world's last object into its place: the world's order and
        // the bodies' order part.
        if (i == 3) world.removeCollisionObject(statics[5].get());
        if (i == 60) world.removeCollisionObject(statics[2].get());
        if (i == 70) {
            btCollisionObject& slab = *statics[4];
            slab.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), btVector3(4.0f, 0.2f, 9.0f)));
            world.updateSingleAabb(&slab);
        }
        if (i == 250) bodies[0]->setLinearVelocity(btVector3(0, 6, 0)); // a sleeper kicked
        if (i == 250) bodies[0]->activate(true);
        world.stepSimulation(1.0f / 50.0f, 0, 1.0f / 50.0f);
    }
};

void collectLeaves(const btDbvtNode* node, std::vector<int>& out) {
    if (!node) return;
    if (node->isleaf()) {
        out.push_back(static_cast<const btBroadphaseProxy*>(node->data)->m_uniqueId);
        return;
    }
    collectLeaves(node->childs[0], out);
    collectLeaves(node->childs[1], out);
}

// The broadphase's state as far as later steps depend on it: both trees' shapes (which the pairs'
// order follows) and the lists that decide which proxies move to the tree of the still ones.
std::vector<int> broadphaseState(btDbvtBroadphase& bp) {
    std::vector<int> out;
    for (const btDbvt& tree : bp.m_sets) {
        collectLeaves(tree.m_root, out);
        out.push_back(-1);
    }
    for (btDbvtProxy* list : bp.m_stageRoots) {
        for (const btDbvtProxy* p = list; p; p = p->links[1]) out.push_back(p->m_uniqueId);
        out.push_back(-1);
    }
    return out;
}

bool sameBits(const btTransform& a, const btTransform& b) {
    btScalar x[16], y[16];
    a.getOpenGLMatrix(x);
    b.getOpenGLMatrix(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

TEST(DynamicsWorldTest, StepsBitForBitAsBulletsOwnWorldWithTheSamePairsInTheSameOrder) {
    auto stock = std::make_unique<Scene<btDiscreteDynamicsWorld>>();
    auto trimmed = std::make_unique<Scene<DynamicsWorld>>();
    int asleep = 0, pairsSeen = 0;
    for (int i = 0; i < 400; ++i) {
        stock->step(i);
        trimmed->step(i);
        ASSERT_TRUE(trimmed->world.boundsPassCoversEveryActiveObject()) << "step " << i;
        for (size_t k = 0; k < stock->bodies.size(); ++k) {
            ASSERT_TRUE(sameBits(stock->bodies[k]->getWorldTransform(), trimmed->bodies[k]->getWorldTransform()))
                << "body " << k << " at step " << i;
            ASSERT_EQ(stock->bodies[k]->getActivationState(), trimmed->bodies[k]->getActivationState());
            ASSERT_EQ(stock->bodies[k]->getHitFraction(), trimmed->bodies[k]->getHitFraction());
        }
        btTransform shownStock, shownTrimmed;
        stock->carried.getWorldTransform(shownStock);
        trimmed->carried.getWorldTransform(shownTrimmed);
        ASSERT_TRUE(sameBits(shownStock, shownTrimmed)) << "step " << i;
        btBroadphasePairArray& a = stock->world.getPairCache()->getOverlappingPairArray();
        btBroadphasePairArray& b = trimmed->world.getPairCache()->getOverlappingPairArray();
        ASSERT_EQ(a.size(), b.size()) << "step " << i;
        for (int p = 0; p < a.size(); ++p) {
            ASSERT_EQ(a[p].m_pProxy0->m_uniqueId, b[p].m_pProxy0->m_uniqueId) << "pair " << p << " at step " << i;
            ASSERT_EQ(a[p].m_pProxy1->m_uniqueId, b[p].m_pProxy1->m_uniqueId) << "pair " << p << " at step " << i;
        }
        ASSERT_EQ(broadphaseState(stock->broadphase), broadphaseState(trimmed->broadphase)) << "step " << i;
        pairsSeen += a.size();
        if (i == 249)
            for (auto& body : stock->bodies) asleep += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    }
    // The scene did what it is there for: bodies touched things and some fell asleep.
    EXPECT_GT(pairsSeen, 0);
    EXPECT_GT(asleep, 0);
}

TEST(DynamicsWorldTest, BodiesAskingForSweptMotionGetBulletsPredictiveContacts) {
    auto stock = std::make_unique<Scene<btDiscreteDynamicsWorld>>();
    auto trimmed = std::make_unique<Scene<DynamicsWorld>>();
    for (auto* s : {&stock->bodies, &trimmed->bodies}) {
        btRigidBody& fast = *(*s)[3];
        fast.setCcdMotionThreshold(0.01f);
        fast.setCcdSweptSphereRadius(0.2f);
        fast.setLinearVelocity(btVector3(0, -300, 0)); // through a slab within one step
    }
    for (int i = 0; i < 30; ++i) {
        stock->step(i);
        trimmed->step(i);
        for (size_t k = 0; k < stock->bodies.size(); ++k)
            ASSERT_TRUE(sameBits(stock->bodies[k]->getWorldTransform(), trimmed->bodies[k]->getWorldTransform()))
                << "body " << k << " at step " << i;
    }
    EXPECT_GT(trimmed->bodies[3]->getWorldTransform().getOrigin().y(), -1.0f); // stopped on the slab
}

using DynamicsWorldSceneTest = PhysicsFixture;

TEST_F(DynamicsWorldSceneTest, ScenerySleepsAtEveryStepAndStillStopsWhatMovesIntoIt) {
    ground();
    GameObject* wall = object("Wall", {0, 1, 5}, kEnvironment);
    box(wall, {10, 2, 1});
    GameObject* crate = object("Crate", {0, 0.5f, 0}, kPlayers);
    Rigidbody* rb = body(crate);
    box(crate, glm::vec3(1));
    auto& world = static_cast<DynamicsWorld&>(physics->bulletWorld());
    steps(120); // the crate settles and falls asleep
    ASSERT_EQ(world.getNonStaticRigidBodies().size(), 1);
    EXPECT_EQ(world.getNonStaticRigidBodies()[0]->getActivationState(), ISLAND_SLEEPING);
    EXPECT_TRUE(world.boundsPassCoversEveryActiveObject());
    // A script moves the wall next to the sleeping crate's path; the crate, pushed, stops at it.
    wall->transform().setPosition({0, 1, 2});
    steps(1);
    rb->setVelocity({0, 0, 8});
    steps(60);
    EXPECT_TRUE(world.boundsPassCoversEveryActiveObject());
    EXPECT_LT(crate->transform().position().z, 1.5f - 0.5f + 0.05f); // wall face at z = 1.5
    EXPECT_GT(crate->transform().position().z, 0.5f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f); // and stands on the floor
}

} // namespace
} // namespace tb::test
