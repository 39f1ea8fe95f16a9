/*
 * Opens a battle whose third enemy is a helicopter or a rocket and gives tests one set of helpers
 * for both. openStrike() has to run first: it loads the scenes, stores the kind that flying(),
 * armedAt() and flyer() branch on, and fetches the director. Tests then move time on in whole
 * frames through step() and read results from the live scene objects.
 */
#pragma once
// A battle with an air strike: the director's fixture scene plus a third enemy slot holding a
// helicopter or a rocket (tests/fixtures/director/Prefabs/Flying*.json) and its controller.
#include <functional>
#include <string>
#include <vector>

#include "../battle/director/DirectorFixture.h"
#include "airstrike/AirStrikeModule.h"
#include "airstrike/HelicopterFly.h"
#include "airstrike/HelicopterFlyManager.h"
#include "airstrike/RocketFly.h"
#include "airstrike/RocketManager.h"
#include "battle/CameraControl.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "platform/anim/Animator.h"

namespace tb {

enum class StrikeKind { Helicopter, Rocket };

struct StrikeCase {
    const char* name;
    StrikeKind kind;
};

class AirStrikeFixture : public DirectorFixture {
protected:
    // Eight frames make exactly 0.5 s and nine make 0.5625 s, so time sums carry no rounding
    // error.
    static constexpr float kStep = 1.0f / 16.0f; // exact in binary; the flyer updates every 9 frames
    static constexpr int kFlyerSlot = 2;

    void SetUp() override {
        DirectorFixture::SetUp();
        registerAirStrikeComponents();
        ComponentRegistry::add<Animator>();
        // Setting DIRECTOR_LOG to any value, even an empty one, turns the echo on.
        Log::setEcho(std::getenv("DIRECTOR_LOG") != nullptr);
    }

    // May be called again within a test to start over with a fresh scene. A failed ASSERT leaves
    // only this helper, not the calling test.
    void openStrike(StrikeKind kind) {
        kind_ = kind;
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Services"));
        // Needs the services scene loaded above, and picks the map before the battle scene loads.
        GameSettings::s_Instance()->SetMapIndex(0);
        ASSERT_TRUE(
            runtime.loadSceneNow(kind == StrikeKind::Helicopter ? "Scenes/HelicopterStrike" : "Scenes/RocketStrike"));
        // The briefing is read for a while: the game clock is well past the first update gap.
        play(2.0f);
        // Fetched after each load, so a second openStrike() does not leave the previous battle's
        // director here.
        director = GameManager::instance.get();
        ASSERT_NE(director, nullptr);
    }

    void step() { runtime.frame(kStep); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Rounds to the nearest frame: 5.3 s is 84.8 frames, so 85 are run.
    void play(float seconds) { steps(static_cast<int>(seconds / kStep + 0.5f)); }

    GameObject* flyerObject() { return enemy(kFlyerSlot); }
    // Null when the open strike is a rocket, hence the checks of kind_ below.
    HelicopterFly* helicopter() { return flyerObject()->getComponent<HelicopterFly>(); }
    RocketFly* rocket() { return flyerObject()->getComponent<RocketFly>(); }
    bool flying() { return kind_ == StrikeKind::Helicopter ? helicopter()->isFlying() : rocket()->isFlying(); }
    float armedAt() {
        return kind_ == StrikeKind::Helicopter ? helicopter()->countDownStartTime() : rocket()->countDownStartTime();
    }
    Component* flyer() {
        return kind_ == StrikeKind::Helicopter ? static_cast<Component*>(helicopter())
                                               : static_cast<Component*>(rocket());
    }
    void setCountDown(float seconds) {
        // Writes to whichever controller the scene object carries, so kind_ is not consulted.
        if (auto* h = object("AirStrike")->getComponent<HelicopterFlyManager>()) h->countDownSeconds = seconds;
        if (auto* r = object("AirStrike")->getComponent<RocketManager>()) r->countDownSeconds = seconds;
    }
    // Counts the flyer's flight-start calls while still handing them to the controller.
    int* countFlights() {
        // Call this after clickStart(): arming installs the controller's own callback and would
        // replace the counter.
        flights_ = 0;
        if (kind_ == StrikeKind::Helicopter) {
            auto* manager = object("AirStrike")->getComponent<HelicopterFlyManager>();
            helicopter()->setOnHelicopterFlyStartCb([this, manager] {
                ++flights_;
                // Without this call the controller would miss the launch, and the tank lock and
                // camera framing would not follow.
                manager->onHelicopterFlyStart();
            });
        } else {
            auto* manager = object("AirStrike")->getComponent<RocketManager>();
            rocket()->setFlyCb([this, manager] {
                ++flights_;
                manager->onHelicopterFlyStart();
            });
        }
        // Points at the member, so it keeps counting after the return; another countFlights() call
        // resets the same counter.
        return &flights_;
    }
    std::string label() { return object("Canvas/Countdown/Number")->getComponent<Text>()->text; }
    Animator* flightAnimator() { return flyerObject()->getComponent<Animator>(); }
    // Plain pointers in target order, so a test can compare them with an expected list.
    std::vector<GameObject*> cameraTargets() {
        std::vector<GameObject*> out;
        for (auto& t : director->m_CameraControl->m_Targets) out.push_back(t.get());
        return out;
    }
    // For the helicopter only: both parts are looked up by name and dereferenced unchecked.
    bool rotorsSpinning() {
        return flyerObject()->transform().find("Rotor")->gameObject().getComponent<Animator>()->enabled() &&
               flyerObject()->transform().find("TailRotor")->gameObject().getComponent<Animator>()->enabled();
    }
    // Reads the part's own switch, whatever the state of its parents.
    bool effectOn(const char* part) { return flyerObject()->transform().find(part)->gameObject().activeSelf(); }

    StrikeKind kind_ = StrikeKind::Helicopter;
    int flights_ = 0;
};

} // namespace tb
