// Both air strikes, as a player meets them: the countdown on the battle screen, the flight at its
// end, what a retry, a pause and an early kill do to it.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "AirStrikeFixture.h"

namespace tb {
namespace {

class CountdownAndFlight : public AirStrikeFixture, public ::testing::WithParamInterface<StrikeCase> {
protected:
    void SetUp() override {
        AirStrikeFixture::SetUp();
        openStrike(GetParam().kind);
    }
    bool isRocket() const { return GetParam().kind == StrikeKind::Rocket; }
};

const StrikeCase kStrikes[] = {{"Helicopter", StrikeKind::Helicopter}, {"Rocket", StrikeKind::Rocket}};
INSTANTIATE_TEST_SUITE_P(Strikes, CountdownAndFlight, ::testing::ValuesIn(kStrikes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CountdownAndFlight, UnarmedUntilTheStartButton) {
    EXPECT_FALSE(flyer()->enabled());
    EXPECT_EQ(label(), "--"); // the authored text stands
    EXPECT_EQ(object("Canvas/Countdown/Title")->getComponent<Text>()->text,
              isRocket() ? "missile_count_down" : "helicopter_count_down"); // keys unknown to the fixture's table
    play(3.0f);
    EXPECT_EQ(label(), "--");
    EXPECT_FALSE(flying());
}

TEST_P(CountdownAndFlight, TenSecondsCountNineDownToZeroThenTheFlightStarts) {
    LogCapture log;
    clickStart();
    EXPECT_TRUE(flyer()->enabled());
    EXPECT_EQ(
        log.count(Log::format(LogLevel::Info, isRocket() ? "init plane fly manager" : "init helicopter fly manager")),
        1);
    const float armed = Time::time();
    EXPECT_FLOAT_EQ(armedAt(), armed);

    std::vector<std::string> shown; // each new label text in order
    std::vector<float> shownFor;    // game seconds each text stayed
    float lastChange = armed;
    float flightAt = -1.0f;
    while (Time::time() - armed < 12.0f && flightAt < 0.0f) {
        step();
        if (shown.empty() || label() != shown.back()) {
            if (!shown.empty()) shownFor.push_back(Time::time() - lastChange);
            shown.push_back(label());
            lastChange = Time::time();
        }
        if (flying()) flightAt = Time::time();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // Each whole second shows for about a second, refreshed at most twice a second.
    for (size_t i = 1; i < shownFor.size(); ++i) EXPECT_NEAR(shownFor[i], 1.0f, 0.57f) << shown[i];
    // The first update at which ten seconds have passed, no earlier: updates are 0.5 s + a frame apart.
    ASSERT_GT(flightAt, 0.0f);
    EXPECT_GE(flightAt - armed, 10.0f);
    EXPECT_LT(flightAt - armed, 10.0f + 0.5f + 2 * kStep);
    // The first update comes in the first frame after arming.
    EXPECT_EQ(log.count(Log::format(LogLevel::Info, fmt::format("time passed{}time remain{}", kStep, 10.0f - kStep))),
              1);
}

TEST_P(CountdownAndFlight, TheFlightLocksEveryTankFramesTheFlyerForTwoSecondsThenHoldsTheCamera) {
    int* flights = countFlights();
    clickStart();
    // Re-install the counter: arming gave the flyer the controller's own callback.
    flights = countFlights();
    play(director->m_StartDelay + 0.5f);
    TankShooting* gun = player()->getComponent<TankShooting>();
    ASSERT_TRUE(gun->enabled()) << "the round is on";
    // The player starts charging a shot just before the launch and holds the button through it.
    while (Time::time() < armedAt() + 10.0f - 0.1f) step();
    PointerEventData press;
    gun->OnFireBtnDown(press);
    while (!flying()) step();
    const float launch = Time::time();
    EXPECT_GT(gun->currentLaunchForce(), gun->m_MinLaunchForce) << "charging at the launch";
    EXPECT_EQ(*flights, 1);
    EXPECT_FALSE(player()->getComponent<TankMovement>()->enabled());
    EXPECT_FALSE(gun->enabled());
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(enemy(i)->getComponent<TankShooting>()->enabled());
    EXPECT_EQ(cameraTargets(), (std::vector<GameObject*>{player(), flyerObject()}));
    EXPECT_EQ(label(), "0");
    EXPECT_TRUE(flightAnimator()->enabled());
    if (isRocket()) {
        EXPECT_TRUE(effectOn("Exhaust"));
        EXPECT_FALSE(effectOn("Vapour"));
    } else {
        EXPECT_TRUE(rotorsSpinning());
    }
    // Releasing the charged button now fires nothing.
    const float lastShot = gun->lastShotTime();
    gun->OnFireBtnUp(press);
    steps(4);
    EXPECT_EQ(gun->lastShotTime(), lastShot);

    const glm::vec3 pad = flyerObject()->transform().position();
    while (Time::time() < launch + 1.9f) step();
    EXPECT_EQ(cameraTargets().size(), 2u) << "still framing after 1.9 s";
    // The view has opened out to hold both the player's tank and the flyer, some 30 units apart.
    const Camera* camera = director->m_CameraControl->camera();
    ASSERT_NE(camera, nullptr);
    const Transform& rig = director->m_CameraControl->transform();
    for (GameObject* framed : {player(), flyerObject()}) {
        glm::vec3 local =
            rig.inverseTransformPoint(framed->transform().position()) - rig.inverseTransformPoint(rig.position());
        EXPECT_LT(std::abs(local.y), camera->orthographicSize) << framed->name();
    }
    play(0.125f);
    EXPECT_TRUE(cameraTargets().empty()) << "the camera holds still after 2 s";

    // "engineStartTime" follows the seconds since launch, written at each half-second update.
    std::vector<float> written{flightAnimator()->getFloat("engineStartTime")};
    while (Time::time() - launch < 5.0f) {
        step();
        float value = flightAnimator()->getFloat("engineStartTime");
        if (value != written.back()) {
            written.push_back(value);
            EXPECT_FLOAT_EQ(value, Time::time() - launch);
        }
    }
    ASSERT_GE(written.size(), 6u);
    for (size_t i = 1; i < written.size(); ++i) EXPECT_GT(written[i], written[i - 1]);
    EXPECT_GT(glm::length(flyerObject()->transform().position() - pad), 5.0f) << "the flight animation carries it off";
    EXPECT_EQ(*flights, 1) << "one flight-start call per flight";
}

TEST_P(CountdownAndFlight, ARetryPutsTheFlyerBackAndRestartsTheWholeCountdown) {
    clickStart();
    while (!flying()) step();
    play(1.0f); // within the two seconds of framing
    const glm::vec3 spawn = object("FlyerSpawn")->transform().position();
    ASSERT_GT(glm::length(flyerObject()->transform().position() - spawn), 0.1f);

    const float retryAt = Time::time();
    clickRetry();
    EXPECT_FALSE(flying());
    EXPECT_FLOAT_EQ(armedAt(), retryAt);
    EXPECT_EQ(flyerObject()->transform().position(), spawn);
    if (isRocket()) {
        EXPECT_TRUE(effectOn("Vapour"));
        EXPECT_FALSE(effectOn("Exhaust"));
    } else {
        EXPECT_FALSE(flyerObject()->transform().find("Rotor")->gameObject().getComponent<Animator>()->enabled());
        EXPECT_FALSE(flyerObject()->transform().find("TailRotor")->gameObject().getComponent<Animator>()->enabled());
    }
    // The old flight's framing ends without touching the new round's camera.
    play(3.0f);
    EXPECT_EQ(cameraTargets(), (std::vector<GameObject*>{player()})) << "the new round keeps its camera";
    EXPECT_EQ(flyerObject()->transform().position(), spawn) << "the old flight does not resume";
    EXPECT_FALSE(flying());
    EXPECT_TRUE(label() == "6" || label() == "7") << label();
    while (!flying()) step();
    EXPECT_GE(Time::time() - retryAt, 10.0f);
    EXPECT_LT(Time::time() - retryAt, 10.0f + 0.5f + 2 * kStep);
}

TEST_P(CountdownAndFlight, DestroyedBeforeZeroStopsTheCountdownAndKeepsTheLabel) {
    clickStart();
    int* flights = countFlights();
    play(5.3f);
    const std::string last = label();
    EXPECT_TRUE(last == "4" || last == "5") << last;
    flyerObject()->getComponent<TankHealth>()->TakeDamage(1000.0f);
    EXPECT_FALSE(flyerObject()->activeInHierarchy());
    play(8.0f);
    EXPECT_EQ(label(), last);
    EXPECT_FALSE(flying());
    EXPECT_EQ(*flights, 0);
    EXPECT_TRUE(player()->getComponent<TankMovement>()->enabled()) << "no lock";
    EXPECT_EQ(cameraTargets(), (std::vector<GameObject*>{player()}));
}

// Deals a lethal hit to the flyer in the next physics step (where shells go off).
class LateShot : public Component {
public:
    Component* flyer = nullptr;
    bool fired = false;
    void fixedUpdate() override {
        if (fired) return;
        fired = true;
        flyer->getComponent<TankHealth>()->TakeDamage(1000.0f);
    }
};

TEST_P(CountdownAndFlight, AFlyerHitInTheFrameItsCountdownEndsStaysDestroyed) {
    ComponentRegistry::add<LateShot>();
    // A first run finds the frame in which the flight starts (the runs are frame for frame alike).
    clickStart();
    int flightFrame = 0;
    while (!flying()) {
        step();
        ++flightFrame;
    }
    // The same start again; the hit comes in the physics step of that very frame.
    openStrike(GetParam().kind);
    clickStart();
    int* flights = countFlights();
    steps(flightFrame - 1);
    ASSERT_FALSE(flying());
    auto* shot = runtime.createObject("Gunner")->addComponent<LateShot>();
    shot->flyer = flyer();
    step();
    ASSERT_TRUE(shot->fired);
    EXPECT_FALSE(flyerObject()->activeInHierarchy());
    EXPECT_FALSE(flying());
    play(3.0f);
    EXPECT_FALSE(flying());
    EXPECT_EQ(*flights, 0);
    // The two enemy tanks still stand: the round goes on with the controls on.
    EXPECT_TRUE(player()->getComponent<TankMovement>()->enabled());
    EXPECT_EQ(cameraTargets(), (std::vector<GameObject*>{player()}));
    killEnemies();
    steps(1);
    EXPECT_NE(director->roundWinner(), nullptr) << "the strike was stopped: a win";
}

TEST_P(CountdownAndFlight, APauseStopsTheCountdown) {
    clickStart();
    play(4.0f);
    const std::string before = label();
    Time::setTimeScale(0.0f);
    play(20.0f);
    EXPECT_EQ(label(), before);
    EXPECT_FALSE(flying());
    Time::setTimeScale(1.0f);
    const float resumedAt = Time::time();
    while (!flying()) step();
    EXPECT_NEAR(Time::time() - resumedAt, 6.0f, 0.5f + 2 * kStep);
}

// Authored values must match: a slot index outside the enemy slots, or a slot without this flyer,
// fails the arming with an error instead of arming something else.
TEST_P(CountdownAndFlight, ArmingAWrongSlotFails) {
    auto setSlot = [this](int index) {
        if (auto* h = object("AirStrike")->getComponent<HelicopterFlyManager>()) h->helicopterIndex = index;
        if (auto* r = object("AirStrike")->getComponent<RocketManager>()) r->rocketIndex = index;
    };
    auto arm = [this] {
        if (auto* h = object("AirStrike")->getComponent<HelicopterFlyManager>()) h->onGameStart();
        if (auto* r = object("AirStrike")->getComponent<RocketManager>()) r->onGameStart();
    };
    setSlot(7);
    EXPECT_THROW(arm(), std::out_of_range);
    setSlot(0); // an enemy tank
    EXPECT_THROW(arm(), std::logic_error);
    EXPECT_FALSE(flyer()->enabled());
    setSlot(kFlyerSlot);
    EXPECT_NO_THROW(arm());
    EXPECT_TRUE(flyer()->enabled());
}

} // namespace
} // namespace tb
