#include <gtest/gtest.h>

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleEmitter.h"
#include "platform/core/Runtime.h"

#include <tuple>
#include <vector>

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

// Nobody sees a headless run's frames: an effect then runs its clock (it plays, loops and ends on
// time) without any particles.
TEST(ParticleSystem, HeadlessAnEffectKeepsItsClockWithoutParticles) {
    struct Effect {
        const char* name;
        bool loop;
        int burst;
        float duration;
    };
    const Effect effects[] = {{"one shot", false, 12, 0.5f}, {"burst only", false, 30, 0.2f}, {"looping", true, 0, 0.4f}};
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.name);
        // Per frame: emitting, playing, particles alive.
        auto playFor = [&e](bool drawn) {
            Runtime runtime;
            runtime.setDrawn(drawn);
            auto* effect = runtime.createObject("Blast")->addComponent<ParticleSystem>();
            effect->loop = e.loop;
            effect->burst = e.burst;
            effect->duration = e.duration;
            effect->emissionRate = 40.0f;
            effect->startLifetime = 0.3f;
            effect->play();
            std::vector<std::tuple<bool, bool, int>> frames;
            for (int i = 0; i < 30; ++i) {
                runtime.frame(0.05f);
                frames.emplace_back(effect->emitter()->isEmitting(), effect->isPlaying(), effect->particleCount());
            }
            return frames;
        };
        const auto drawn = playFor(true);
        const auto headless = playFor(false);
        ASSERT_EQ(drawn.size(), headless.size());
        bool drawnHadParticles = false;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const auto [emitting, playing, alive] = drawn[i];
            const auto [headlessEmitting, headlessPlaying, headlessAlive] = headless[i];
            EXPECT_EQ(headlessEmitting, emitting) << "frame " << i << ": emits over the same frames";
            EXPECT_EQ(headlessPlaying, headlessEmitting) << "frame " << i << ": plays while it emits, no longer";
            EXPECT_EQ(headlessAlive, 0) << "frame " << i;
            drawnHadParticles = drawnHadParticles || alive > 0;
        }
        EXPECT_TRUE(drawnHadParticles) << "in a window the same effect has particles";
        EXPECT_EQ(std::get<0>(headless.back()), e.loop) << "a one-shot effect has ended, a loop goes on";
    }
}

// An effect that is over, or a headless loop without particles, waits for nothing but its next
// play: it plays again when told, and a run that starts drawing gives the loop its particles.
TEST(ParticleSystem, AnIdleEffectPlaysAgainWhenToldOrSeen) {
    Runtime runtime;
    runtime.setDrawn(false);
    auto* blast = runtime.createObject("Blast")->addComponent<ParticleSystem>();
    blast->burst = 10;
    blast->duration = 0.2f;
    blast->startLifetime = 0.3f;
    auto* exhaust = runtime.createObject("Exhaust")->addComponent<ParticleSystem>();
    exhaust->loop = true;
    exhaust->emissionRate = 40.0f;
    blast->play();
    exhaust->play();
    for (int i = 0; i < 20; ++i) runtime.frame(0.05f);
    ASSERT_FALSE(blast->isPlaying()) << "over";
    EXPECT_TRUE(exhaust->isPlaying());
    EXPECT_EQ(exhaust->particleCount(), 0);

    runtime.setDrawn(true);
    blast->play();
    runtime.frame(0.05f);
    EXPECT_TRUE(blast->isPlaying());
    EXPECT_GT(blast->particleCount(), 0) << "played again, now seen";
    EXPECT_GT(exhaust->particleCount(), 0) << "the loop emits once the run is drawn";
    for (int i = 0; i < 20; ++i) runtime.frame(0.05f);
    EXPECT_FALSE(blast->isPlaying()) << "over again on time";
    EXPECT_EQ(blast->particleCount(), 0);
}

} // namespace
} // namespace tb
