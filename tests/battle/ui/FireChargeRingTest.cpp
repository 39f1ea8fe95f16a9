// The charge ring around the fire button, on the shipped battle screen: in a loaded mission it
// follows the player's gun as the button is held and released, and it stays empty whenever there is
// no charge to show (before the round, a dead tank, no battle director at all).
#include <gtest/gtest.h>

#include <string>

#include "MissionOne.h"
#include "app/GameSetup.h"
#include "battle/FireChargeRing.h"
#include "battle/GameManager.h"
#include "battle/TankShooting.h"
#include "platform/core/Asset.h"
#include "platform/core/GameTime.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace tb {
namespace {

constexpr float kDt = MissionOne::kDt;
const char* const kRingPath = "BattleCanvas/Hud/FireBtn/ChargeRing";

void registerEverything() {
    static bool done = false;
    if (!done) registerAllComponents();
    done = true;
}

TEST(FireChargeRingFraction, IsZeroWithoutAGunOrARange) {
    EXPECT_EQ(FireChargeRing::chargeFraction(nullptr), 0.0f);
    struct Case {
        float min, max;
    } cases[] = {{20.0f, 20.0f}, {30.0f, 15.0f}};
    for (const Case& c : cases) {
        TankShooting gun;
        gun.m_MinLaunchForce = c.min;
        gun.m_MaxLaunchForce = c.max;
        EXPECT_EQ(FireChargeRing::chargeFraction(&gun), 0.0f) << c.min << " to " << c.max;
    }
}

class FireChargeRingInMission : public MissionOne {
protected:
    void SetUp() override {
        MissionOne::SetUp();
        gun = director->m_Tanks[0].m_Instance->getComponent<TankShooting>();
        ASSERT_NE(gun, nullptr);
        GameObject* ring = runtime.find(kRingPath);
        ASSERT_NE(ring, nullptr);
        ringImage = ring->getComponent<Image>();
        ASSERT_NE(ringImage, nullptr);
    }
    void startRound() {
        MissionOne::startRound();
        ASSERT_TRUE(gun->enabled());
    }

    TankShooting* gun = nullptr;
    Image* ringImage = nullptr;
};

TEST_F(FireChargeRingInMission, ShippedRingIsARadialFillThatLeavesTouchesToTheButton) {
    EXPECT_NE(runtime.find(kRingPath)->getComponent<FireChargeRing>(), nullptr);
    EXPECT_EQ(ringImage->fillMethod, Image::Radial360);
    EXPECT_FALSE(ringImage->raycastTarget);
}

TEST_F(FireChargeRingInMission, EmptyBeforeTheRoundAndWhileTheGunRests) {
    ringImage->fillAmount = 1.0f;
    runtime.frame(kDt);
    EXPECT_EQ(ringImage->fillAmount, 0.0f) << "briefing: nothing charges";
    startRound();
    EXPECT_EQ(ringImage->fillAmount, 0.0f) << "round running, button untouched";
}

TEST_F(FireChargeRingInMission, FillsWithTheChargeAndEmptiesOnTheShot) {
    startRound();
    PointerEventData press;
    gun->OnFireBtnDown(press);
    float last = 0.0f;
    const float holdSeconds = gun->m_MaxChargeTime * 0.5f;
    for (float t = 0.0f; t < holdSeconds; t += kDt) {
        runtime.frame(kDt);
        EXPECT_FLOAT_EQ(ringImage->fillAmount, FireChargeRing::chargeFraction(gun));
        EXPECT_GE(ringImage->fillAmount, last);
        last = ringImage->fillAmount;
    }
    // Half the full charge time held: about half the ring, never full.
    EXPECT_GT(last, 0.3f);
    EXPECT_LT(last, 0.7f);
    gun->OnFireBtnUp(press);
    runtime.frame(kDt);
    EXPECT_TRUE(gun->fired());
    EXPECT_EQ(ringImage->fillAmount, 0.0f);
}

TEST_F(FireChargeRingInMission, EmptiesWhenThePlayerTankIsGone) {
    startRound();
    PointerEventData press;
    gun->OnFireBtnDown(press);
    step(gun->m_MaxChargeTime * 0.5f);
    ASSERT_GT(ringImage->fillAmount, 0.0f);
    director->m_Tanks[0].m_Instance->setActive(false);
    runtime.frame(kDt);
    EXPECT_EQ(ringImage->fillAmount, 0.0f);
}

TEST(FireChargeRingWithoutDirector, StaysEmpty) {
    registerEverything();
    Runtime runtime;
    std::string error;
    auto canvas = Asset<Prefab>::load("Prefabs/BattleCanvas", error);
    ASSERT_TRUE(canvas) << error;
    GameObject* root = runtime.instantiate(*canvas);
    ASSERT_NE(root, nullptr);
    runtime.frame(kDt);
    ASSERT_FALSE(GameManager::instance);
    GameObject* ring = runtime.find(kRingPath);
    ASSERT_NE(ring, nullptr);
    auto* image = ring->getComponent<Image>();
    ASSERT_NE(image, nullptr);
    image->fillAmount = 1.0f;
    runtime.frame(kDt);
    EXPECT_EQ(image->fillAmount, 0.0f);
}

} // namespace
} // namespace tb
