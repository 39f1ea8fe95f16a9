// How the countdown looks and what the rotor blows up: the urgent last seconds, the pop at each
// urgent number, and the dust under a helicopter that is low with its rotor turning.
#include <gtest/gtest.h>

#include "airstrike/CountDownPulse.h"
#include "airstrike/RotorWash.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"

namespace tb {
namespace {

// Each text gets one frame to show its pop and 40 more to settle, so every case starts from the
// base size of 80.
TEST(CountDownPulse, TheLastFiveSecondsAreUrgentAndEachOfTheirNumbersPops) {
    Runtime runtime;
    GameObject* number = runtime.createObject("Number");
    auto* label = number->addComponent<Text>();
    label->fontSize = 80;
    label->text = "";
    auto* pulse = number->addComponent<CountDownPulse>();
    runtime.frame(1.0f / 60.0f);
    struct Case {
        const char* shown;
        bool urgent;
    };
    // The label shows whole seconds rounded down: "5" still means five seconds or more, so "4" is
    // the first urgent number.
    const Case cases[] = {{"", false}, {"12", false}, {"5", false}, {"4", true}, {"1", true}, {"0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        label->text = c.shown;
        runtime.frame(1.0f / 60.0f);
        EXPECT_EQ(pulse->urgent(), c.urgent);
        EXPECT_EQ(label->color, c.urgent ? pulse->urgentColor : pulse->normalColor);
        // One frame after the change the size must still be over a quarter above the base of 80.
        if (c.urgent) EXPECT_GT(label->fontSize, 100) << "popped up";
        else EXPECT_EQ(label->fontSize, 80);
        // 40 frames are about 0.67 s, so a pop is over before the next number is due a second
        // later.
        for (int i = 0; i < 40; ++i) runtime.frame(1.0f / 60.0f);
        EXPECT_EQ(label->fontSize, 80) << "settled";
    }
    // A paused game (time scale 0) still lets a pop settle.
    label->text = "3";
    // Game time stands still from here, so the pop can only settle if the pulse runs on unscaled
    // time.
    runtime.time().timeScale = 0.0f;
    runtime.frame(1.0f / 60.0f);
    EXPECT_GT(label->fontSize, 100);
    for (int i = 0; i < 40; ++i) runtime.frame(1.0f / 60.0f);
    EXPECT_EQ(label->fontSize, 80);
    // Only the size goes back; the urgent colour stays as long as the number does.
    EXPECT_EQ(label->color, pulse->urgentColor);
}

// Switches one condition at a time: first the rotor, then the height.
TEST(RotorWash, DustBlowsOnTheGroundWhileTheRotorTurnsLowDown) {
    Runtime runtime;
    GameObject* heli = runtime.createObject("Helicopter");
    heli->transform().setPosition({3, 0, 7});
    GameObject* rotor = runtime.createObject("MainRotor");
    rotor->transform().setParent(&heli->transform(), false);
    auto* spin = rotor->addComponent<Animator>();
    // The enabled state of the rotor's Animator is what counts as turning.
    spin->setEnabled(false);
    GameObject* dust = runtime.createObject("RotorWash");
    dust->transform().setParent(&heli->transform(), false);
    auto* effect = dust->addComponent<ParticleSystem>();
    effect->loop = true;
    auto* wash = dust->addComponent<RotorWash>();
    wash->rotor = rotor;
    // Of the heights tried below, 0 and 5 are under this limit and 12 is over it.
    wash->maxHeight = 8.0f;

    runtime.frame(0.05f);
    EXPECT_FALSE(wash->blowing()) << "rotor still";
    EXPECT_FALSE(effect->isPlaying());
    spin->setEnabled(true);
    runtime.frame(0.05f);
    EXPECT_TRUE(wash->blowing());
    EXPECT_TRUE(effect->isPlaying());
    // The dust is a child of the helicopter and would rise to 5 with it, so the wash has to put it
    // back at groundHeight while still following it to z = 9.
    heli->transform().setPosition({3, 5, 9});
    runtime.frame(0.05f);
    EXPECT_TRUE(wash->blowing());
    EXPECT_NEAR(dust->transform().position().y, wash->groundHeight, 1e-4f) << "on the ground under it";
    EXPECT_NEAR(dust->transform().position().z, 9.0f, 1e-4f);
    // The rotor is still on, so height alone stops the dust here.
    heli->transform().setPosition({3, 12, 14});
    runtime.frame(0.05f);
    EXPECT_FALSE(wash->blowing()) << "too high to raise dust";
}

} // namespace
} // namespace tb
