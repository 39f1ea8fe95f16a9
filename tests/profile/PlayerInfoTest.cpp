/*
 * Covers the profile's starting values, its medal queries and the map type beneath them.
 * PlayerInfo keeps medals in a map of maps, mission to objective to earned, where the outer map,
 * an inner map or an entry may each be missing; the queries treat all of these as not earned.
 * OrderedIntMap combines lookup by key with insertion order, which is part of its equality.
 */
#include <gtest/gtest.h>

#include "profile/PlayerInfo.h"

namespace tb {
namespace {

TEST(PlayerInfo, StartsAtZeroWithAbsentCollectionsUntilInit) {
    PlayerInfo p;
    EXPECT_EQ(p.coin, 0);
    EXPECT_EQ(p.medal, 0);
    EXPECT_EQ(p.tankIndex, 0);
    EXPECT_EQ(p.currentMissionIndex, 0);
    EXPECT_FALSE(p.unlockedTankList || p.unlockedMapList || p.mapMedalCountMap);
    p.init();
    ASSERT_TRUE(p.unlockedTankList && p.unlockedMapList && p.mapMedalCountMap);
    EXPECT_TRUE(p.unlockedTankList->empty());
    EXPECT_TRUE(p.unlockedMapList->empty());
    EXPECT_TRUE(p.mapMedalCountMap->empty());
}

// Edge cases: the battle director's medal step for mission 4.
TEST(PlayerInfo, MedalCountAndMedalGet) {
    PlayerInfo p;
    p.init();
    EXPECT_EQ(p.getMedalCount(4), 0);
    // An inner map is created only where none exists, and an objective is written only while it is
    // not yet earned, so a later and worse result cannot take a medal away.
    auto win = [&p](int k, std::array<bool, 3> results) {
        auto& medals = (*p.mapMedalCountMap)[k];
        if (!medals) medals.emplace();
        for (int j = 0; j < 3; ++j)
            if (!p.isMedalGet(k, j)) medals->set(j, results[j]);
    };
    win(4, {true, false, true});
    EXPECT_EQ(p.getMedalCount(4), 2);
    EXPECT_TRUE(p.isMedalGet(4, 0));
    EXPECT_FALSE(p.isMedalGet(4, 1));
    EXPECT_TRUE(p.isMedalGet(4, 2));
    EXPECT_FALSE(p.isMedalGet(4, 5)); // an objective the inner dictionary lacks
    // Objectives 0 and 2 are skipped as already earned; only 1 is written, which raises the count
    // from 2 to 3.
    win(4, {true, true, false});      // objective 1 met now; an earned medal is never overwritten
    EXPECT_EQ(p.getMedalCount(4), 3);
    EXPECT_TRUE(p.isMedalGet(4, 2));
    EXPECT_EQ(p.getMedalCount(3), 0);
    EXPECT_FALSE(p.isMedalGet(3, 0));
}

TEST(PlayerInfo, AbsentDictionariesCountNothing) {
    PlayerInfo p;
    EXPECT_EQ(p.getMedalCount(0), 0); // no dictionary at all
    EXPECT_FALSE(p.isMedalGet(0, 0));
    p.mapMedalCountMap.emplace();
    (*p.mapMedalCountMap)[0] = std::nullopt; // a null inner dictionary
    EXPECT_EQ(p.getMedalCount(0), 0);
    EXPECT_FALSE(p.isMedalGet(0, 0));
}

TEST(OrderedIntMap, KeepsInsertionOrder) {
    OrderedIntMap<int> m;
    for (int k : {5, -1, 9, 0}) m[k] = k * 10;
    m.set(9, 1); // replacing keeps the place
    // Unlike set, insert leaves an existing key alone and reports false.
    EXPECT_FALSE(m.insert(5, 0));
    EXPECT_TRUE(m.insert(7, 70));
    std::vector<int> keys;
    for (auto& [k, v] : m) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<int>{5, -1, 9, 0, 7}));
    EXPECT_EQ(*m.find(9), 1);
    EXPECT_EQ(m.find(3), nullptr);
    EXPECT_TRUE(m.erase(-1));
    EXPECT_FALSE(m.contains(-1));
    EXPECT_EQ(m.size(), 4u);
    OrderedIntMap<int> reordered{{-1, 0}, {5, 50}};
    OrderedIntMap<int> same{{-1, 0}, {5, 50}};
    OrderedIntMap<int> otherOrder{{5, 50}, {-1, 0}};
    EXPECT_EQ(reordered, same);
    EXPECT_FALSE(reordered == otherOrder); // order counts: it is what the save file holds
}

TEST(OrderedIntMap, LargeMapsStayCorrectThroughTheIndex) {
    OrderedIntMap<int> m;
    // 1009 is prime, so the 1000 keys are distinct, but they do not ascend: 144 gives 1008 and 145
    // gives 6.
    for (int k = 0; k < 1000; ++k) m[k * 7 % 1009] = k;
    EXPECT_EQ(m.size(), 1000u);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(*m.find(k * 7 % 1009), k);
    // Key 7 is the second entry, so nearly all the others come after it. Finding 14 with its value
    // 2 shows that lookup still works for entries behind the gap.
    EXPECT_TRUE(m.erase(7));
    EXPECT_EQ(m.find(7), nullptr);
    EXPECT_EQ(*m.find(14), 2);
    m[7] = 5;
    EXPECT_EQ(m.begin()->first, 0);
    // A key that was erased and added again goes to the end, not back to its old place.
    EXPECT_EQ((m.end() - 1)->first, 7);
    OrderedIntMap<int> copy = m;
    // Adding to the copy must not show in the original, neither in its entries nor in its lookup.
    copy[3000] = 1;
    EXPECT_FALSE(m.contains(3000));
    EXPECT_TRUE(copy.contains(3000));
}

} // namespace
} // namespace tb
