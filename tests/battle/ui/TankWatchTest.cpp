// What the battle's effects learn from their tank watches on the shipped mission 1: every hit and
// shot once, nothing in quiet frames, and a tank put into a slot between two looks is watched from
// then on, although nothing came or went and no tank changed.
#include <gtest/gtest.h>

#include "MissionOne.h"
#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "battle/TankWatch.h"
#include "platform/core/GameObject.h"

namespace tb {
namespace {

class TankWatchTest : public MissionOne {
protected:
    void SetUp() override {
        MissionOne::SetUp();
        ASSERT_GE(director->m_EnemyTanks.size(), 2u);
        player = director->m_Tanks.at(0).m_Instance.get();
        enemy = director->m_EnemyTanks.at(0).m_Instance.get();
        ASSERT_TRUE(player && enemy);
        watch.poll(); // the first look only takes note
        ASSERT_TRUE(watch.hits().empty());
    }

    TankWatch watch;
    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
};

TEST_F(TankWatchTest, EachHitAndShotIsSeenOnceAndQuietLooksFindNothing) {
    enemy->getComponent<TankHealth>()->TakeDamage(25.0f);
    watch.poll();
    ASSERT_EQ(watch.hits().size(), 1u);
    EXPECT_EQ(watch.hits()[0].tank, enemy);
    EXPECT_FLOAT_EQ(watch.hits()[0].damage, 25.0f);
    EXPECT_FALSE(watch.hits()[0].killed);
    EXPECT_FALSE(watch.hits()[0].player);
    watch.poll();
    EXPECT_TRUE(watch.hits().empty()) << "a hit is reported once";

    // Another watch's look in between takes nothing from this one.
    TankWatch other;
    other.poll();
    player->getComponent<TankHealth>()->TakeDamage(10.0f);
    other.poll();
    watch.poll();
    ASSERT_EQ(watch.hits().size(), 1u);
    EXPECT_TRUE(watch.hits()[0].player);
    ASSERT_EQ(other.hits().size(), 1u);

    startRound();
    watch.poll();
    player->getComponent<TankShooting>()->Fire();
    watch.poll();
    ASSERT_EQ(watch.shots().size(), 1u);
    EXPECT_EQ(watch.shots()[0].tank, player);
    watch.poll();
    EXPECT_TRUE(watch.shots().empty());

    TankHealth* health = enemy->getComponent<TankHealth>();
    health->TakeDamage(health->currentHealth() + 1.0f);
    watch.poll();
    ASSERT_EQ(watch.hits().size(), 1u);
    EXPECT_TRUE(watch.hits()[0].killed);
    // A slot made ready again restores the hit points: no hit.
    enemy->setActive(false);
    enemy->setActive(true);
    watch.poll();
    EXPECT_TRUE(watch.hits().empty());
    health->TakeDamage(5.0f);
    watch.poll();
    ASSERT_EQ(watch.hits().size(), 1u);
    EXPECT_FLOAT_EQ(watch.hits()[0].damage, 5.0f);
}

TEST_F(TankWatchTest, ATankPutIntoASlotBetweenTwoLooksIsWatched) {
    // A tank out of the slots while a new watch first looks, put back while nothing else happens,
    // then hit: the hit is seen.
    TankManager spareSlot = director->m_EnemyTanks.back();
    GameObject* spare = spareSlot.m_Instance.get();
    director->m_EnemyTanks.pop_back();
    TankWatch fresh;
    fresh.poll();
    fresh.poll();
    director->m_EnemyTanks.push_back(spareSlot);
    fresh.poll();
    EXPECT_TRUE(fresh.hits().empty());
    spare->getComponent<TankHealth>()->TakeDamage(12.0f);
    fresh.poll();
    ASSERT_EQ(fresh.hits().size(), 1u);
    EXPECT_EQ(fresh.hits()[0].tank, spare);
    EXPECT_FLOAT_EQ(fresh.hits()[0].damage, 12.0f);
}

} // namespace
} // namespace tb
