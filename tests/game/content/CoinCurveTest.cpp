// The coin curve of a player who wins every medal: the catalogs' rewards, mission prices and tank
// prices together decide when each tank comes within reach. Counts come from the catalogs, so a retune
// of either catalog that moves a tank out of its place fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "core/MapList.h"
#include "core/TankList.h"
#include "platform/core/Asset.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerInfo.h"

namespace tb {
namespace {

// What the curve needs of a catalog entry: a mission's price and medals, a tank's price.
struct Offer {
    bool locked;
    int price;
    std::vector<int> rewards; // missions only
};

std::vector<Offer> offers(const MapList& maps) {
    std::vector<Offer> out;
    for (int k = 0; k < maps.Count(); ++k) out.push_back({maps[k].isLocked(), maps[k].unlockCost(), maps[k].rewards()});
    return out;
}

std::vector<Offer> offers(const TankList& tanks) {
    std::vector<Offer> out;
    for (int t = 0; t < tanks.Count(); ++t) out.push_back({tanks[t].isLocked(), tanks[t].unlockCost(), {}});
    return out;
}

struct CampaignStep {
    int mission;                  // 1-based
    int unlockPaid;               // for this mission, before playing it
    int medals;                   // every reward it pays
    int coinsAfter;               // after the tanks bought on this step
    std::vector<int> tanksBought; // catalog indices
};

struct Curve {
    std::vector<CampaignStep> steps;
    std::vector<int> boughtAfterMission; // per tank: 0 for a free tank, -1 never within reach
    std::string stall;                   // set when the medals cannot pay for the next mission
};

// Plays the campaign in catalog order from a fresh profile: each locked mission is bought before it
// is played, and after each win the next locked tank is bought as soon as the coins left still pay
// for the next mission, so no purchase holds the campaign up.
Curve campaignCurve(const std::vector<Offer>& maps, const std::vector<Offer>& tanks) {
    Curve curve;
    const int tankCount = static_cast<int>(tanks.size());
    curve.boughtAfterMission.assign(tanks.size(), -1);
    for (int t = 0; t < tankCount; ++t)
        if (!tanks[static_cast<size_t>(t)].locked) curve.boughtAfterMission[static_cast<size_t>(t)] = 0;
    int next = 0;
    auto skipFree = [&] {
        while (next < tankCount && !tanks[static_cast<size_t>(next)].locked) ++next;
    };
    skipFree();

    int coins = PlayerInfo{}.coin;
    for (size_t k = 0; k < maps.size(); ++k) {
        const Offer& map = maps[k];
        CampaignStep step{static_cast<int>(k) + 1, map.locked ? map.price : 0, 0, 0, {}};
        if (coins < step.unlockPaid) {
            curve.stall = "mission " + std::to_string(k + 1) + " costs " + std::to_string(step.unlockPaid) +
                          " but every medal before it leaves " + std::to_string(coins);
            return curve;
        }
        coins -= step.unlockPaid;
        for (int reward : map.rewards) step.medals += reward;
        coins += step.medals;
        const int nextMission = k + 1 < maps.size() && maps[k + 1].locked ? maps[k + 1].price : 0;
        while (next < tankCount && coins - tanks[static_cast<size_t>(next)].price >= nextMission) {
            coins -= tanks[static_cast<size_t>(next)].price;
            curve.boughtAfterMission[static_cast<size_t>(next)] = step.mission;
            step.tanksBought.push_back(next++);
            skipFree();
        }
        step.coinsAfter = coins;
        curve.steps.push_back(step);
    }
    return curve;
}

class CoinCurve : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The tank catalog loads its tank templates.
        registerPhysicsComponents();
        registerUiComponents();
        registerAllComponents();
    }
};

TEST_F(CoinCurve, EachTankComesWithinReachAtItsPlaceInTheCampaign) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    Asset<TankList> tanks = Asset<TankList>::load("Data/TankList", error);
    ASSERT_TRUE(tanks) << error;
    const int missions = maps->Count();
    ASSERT_GE(missions, 4) << "a campaign this short has no curve to check";
    ASSERT_GE(tanks->Count(), 2);

    Curve curve = campaignCurve(offers(*maps), offers(*tanks));
    std::printf("mission  unlock  medals  coins  bought\n");
    for (const CampaignStep& s : curve.steps) {
        std::string bought;
        for (int t : s.tanksBought)
            bought += " " + (*tanks)[t].name() + " (" + std::to_string((*tanks)[t].unlockCost()) + ")";
        std::printf("%7d  %6d  %6d  %5d %s\n", s.mission, s.unlockPaid, s.medals, s.coinsAfter, bought.c_str());
    }
    ASSERT_TRUE(curve.stall.empty()) << curve.stall;

    // The first tank to buy after about the third mission, the last before the final one, and
    // every other tank at its own later moment in between.
    std::vector<int> locked;
    for (int t = 0; t < tanks->Count(); ++t)
        if ((*tanks)[t].isLocked()) locked.push_back(curve.boughtAfterMission[static_cast<size_t>(t)]);
    ASSERT_FALSE(locked.empty());
    for (size_t i = 0; i < locked.size(); ++i)
        ASSERT_GT(locked[i], 0) << "locked tank " << i << " is never within reach";
    EXPECT_GE(locked.front(), 2);
    EXPECT_LE(locked.front(), 4);
    EXPECT_GE(locked.back(), missions - 2);
    EXPECT_LE(locked.back(), missions - 1) << "the last tank must be within reach before the final mission";
    for (size_t i = 1; i < locked.size(); ++i) EXPECT_GT(locked[i], locked[i - 1]) << "tank " << i;
}

// The curve itself on a small made-up campaign: the purchase waits while it would leave too little
// for the next mission, and a campaign the medals cannot pay for is reported at the mission it stops.
TEST_F(CoinCurve, APurchaseNeverHoldsTheCampaignUpAndAStallIsNamed) {
    auto missions = [](const std::vector<int>& costs) {
        std::vector<Offer> out;
        for (size_t i = 0; i < costs.size(); ++i) out.push_back({i > 0, costs[i], {100, 100, 100}});
        return out;
    };
    const std::vector<Offer> tanks = {{false, 0, {}}, {true, 200, {}}, {false, 0, {}}, {true, 50, {}}};
    // 300 a mission. After mission 1: 300, the tank (200) would leave 100 < 250 for mission 2.
    // After mission 2: 350, buying leaves 150 >= 100 for mission 3; the free tank is passed over and
    // the last (50) bought on the same step.
    Curve curve = campaignCurve(missions({0, 250, 100, 100}), tanks);
    ASSERT_TRUE(curve.stall.empty()) << curve.stall;
    EXPECT_EQ(curve.boughtAfterMission, (std::vector<int>{0, 2, 0, 2}));
    ASSERT_EQ(curve.steps.size(), 4u);
    EXPECT_EQ(curve.steps[1].tanksBought, (std::vector<int>{1, 3}));
    EXPECT_EQ(curve.steps[1].coinsAfter, 100);
    EXPECT_EQ(curve.steps[3].coinsAfter, 100 - 100 + 300 - 100 + 300);

    curve = campaignCurve(missions({0, 250, 400}), {{false, 0, {}}, {true, 5000, {}}});
    EXPECT_EQ(curve.stall, "mission 3 costs 400 but every medal before it leaves 350");
    EXPECT_EQ(curve.boughtAfterMission[1], -1);
}

} // namespace
} // namespace tb
