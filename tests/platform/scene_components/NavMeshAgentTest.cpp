#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {

// A 40 x 40 floor with a wall across the middle that leaves a gap at one end.
class NavMeshAgentTest : public ::testing::Test {
protected:
    Runtime runtime;
    PhysicsSystem physics;
    NavigationSystem navigation;

    void SetUp() override {
        runtime.addSystem(&physics);
        runtime.addSystem(&navigation);
        box("Ground", {0, -0.5f, 0}, {40, 1, 40}, true);
        box("Wall", {-4, 1, 0}, {32, 2, 1}, false);
    }

    GameObject* box(const char* name, glm::vec3 at, glm::vec3 size, bool walkable) {
        GameObject* o = runtime.createObject(name);
        o->transform().setPosition(at);
        auto* s = o->addComponent<NavMeshSource>();
        s->size = size;
        s->walkable = walkable;
        auto* c = o->addComponent<BoxCollider>();
        c->size = size;
        return o;
    }

    static NavMeshBuilder sceneInput() {
        NavMeshBuilder b;
        for (NavMeshSource* s : NavMeshSource::all()) b.addBox(s->worldBox(), s->walkable);
        return b;
    }

    GameObject* agentAt(glm::vec3 p, bool withBody) {
        GameObject* o = runtime.createObject("Agent");
        o->transform().setPosition(p);
        if (withBody) {
            auto* body = o->addComponent<Rigidbody>();
            body->freezeRotationX = body->freezeRotationZ = true;
            o->addComponent<BoxCollider>()->center = {0, 0.6f, 0};
        }
        auto* a = o->addComponent<NavMeshAgent>();
        a->speed = 8.0f;
        return o;
    }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) runtime.frame(1.0f / 60);
    }
};

TEST_F(NavMeshAgentTest, RemainingDistanceGoesAroundTheWallAndTheAgentArrives) {
    GameObject* o = agentAt({-10, 0, -8}, false);
    auto* agent = o->getComponent<NavMeshAgent>();
    EXPECT_TRUE(std::isinf(agent->remainingDistance())) << "no path yet";
    glm::vec3 goal{-10, 0, 8};
    agent->setDestination(goal);
    EXPECT_TRUE(agent->pathPending());
    run(0.1f); // the crowd's first update, a few physics steps in
    EXPECT_FALSE(agent->pathPending());
    float straight = glm::distance(o->transform().position(), goal);
    EXPECT_GT(agent->remainingDistance(), straight * 1.5f) << "the path goes round the wall's open end";
    run(12.0f);
    EXPECT_LT(glm::distance(o->transform().position(), goal), 1.0f);
}

TEST_F(NavMeshAgentTest, ADisabledAgentStaysWhereItIs) {
    GameObject* o = agentAt({10, 0, -8}, false);
    auto* agent = o->getComponent<NavMeshAgent>();
    agent->setDestination({10, 0, -16});
    run(0.2f);
    agent->setEnabled(false);
    glm::vec3 before = o->transform().position();
    run(2.0f);
    EXPECT_LT(glm::distance(o->transform().position(), before), 1e-3f);
}

TEST_F(NavMeshAgentTest, APushedBodyStaysOnTheMeshAndMovesTheAgent) {
    GameObject* o = agentAt({10, 0, -6}, true);
    auto* agent = o->getComponent<NavMeshAgent>();
    auto* body = o->getComponent<Rigidbody>();
    run(0.5f);
    // A small blast from the south shoves the tank a little north.
    body->addExplosionForce(10.0f, o->transform().position() + glm::vec3(0, 0.6f, -1), 10.0f, 0.0f, ForceMode::Impulse);
    run(0.5f);
    glm::vec3 p = o->transform().position();
    EXPECT_GT(p.z, -5.9f) << "the push moved the tank";
    // A huge one throws it at the wall: it ends against the wall, on the mesh, not beyond.
    body->addExplosionForce(4000.0f, o->transform().position() + glm::vec3(0, 0.6f, -1), 10.0f, 0.0f,
                            ForceMode::Impulse);
    run(1.0f);
    p = o->transform().position();
    EXPECT_LT(p.z, -1.0f) << "the wall (z -0.5..0.5, widened by the agent radius) holds";
    EXPECT_GT(p.z, -3.0f) << "it slid up to the wall";
    EXPECT_TRUE(navigation.mesh()->isOnMesh(p, 1.0f));
    EXPECT_NEAR(agent->destination().z, p.z, 1e-3f) << "with no destination the agent reads its own place";
}

TEST_F(NavMeshAgentTest, AnAgentChasingAnObstacleStopsAgainstItInsteadOfDrivingIntoIt) {
    GameObject* player = runtime.createObject("Player");
    player->transform().setPosition({10, 0, -10});
    player->addComponent<NavMeshObstacle>()->radius = 1.4f;
    GameObject* enemy = agentAt({10, 0, -18}, false);
    auto* agent = enemy->getComponent<NavMeshAgent>();
    agent->stoppingDistance = 0.8f;
    for (int i = 0; i < 300; ++i) {
        agent->setDestination(player->transform().position()); // a chase aims at the player's centre
        runtime.frame(1.0f / 60);
    }
    float gap = glm::distance(enemy->transform().position(), player->transform().position());
    EXPECT_GT(gap, 2.0f) << "the two tanks' circles (1.2 + 1.4) stay apart";
    EXPECT_LT(gap, 4.0f) << "the chase still closes in";
}

TEST_F(NavMeshAgentTest, ABodyDrivenByItsAgentMovesAtTheAgentsSpeed) {
    // Physics carries the body at the velocity the crowd steers; the crowd does not move it as well.
    GameObject* o = agentAt({16, 0, -18}, true);
    auto* agent = o->getComponent<NavMeshAgent>();
    agent->acceleration = 100.0f;
    agent->setDestination({16, 0, 18});
    run(1.0f);
    const float from = o->transform().position().z;
    run(1.0f);
    const float speed = o->transform().position().z - from;
    EXPECT_NEAR(speed, agent->speed, 0.4f);
    EXPECT_NEAR(o->getComponent<Rigidbody>()->velocity().z, agent->speed, 0.4f) << "the body's speed is the truth";
}

TEST_F(NavMeshAgentTest, TheCrowdStepsWithThePhysicsClockNotWithTheFrames) {
    // The crowd updates every few physics steps: between them nothing of it runs, and frames of any
    // length see the same agents.
    GameObject* o = agentAt({16, 0, -18}, false);
    auto* agent = o->getComponent<NavMeshAgent>();
    agent->acceleration = 100.0f;
    agent->setDestination({16, 0, 18});
    run(0.5f); // up to speed
    const int interval = navigation.crowdInterval();
    ASSERT_GT(interval, 1);
    int moves = 0;
    glm::vec3 last = o->transform().position();
    for (int step = 0; step < interval * 10; ++step) {
        runtime.frame(GameTime::kFixedDeltaTime);
        const glm::vec3 now = o->transform().position();
        EXPECT_NEAR(glm::distance(now, last), agent->speed * GameTime::kFixedDeltaTime, 0.02f)
            << "step " << step << ": carried on at its velocity in every step";
        last = now;
        moves += agent->velocity() != glm::vec3(0.0f) ? 1 : 0;
    }
    EXPECT_EQ(moves, interval * 10);
}

// The mesh bakes on a worker from the scene as it loaded, while the scene's first frame goes on: a
// wall moved and a box added in that frame change nothing in it, and the frame ends with it in place.
TEST_F(NavMeshAgentTest, AMeshBakingWhileTheSceneStartsIsTheMeshOfTheSceneAsItLoaded) {
    const std::vector<std::uint8_t> asLoaded = sceneInput().buildBytes();
    ASSERT_FALSE(asLoaded.empty());
    navigation.sceneLoaded();
    EXPECT_TRUE(navigation.meshBaking());
    EXPECT_FALSE(navigation.meshReady());
    runtime.find("Wall")->transform().setPosition({4, 1, 4});
    box("Crate", {10, 1, 10}, {4, 2, 4}, false);
    const std::vector<std::uint8_t> asMoved = sceneInput().buildBytes();
    ASSERT_NE(asMoved, asLoaded);
    runtime.frame(1.0f / 60);
    EXPECT_FALSE(navigation.meshBaking());
    EXPECT_TRUE(navigation.meshReady()) << "in place by the end of the first frame";
    ASSERT_NE(navigation.mesh(), nullptr);
    EXPECT_EQ(navigation.mesh()->bytes(), asLoaded);
    // A bake that nobody waits for is taken in by the first to ask for the mesh.
    navigation.sceneLoaded();
    ASSERT_NE(navigation.mesh(), nullptr);
    EXPECT_FALSE(navigation.meshBaking());
    EXPECT_EQ(navigation.mesh()->bytes(), asMoved);
}

// The same drive played at three frame rates: the agent takes the same path.
TEST(NavigationStepping, AnAgentDrivesTheSameAtAnyFrameRate) {
    auto drive = [](float frameDt) {
        Runtime runtime;
        PhysicsSystem physics;
        NavigationSystem navigation;
        runtime.addSystem(&physics);
        runtime.addSystem(&navigation);
        for (auto [at, size, walkable] : {std::tuple{glm::vec3(0, -0.5f, 0), glm::vec3(40, 1, 40), true},
                                          std::tuple{glm::vec3(-4, 1, 0), glm::vec3(32, 2, 1), false}}) {
            GameObject* b = runtime.createObject("Box");
            b->transform().setPosition(at);
            b->addComponent<NavMeshSource>()->size = size;
            b->getComponent<NavMeshSource>()->walkable = walkable;
            b->addComponent<BoxCollider>()->size = size;
        }
        GameObject* o = runtime.createObject("Agent");
        o->transform().setPosition({-10, 0, -8});
        auto* body = o->addComponent<Rigidbody>();
        body->freezeRotationX = body->freezeRotationZ = true;
        o->addComponent<BoxCollider>()->center = {0, 0.6f, 0};
        auto* agent = o->addComponent<NavMeshAgent>();
        agent->speed = 8.0f;
        agent->setDestination({-10, 0, 8}); // round the wall's open end
        std::vector<glm::vec3> path;
        for (int i = 1; i <= 16; ++i) {
            while (runtime.time().time < 0.25 * i - 1e-6) runtime.frame(frameDt);
            path.push_back(o->transform().position());
        }
        return path;
    };
    const std::vector<glm::vec3> at60 = drive(1.0f / 60);
    EXPECT_GT(glm::distance(at60.front(), at60.back()), 10.0f) << "it got going";
    for (float dt : {0.01f, 0.05f}) {
        const std::vector<glm::vec3> other = drive(dt);
        for (size_t i = 0; i < at60.size(); ++i)
            EXPECT_LT(glm::distance(other[i], at60[i]), 1e-3f) << "frames of " << dt << " s, at " << 0.25 * (i + 1) << " s";
    }
}

} // namespace
} // namespace tb
