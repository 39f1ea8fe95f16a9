#include <gtest/gtest.h>

#include "platform/anim/ParticleSystem.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {

// An effect that plays on its own starts again at every activation: a rocket's vapour switched back
// on at its pad, its exhaust switched on at the launch.
TEST(ParticleSystem, AnEffectThatPlaysByItselfStartsAgainAtEveryActivation) {
    Runtime runtime;
    // Set up as a template would be: fields filled in before the object comes alive.
    GameObject* vapour = runtime.createObject("Vapour");
    vapour->setActive(false);
    auto* effect = vapour->addComponent<ParticleSystem>();
    effect->playOnAwake = true;
    effect->loop = true;
    effect->emissionRate = 40.0f;
    vapour->setActive(true);
    GameObject* exhaust = runtime.createObject("Exhaust");
    exhaust->setActive(false);
    auto* flame = exhaust->addComponent<ParticleSystem>();
    flame->playOnAwake = true;
    flame->loop = true;
    flame->emissionRate = 40.0f;
    GameObject* blast = runtime.createObject("Blast");
    auto* manual = blast->addComponent<ParticleSystem>(); // plays only when told

    for (int i = 0; i < 10; ++i) runtime.frame(0.05f);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_GT(effect->particleCount(), 0);
    EXPECT_FALSE(flame->isPlaying()) << "inactive until the launch";
    EXPECT_FALSE(manual->isPlaying());

    vapour->setActive(false);
    exhaust->setActive(true);
    EXPECT_EQ(effect->particleCount(), 0) << "switched off with its object";
    for (int i = 0; i < 10; ++i) runtime.frame(0.05f);
    EXPECT_TRUE(flame->isPlaying());
    EXPECT_GT(flame->particleCount(), 0);

    vapour->setActive(true);
    for (int i = 0; i < 10; ++i) runtime.frame(0.05f);
    EXPECT_TRUE(effect->isPlaying()) << "back on: it plays again";
    EXPECT_GT(effect->particleCount(), 0);
    EXPECT_FALSE(manual->isPlaying());
}

} // namespace
} // namespace tb
