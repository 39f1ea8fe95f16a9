/*
 * Pins the arithmetic that predicts which capacity, bucket count and version .NET's List and
 * Dictionary reach after a run of additions. A list state is written as capacity, then version,
 * but a dictionary state as version, then buckets, so the braced pairs below read in opposite
 * orders.
 */
#include <gtest/gtest.h>

#include "profile/NetCollections.h"

#include <cstddef>

namespace tb {
namespace {

TEST(NetCollections, PrimesFollowTheTableThenSkipEveryHundredAndFirst) {
    EXPECT_EQ(NetCollections::prime(-5), 3);
    EXPECT_EQ(NetCollections::prime(0), 3);
    EXPECT_EQ(NetCollections::prime(4), 7);
    EXPECT_EQ(NetCollections::prime(8), 11);
    EXPECT_EQ(NetCollections::prime(7199369), 7199369);
    int32_t beyond = NetCollections::prime(7199370); // past the table: the next prime p with (p-1) % 101 != 0
    EXPECT_GT(beyond, 7199370);
    EXPECT_NE((beyond - 1) % 101, 0);
    // Trial division up to the square root shows that the number is prime without relying on the
    // table.
    for (int32_t d = 2; d * d <= beyond; ++d) ASSERT_NE(beyond % d, 0);
}

TEST(NetCollections, GrowthOfBucketsAndCapacities) {
    struct Case {
        int32_t before, count, after;
    };
    // Full buckets double and round up to a prime: 7 gives 14, then 17; 37 gives 74, then 89. With
    // 2 of 3 in use nothing grows.
    for (const Case& c :
         {Case{0, 0, 3}, Case{3, 2, 3}, Case{3, 3, 7}, Case{7, 7, 17}, Case{17, 17, 37}, Case{37, 37, 89}})
        EXPECT_EQ(NetCollections::bucketsAfterAdd(c.before, c.count), c.after) << c.before << " buckets, " << c.count;
    // A full list doubles, 13 to 26, and an empty one starts at 4. Doubling 2 gives 4, too few for
    // a tenth item, so the required 10 wins.
    for (const Case& c : {Case{0, 0, 4}, Case{4, 3, 4}, Case{4, 4, 8}, Case{13, 13, 26}, Case{2, 9, 10}})
        EXPECT_EQ(NetCollections::capacityAfterAdd(c.before, c.count), c.after) << c.before << " capacity, " << c.count;
}

TEST(NetCollections, FreshCollectionsAreBuiltByAppending) {
    EXPECT_EQ(NetCollections::freshList(0), (NetListState{0, 0}));
    EXPECT_EQ(NetCollections::freshList(5), (NetListState{8, 5}));
    EXPECT_EQ(NetCollections::freshList(16), (NetListState{16, 16}));
    EXPECT_EQ(NetCollections::freshDictionary(0), (NetDictionaryState{0, 0}));
    EXPECT_EQ(NetCollections::freshDictionary(1), (NetDictionaryState{1, 3}));
    EXPECT_EQ(NetCollections::freshDictionary(18), (NetDictionaryState{18, 37}));
}

TEST(NetCollections, AStoredStateFitsOnlyWhenItHasRoom) {
    EXPECT_TRUE(NetCollections::listFits({4, 0}, 4));
    EXPECT_FALSE(NetCollections::listFits({1, 99}, 2));
    // A negative capacity is refused even when there is nothing to store.
    EXPECT_FALSE(NetCollections::listFits({-1, 0}, 0));
    EXPECT_TRUE(NetCollections::dictionaryFits({0, 0}, 0));
    EXPECT_FALSE(NetCollections::dictionaryFits({5, 0}, 2)); // keys without buckets
    EXPECT_FALSE(NetCollections::dictionaryFits({4, 2}, 3));
    EXPECT_FALSE(NetCollections::dictionaryFits({4, -3}, 0));
    EXPECT_TRUE(NetCollections::dictionaryFits({4, 3}, 3));
}

TEST(NetCollections, ChangesAdvanceVersionsAndGrowth) {
    // The numbers after the state are the old and the new size: one append to a full list of 4
    // doubles the capacity and moves the version from 9 to 10.
    EXPECT_EQ(NetCollections::listAfterAppends({4, 9}, 4, 5), (NetListState{8, 10}));
    EXPECT_EQ(NetCollections::listAfterAppends({16, 9}, 3, 3), (NetListState{16, 9}));
    // Loading rounds the buckets up to a prime; an empty dictionary keeps none.
    EXPECT_EQ(NetCollections::dictionaryLoaded({2, 4}), (NetDictionaryState{2, 7}));
    EXPECT_EQ(NetCollections::dictionaryLoaded({2, 0}), (NetDictionaryState{2, 0}));
    // The fourth key finds all 3 buckets taken; 6 rounds up to 7, and the version goes from 6 to
    // 7.
    EXPECT_EQ(NetCollections::dictionaryAfterAdds({6, 3}, 3, 4), (NetDictionaryState{7, 7}));
    EXPECT_EQ(NetCollections::dictionaryAfterAdds({0, 0}, 0, 2), NetCollections::freshDictionary(2));
}

} // namespace
} // namespace tb
