#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Ballistics.h"
#include "battle/TankShooting.h"
#include "enemy/EnemyNavScript.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A 100 x 100 floor, a ring of patrol points and one enemy that drives quickly between them.
class EnemyNavScriptTest : public ::testing::Test {
protected:
    Runtime runtime;
    NavigationSystem navigation;
    LogCapture log;
    GameObject* patrolParent = nullptr;
    GameObject* enemy = nullptr;
    NavMeshAgent* agent = nullptr;
    EnemyNavScript* nav = nullptr;
    std::vector<Ref<GameObject>> targets;

    EnemyNavScriptTest() {
        runtime.addSystem(&navigation);
        GameObject* floor = runtime.createObject("Floor");
        auto* ground = floor->addComponent<NavMeshSource>();
        ground->walkable = true;
        ground->center = {0.0f, -0.5f, 0.0f};
        ground->size = {100.0f, 1.0f, 100.0f};
    }
    ~EnemyNavScriptTest() override { runtime.removeSystem(&navigation); }

    void makePatrol(const std::vector<glm::vec3>& positions) {
        patrolParent = runtime.createObject("EnemyPatrol");
        for (size_t i = 0; i < positions.size(); ++i) {
            GameObject* p = runtime.createObject("Point" + std::to_string(i), patrolParent);
            p->transform().setPosition(positions[i]);
        }
    }

    // The enemy with its agent, navigation and gun; `speed` 0 keeps it where it stands.
    void makeEnemy(const std::string& tag, glm::vec3 at, int startIndex, float speed) {
        enemy = runtime.createObject("Enemy");
        enemy->setTag(tag);
        enemy->transform().setPosition(at);
        agent = enemy->addComponent<NavMeshAgent>();
        agent->speed = speed;
        agent->acceleration = 200.0f;
        agent->angularSpeed = 3600.0f;
        GameObject* sliderObject = runtime.createObject("AimSlider", enemy);
        auto* gun = enemy->addComponent<TankShooting>();
        gun->enemy = true;
        gun->tankName = "enemy";
        gun->m_AimSlider = sliderObject->addComponent<Slider>();
        nav = enemy->addComponent<EnemyNavScript>();
        nav->point = patrolParent;
        nav->startPatrolIndex = startIndex;
        nav->targets = &targets;
    }

    // A block of scenery: the mesh has a hole there, and sight lines across it are cut.
    void makeWall(glm::vec3 centre, glm::vec3 size) {
        auto* wall = runtime.createObject("Wall")->addComponent<NavMeshSource>();
        wall->center = centre;
        wall->size = size;
    }

    // The enemy fights as the shipped templates do: sight, reaction, the gun's band, a turning hull.
    void makeCrew(glm::vec3 at, float speed) {
        makeEnemy("Enemy", at, 0, speed);
        nav->aimedFire = true;
        nav->needsSight = true;
        nav->reactionSeconds = 1.0f;
        nav->turnSpeed = 90.0f;
        nav->engageRange = 20.0f;
        nav->minRange = 9.0f;
        // The muzzle sits on a gun that pivots 0.7 ahead of the hull's centre, as on the templates.
        GameObject* pivot = runtime.createObject("Gun", enemy);
        pivot->transform().setLocalPosition({0.0f, 1.4f, 0.7f});
        GameObject* muzzle = runtime.createObject("FireTransform", pivot);
        muzzle->transform().setLocalPosition({0.0f, 0.0f, 2.0f});
        muzzle->transform().setLocalRotation(glm::angleAxis(glm::radians(-4.0f), glm::vec3(1, 0, 0)));
        enemy->getComponent<TankShooting>()->m_FireTransform = muzzle;
    }
    float firstShotForce() const {
        const std::vector<std::string> shots = linesStartingWith("enemy fire");
        return shots.empty() ? -1.0f : std::stof(shots[0].substr(std::string("enemy fire").size()));
    }

    GameObject* makeTarget(glm::vec3 at) {
        GameObject* t = runtime.createObject("Player");
        t->setTag("Player");
        t->transform().setPosition(at);
        targets.emplace_back(t);
        return t;
    }

    void run(float seconds) {
        int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.frame(kDt);
    }

    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    glm::vec3 pointPosition(int i) const { return patrolParent->transform().child(i)->position(); }
};

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

TEST_F(EnemyNavScriptTest, PatrolsTheRingFromItsStartPointAndLogsEachNewPoint) {
    makePatrol({{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}});
    makeEnemy("Enemy", {-8, 0, 8}, 2, 12.0f);
    runtime.frame(kDt);
    EXPECT_LT(flatDistance(agent->destination(), pointPosition(2)), 0.2f) << "heads for the start point first";
    EXPECT_EQ(nav->getRemainDistance(), -1.0f) << "a patrolling enemy reads -1";

    run(12.0f);
    const std::vector<std::string> visits = linesStartingWith("nav to point:");
    ASSERT_GE(visits.size(), 5u);
    const char* expected[] = {"nav to point:3", "nav to point:0", "nav to point:1", "nav to point:2", "nav to point:3"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(visits[i], expected[i]) << i;
    EXPECT_TRUE(nav->isPatrolling());
    EXPECT_EQ(linesStartingWith("enemy start aim!").size(), 0u) << "a patrolling enemy never aims";
}

TEST_F(EnemyNavScriptTest, HullFacesTheNextCornerOfThePath) {
    makePatrol({{0, 0, 20}});
    makeEnemy("Enemy", {0, 0, 0}, 0, 4.0f);
    enemy->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    run(0.5f);
    EXPECT_FALSE(agent->updateRotation) << "the component turns the hull itself";
    glm::vec3 forward = enemy->transform().forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f) << "the hull stays level";
}

struct ViewCase {
    float distance;
    bool chased;
};

TEST_F(EnemyNavScriptTest, ATargetAtTheViewDistanceIsChasedAndOneJustBeyondIsNot) {
    makePatrol({{-20, 0, -20}, {20, 0, -20}});
    makeEnemy("Enemy", {0, 0, 0}, 0, 0.0f);
    runtime.frame(kDt);
    const glm::vec3 here = enemy->transform().position();
    const ViewCase cases[] = {{10.0f, true}, {30.0f, true}, {30.01f, false}, {45.0f, false}, {29.99f, true}};
    for (const ViewCase& c : cases) {
        GameObject target("Player");
        target.transform().setPosition(here + glm::vec3(c.distance, 0.0f, 0.0f));
        glm::vec3 v = nav->checkTarget(&target);
        EXPECT_FLOAT_EQ(glm::length(v), c.distance);
        EXPECT_EQ(!nav->isPatrolling(), c.chased) << c.distance;
        EXPECT_EQ(nav->chasedTarget() == &target, c.chased) << c.distance;
        glm::vec3 expectedDestination = c.chased ? target.transform().position() : pointPosition(0);
        EXPECT_LT(flatDistance(agent->destination(), expectedDestination), 0.2f) << c.distance;
    }
}

TEST_F(EnemyNavScriptTest, AfterAChaseItResumesThePointItWasHeadingFor) {
    makePatrol({{-25, 0, -25}, {25, 0, -25}, {25, 0, 25}});
    makeEnemy("Enemy", {-25, 0, 0}, 1, 2.0f);
    GameObject* player = makeTarget({25, 0, 25});
    run(0.5f);
    ASSERT_TRUE(nav->isPatrolling());
    ASSERT_EQ(nav->patrolIndex(), 1);

    // The player drives up close: the next target check starts the chase.
    player->transform().setPosition(enemy->transform().position() + glm::vec3(0, 0, 12));
    run(0.3f);
    EXPECT_FALSE(nav->isPatrolling());
    EXPECT_EQ(nav->chasedTarget(), player);
    EXPECT_LT(flatDistance(agent->destination(), player->transform().position()), 0.3f);
    EXPECT_GE(linesStartingWith("enemy start aim!").size(), 1u) << "a chasing enemy aims";

    // Out of view again: back to point 1, not on to point 2.
    player->transform().setPosition({25, 0, 25});
    run(0.3f);
    EXPECT_TRUE(nav->isPatrolling());
    EXPECT_EQ(nav->chasedTarget(), nullptr);
    EXPECT_EQ(nav->patrolIndex(), 1);
    EXPECT_LT(flatDistance(agent->destination(), pointPosition(1)), 0.2f);
    EXPECT_EQ(linesStartingWith("nav to point:").size(), 0u);
}

TEST_F(EnemyNavScriptTest, AChasingEnemyFeedsItsGunTheStraightLineDistance) {
    makePatrol({{-25, 0, -25}});
    makeEnemy("Enemy", {0, 0, 0}, 0, 0.0f);
    runtime.frame(kDt);
    makeTarget(enemy->transform().position() + glm::vec3(20, 0, 0));
    run(2.0f);
    // At 20 units the gun lets go once the force exceeds 15 + 2.5 x 5 = 27.5.
    const std::vector<std::string> shots = linesStartingWith("enemy fire");
    ASSERT_GE(shots.size(), 1u);
    float force = std::stof(shots[0].substr(std::string("enemy fire").size()));
    EXPECT_GT(force, 27.5f);
    EXPECT_LE(force, 27.5f + 20.0f * kDt + 1e-3f);
}

TEST_F(EnemyNavScriptTest, AnEnemyThatDoesNotChaseOnlyPatrolsEvenBesideThePlayer) {
    makePatrol({{-8, 0, 0}, {8, 0, 0}});
    makeEnemy("Enemy", {-8, 0, 0}, 1, 12.0f);
    nav->chasePlayer = false;
    GameObject* player = makeTarget({0, 0, 2});
    for (int i = 0; i < 30; ++i) {
        run(0.1f);
        player->transform().setPosition(enemy->transform().position() + glm::vec3(0, 0, 2));
        ASSERT_TRUE(nav->isPatrolling());
        ASSERT_EQ(nav->getRemainDistance(), -1.0f);
    }
    EXPECT_GE(linesStartingWith("nav to point:").size(), 1u);
    EXPECT_EQ(linesStartingWith("enemy start aim!").size(), 0u);
    EXPECT_EQ(linesStartingWith("enemy fire").size(), 0u);
}

TEST_F(EnemyNavScriptTest, AFlyerNeverGetsADestinationAndReadsMinusOne) {
    makePatrol({{-8, 0, 0}, {8, 0, 0}});
    makeEnemy("EnemyProperty", {0, 0, 0}, 1, 12.0f);
    run(1.0f); // set-up and per-frame steps on a flyer: no destination
    EXPECT_FALSE(agent->hasPath());
    EXPECT_LT(flatDistance(enemy->transform().position(), {0, 0, 0}), 0.05f);
    EXPECT_EQ(nav->getRemainDistance(), -1.0f);

    nav->setEnabled(false); // the slot keeps it switched off on flyers
    makeTarget({0, 0, 3});
    run(1.0f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(nav->getRemainDistance(), -1.0f);
    EXPECT_EQ(linesStartingWith("nav to point:").size(), 0u);
}

TEST_F(EnemyNavScriptTest, WhileChasingTheRemainingDistanceIsThePathLength) {
    makePatrol({{-25, 0, -25}});
    makeEnemy("Enemy", {0, 0, 0}, 0, 0.5f);
    runtime.frame(kDt);
    makeTarget(enemy->transform().position() + glm::vec3(0, 0, 15));
    run(0.5f);
    ASSERT_FALSE(nav->isPatrolling());
    float remaining = nav->getRemainDistance();
    EXPECT_GT(remaining, 10.0f);
    EXPECT_NEAR(remaining, agent->remainingDistance(), 1e-5f);
}

TEST_F(EnemyNavScriptTest, AnEmptyTargetListChangesNothing) {
    makePatrol({{-8, 0, 0}, {8, 0, 0}});
    makeEnemy("Enemy", {-8, 0, 0}, 1, 12.0f);
    run(1.0f);
    EXPECT_TRUE(nav->isPatrolling());
    EXPECT_EQ(nav->chasedTarget(), nullptr);
}

TEST_F(EnemyNavScriptTest, ACrewThatSeesThePlayerTurnsToItAndFiresAfterItsReaction) {
    makePatrol({{-40, 0, -40}});
    makeCrew({0, 0, 0}, 0.0f);
    enemy->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))); // facing east
    runtime.frame(kDt);
    makeTarget(enemy->transform().position() + glm::vec3(0, 0, 15)); // idle, to the north
    run(0.9f);
    EXPECT_FALSE(nav->isPatrolling());
    EXPECT_TRUE(nav->seesTarget());
    EXPECT_TRUE(linesStartingWith("enemy fire").empty()) << "no shot before the reaction time";
    run(1.5f);
    glm::vec3 forward = enemy->transform().forward();
    EXPECT_NEAR(forward.z, 1.0f, 0.01f) << "the hull turned to the target at its turning speed";
    ASSERT_GE(linesStartingWith("enemy fire").size(), 1u);
    // The shot carries the shell from the muzzle to the target, not over it.
    const Transform& muzzle = enemy->getComponent<TankShooting>()->m_FireTransform->transform();
    float along = 15.0f - muzzle.position().z + enemy->transform().position().z;
    float lands = Ballistics::landingDistance(muzzle.position(), muzzle.forward(), firstShotForce(), 9.81f);
    EXPECT_NEAR(lands, along, 0.6f);
}

TEST_F(EnemyNavScriptTest, ACrewDoesNotSeeOrFireThroughAWall) {
    makePatrol({{-40, 0, -40}});
    makeWall({0, 1, 8}, {12, 2, 2});
    makeCrew({0, 0, 0}, 0.0f);
    runtime.frame(kDt);
    GameObject* player = makeTarget(enemy->transform().position() + glm::vec3(0, 0, 16));
    run(4.0f);
    EXPECT_TRUE(nav->isPatrolling()) << "a target behind scenery is not seen";
    EXPECT_FALSE(nav->seesTarget());
    EXPECT_TRUE(linesStartingWith("enemy fire").empty());
    EXPECT_TRUE(linesStartingWith("enemy start aim!").empty());

    // The player comes round the wall into the open: seen, and shot at after the reaction time.
    player->transform().setPosition(enemy->transform().position() + glm::vec3(14, 0, 3));
    run(3.0f);
    EXPECT_FALSE(nav->isPatrolling());
    EXPECT_GE(linesStartingWith("enemy fire").size(), 1u);
}

TEST_F(EnemyNavScriptTest, ACrewLowersItsGunForATargetItsShellsWouldFlyOver) {
    // 5 units ahead, a shell at the least force from the muzzle 1.4 high passes over the target's
    // hull; a crew that may lower its gun lands it on the target, a fixed gun cannot.
    const float depressions[] = {30.0f, 0.0f};
    for (float maxDepression : depressions) {
        SCOPED_TRACE(maxDepression);
        targets.clear();
        log.clear();
        makePatrol({{-40, 0, -40}});
        makeCrew({0, 0, 0}, 0.0f);
        nav->maxGunDepression = maxDepression;
        runtime.frame(kDt);
        GameObject* player = makeTarget({0, 0, 5});
        run(3.0f); // turns from its patrol heading, waits its reaction, fires
        EXPECT_TRUE(nav->seesTarget());
        ASSERT_GE(linesStartingWith("enemy fire").size(), 1u);
        const TankShooting& gun = *enemy->getComponent<TankShooting>();
        EXPECT_FLOAT_EQ(firstShotForce(), gun.m_MinLaunchForce);
        const Transform& muzzle = gun.m_FireTransform->transform();
        float lands = muzzle.position().z +
                      Ballistics::landingDistance(muzzle.position(), muzzle.forward(), gun.m_MinLaunchForce, 9.81f);
        if (maxDepression > 0.0f) {
            EXPECT_GT(nav->gunDepression(), 5.0f);
            EXPECT_LE(nav->gunDepression(), maxDepression);
            EXPECT_NEAR(lands, 5.0f, 0.3f) << "the shell comes down on the target";
        } else {
            EXPECT_EQ(nav->gunDepression(), 0.0f);
            EXPECT_GT(lands, 8.0f) << "a fixed gun's shell flies over";
        }
        // A target at a distance the charge reaches is shot at with the gun back at rest.
        player->transform().setPosition({0, 0, 15});
        run(0.5f);
        EXPECT_EQ(nav->gunDepression(), 0.0f);
        runtime.destroy(enemy);
        runtime.destroy(player);
        runtime.frame(kDt);
    }
}

TEST_F(EnemyNavScriptTest, ACrewNoticesATargetRightBesideItWhereTheSightLineIsCut) {
    // A tank pushed off the mesh into a nook beside a building cuts the mesh's sight line, yet a crew
    // a few units away notices it; farther behind the same wall it stays hidden.
    struct Case {
        float distance, nearSense;
        bool seen;
    };
    const Case cases[] = {{5.0f, 8.0f, true}, {5.0f, 0.0f, false}, {12.0f, 8.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.nearSense);
        targets.clear();
        makePatrol({{-40, 0, -40}});
        makeWall({0, 1, 2.5f}, {8, 2, 1});
        makeCrew({0, 0, 0}, 0.0f);
        nav->nearSenseDistance = c.nearSense;
        runtime.frame(kDt);
        GameObject* player = makeTarget({0, 0, c.distance});
        run(0.5f);
        EXPECT_EQ(nav->seesTarget(), c.seen);
        EXPECT_EQ(nav->canSee(*player), c.seen);
        runtime.destroy(enemy);
        runtime.destroy(player);
        runtime.frame(kDt);
    }
}

struct BandCase {
    float distance; // from the enemy, to the north
    float lo, hi;   // where the enemy ends up from the target
};

TEST_F(EnemyNavScriptTest, ACrewKeepsToTheDistancesItsGunReaches) {
    // Too near, its shells fly over the target: it backs off; too far, it closes in; between, it holds
    // (rolling on up to one crowd update, 0.08 s, after it decides to).
    const BandCase cases[] = {{4.0f, 9.0f, 14.0f}, {28.0f, 17.0f, 20.5f}, {15.0f, 14.5f, 16.0f}};
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.distance);
        targets.clear();
        makePatrol({{-45, 0, -45}});
        makeCrew({0, 0, -10}, 6.0f);
        runtime.frame(kDt);
        GameObject* player = makeTarget(enemy->transform().position() + glm::vec3(0, 0, c.distance));
        run(5.0f);
        float d = flatDistance(enemy->transform().position(), player->transform().position());
        EXPECT_GE(d, c.lo);
        EXPECT_LE(d, c.hi);
        EXPECT_FALSE(nav->isPatrolling());
        runtime.destroy(enemy);
        runtime.destroy(player);
        runtime.frame(kDt);
    }
}

TEST_F(EnemyNavScriptTest, ACrewWithoutContactLooksForThePlayerAtItsBase) {
    makePatrol({{-40, 0, -40}, {-40, 0, -30}});
    makeCrew({-40, 0, -35}, 8.0f);
    nav->huntAfterSeconds = 3.0f;
    GameObject* player = makeTarget({40, 0, 40}); // far out of view, idle at its base
    run(2.5f);
    EXPECT_FALSE(nav->isHunting());
    run(1.0f);
    EXPECT_TRUE(nav->isHunting());
    EXPECT_TRUE(log.contains("enemy hunts at the player's base"));
    EXPECT_LT(flatDistance(agent->destination(), player->transform().position()), 0.5f);
    // Once near enough to see it, it fights.
    run(14.0f);
    EXPECT_FALSE(nav->isPatrolling());
    EXPECT_TRUE(nav->seesTarget());
    EXPECT_LE(flatDistance(enemy->transform().position(), player->transform().position()), 20.5f);
}

} // namespace
} // namespace tb
