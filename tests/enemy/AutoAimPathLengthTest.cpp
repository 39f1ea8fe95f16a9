/*
 * Checks how the player's gun chooses between two enemies when the way to one of them is longer
 * than the straight line. Each test lays out a floor, creates the player and then the enemies,
 * runs half a second of frames, and reads the result from the path length in the gun's slots, the
 * log lines and the direction of the turret. The scenes differ in a single wall: with it the
 * nearer enemy's path is a detour and the gun picks the other one, without it the nearer enemy is
 * picked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/TankManager.h"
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

// The player's gun at the origin and two enemy slots. Enemy 0 stands 20 units ahead and chases the
// player; enemy 1 stands 25 units to the side and only patrols (its path length reads -1).
class AutoAimPathLengthTest : public ::testing::Test {
protected:
    Runtime runtime;
    NavigationSystem navigation;
    LogCapture log;
    GameObject* player = nullptr;
    GameObject* tower = nullptr;
    TankShooting* gun = nullptr;
    std::vector<Ref<GameObject>> targets;
    std::vector<GameObject*> enemies;

    // The runtime holds a pointer to the navigation system, which is a member declared after it
    // and so destroyed first. The destructor therefore takes it out again while both still exist.
    AutoAimPathLengthTest() { runtime.addSystem(&navigation); }
    ~AutoAimPathLengthTest() override { runtime.removeSystem(&navigation); }

    void box(glm::vec3 centre, glm::vec3 size, bool walkable) {
        GameObject* o = runtime.createObject(walkable ? "Floor" : "Wall");
        auto* source = o->addComponent<NavMeshSource>();
        source->walkable = walkable;
        source->center = centre;
        source->size = size;
    }

    // Call makePlayer first, because the slot is added to the gun. The order of the calls gives
    // the slot index that the log lines show.
    GameObject* enemyAt(glm::vec3 at, bool chases) {
        GameObject* patrol = runtime.createObject("EnemyPatrol");
        runtime.createObject("Point0", patrol)->transform().setPosition(at);
        GameObject* e = runtime.createObject("Enemy");
        // Kept inactive while the components are added, so the script has its patrol point, chase
        // flag and targets before the enemy becomes active.
        e->setActive(false);
        e->setTag("Enemy");
        e->transform().setPosition(at);
        e->addComponent<NavMeshAgent>()->speed = 0.0f; // stands still; its path is still planned
        e->addComponent<TankShooting>();
        auto* nav = e->addComponent<EnemyNavScript>();
        nav->point = patrol;
        nav->chasePlayer = chases;
        nav->targets = &targets;
        e->setActive(true);
        enemies.push_back(e);
        TankManager slot;
        slot.m_Instance = e;
        slot.Setup();
        gun->m_EnemyTanks.push_back(slot);
        return e;
    }

    void makePlayer() {
        player = runtime.createObject("Player");
        player->setTag("Player");
        tower = runtime.createObject("TankTurret", player);
        gun = player->addComponent<TankShooting>();
        gun->tankName = "tank_0";
        gun->m_Tower = tower;
        targets.emplace_back(player);
    }

    // Compares directions, not distances: a cosine above 0.9999 means the turret points within
    // about 0.8 degrees of the enemy.
    bool aimsAt(GameObject* enemy) const {
        glm::vec3 to = glm::normalize(enemy->transform().position() - tower->transform().position());
        return glm::dot(tower->transform().forward(), to) > 0.9999f;
    }
    // Compares just the start of each line, so digits that follow the given number do not matter.
    bool logged(const std::string& prefix) const {
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(AutoAimPathLengthTest, ALongDetourCountsInsteadOfTheStraightLine) {
    box({0, -0.5f, 0}, {100, 1, 100}, true);
    // The wall spans x from -18 to 18 at z = 10. Going round an end takes at least 2 * sqrt(18² +
    // 10²), about 41 units, so the ratio to the straight 20 is about 2, well over 1.3, and the
    // path is longer than the 25 units to enemy 1.
    box({0, 1, 10}, {36, 2, 1}, false); // a wall between the player and enemy 0
    makePlayer();
    enemyAt({0, 0, 20}, true);
    enemyAt({25, 0, 0}, false);
    for (int i = 0; i < 30; ++i) runtime.frame(kDt);

    TankManager& chaser = gun->m_EnemyTanks[0];
    ASSERT_GT(chaser.getNavDistance() / 20.0f, 1.3f) << "the path around the wall is the longer way";
    // Enemy 1 does not chase and has no path length, so its straight distance of 25 is what
    // counts.
    EXPECT_EQ(gun->m_EnemyTanks[1].getNavDistance(), -1.0f);
    EXPECT_TRUE(logged("navDistance of i:0:"));
    EXPECT_TRUE(logged("minIndex:1minDistance:25"));
    EXPECT_TRUE(aimsAt(enemies[1]));
}

TEST_F(AutoAimPathLengthTest, ANearlyStraightPathIsIgnored) {
    box({0, -0.5f, 0}, {100, 1, 100}, true);
    makePlayer();
    enemyAt({0, 0, 20}, true);
    enemyAt({25, 0, 0}, false);
    for (int i = 0; i < 30; ++i) runtime.frame(kDt);

    const float path = gun->m_EnemyTanks[0].getNavDistance();
    // A negative length would also pass the upper limit below, so the test first makes sure that a
    // path was measured.
    ASSERT_GE(path, 0.0f) << "enemy 0 is chasing";
    ASSERT_LE(path / 20.0f, 1.3f);
    // With a ratio up to 1.3 the path length is not used, and enemy 0 wins with its straight 20
    // against 25.
    EXPECT_FALSE(logged("navDistance of i:"));
    EXPECT_TRUE(logged("minIndex:0minDistance:20"));
    EXPECT_TRUE(aimsAt(enemies[0]));
}

} // namespace
} // namespace tb
