#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <vector>
#include <cstdlib>
#include <thread>

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace tb {
namespace {

using namespace audiotest;

TEST(AudioEngine, WithoutADeviceNothingEverCrashes) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    EXPECT_FALSE(engine.hasDevice());
    auto clip = constantClip(0.5f, 4800);
    {
        AudioSource s(engine);
        s.setClip(clip);
        // Far more commands than the ring holds, and nobody mixes.
        for (int i = 0; i < 20000; ++i) {
            s.setVolume(float(i % 7) / 7.0f);
            s.play();
            s.playOneShot(clip);
        }
        EXPECT_TRUE(s.isPlaying());
        AudioSource other(engine);
        other.stop();
        other.playDelayed(-3.0);
        other.playDelayed(std::numeric_limits<double>::infinity());
        other.setPitch(-2.0f);
    }
    engine.renderOffline(nullptr, 48000);
    engine.renderOffline(nullptr, 0);
    engine.update();
    EXPECT_EQ(engine.activeVoices(), 0);
    EXPECT_DOUBLE_EQ(engine.time(), 1.0);
}

TEST(AudioEngine, AdvancingWithoutOutputEndsClips) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    AudioSource s(engine), l(engine);
    s.setClip(constantClip(0.5f, 4800));
    l.setClip(constantClip(0.5f, 4800));
    l.setLoop(true);
    s.play();
    l.play();
    engine.renderOffline(nullptr, 4000);
    EXPECT_TRUE(s.isPlaying());
    engine.renderOffline(nullptr, 801);
    EXPECT_FALSE(s.isPlaying());
    engine.renderOffline(nullptr, 100000);
    EXPECT_TRUE(l.isPlaying());
    auto out = render(engine, 10);
    EXPECT_FLOAT_EQ(left(out, 5), 0.5f);
}

TEST(AudioEngine, AdvanceKeepsStepWithTheGameClock) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 48000)); // one second
    s.playDelayed(0.5);
    for (int frame = 0; frame < 89; ++frame) engine.advance(1.0 / 60.0); // 1.4833 s
    EXPECT_TRUE(s.isPlaying());
    engine.advance(1.0 / 60.0); // 1.5 s: the delay and the clip are over
    EXPECT_FALSE(s.isPlaying());
    EXPECT_NEAR(engine.time(), 1.5, 1.0 / 48000);
    engine.advance(-1.0);
    engine.advance(0.0);
    EXPECT_NEAR(engine.time(), 1.5, 1.0 / 48000);
}

// A source's every voice slot in use, one taken over and all let go: each voice, mixed or only
// moved on, ends on the frame its clip runs out, and the freed slots take new voices again.
TEST(AudioEngine, EveryVoiceOfAFullSourceEndsOnItsFrame) {
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "mixed" : "moved on");
        AudioMixer mixer;
        AudioEngine engine(mixer);
        AudioSource s(engine);
        s.setClip(constantClip(0.01f, 48000));
        s.play();
        std::vector<int> ends{48000}; // output frames at which each voice is over
        for (int k = 1; k < AudioRenderer::kVoicesPerSource; ++k) {
            s.playOneShot(constantClip(0.01f, 1000 * k));
            ends.push_back(1000 * k);
        }
        auto step = [&](int frames) {
            if (mixed) render(engine, frames, 7);
            else engine.renderOffline(nullptr, frames);
        };
        step(10);
        EXPECT_EQ(engine.activeVoices(), AudioRenderer::kVoicesPerSource);
        // No slot is free: the one-shot furthest through its clip (the 1000-frame one) gives way.
        s.playOneShot(constantClip(0.01f, 20000));
        ends.erase(ends.begin() + 1);
        ends.push_back(10 + 20000);
        for (int t = 10; t < 48000;) {
            const int next = t + 250;
            step(next - t);
            t = next;
            int sounding = 0;
            for (int end : ends) sounding += end > t ? 1 : 0;
            ASSERT_EQ(engine.activeVoices(), sounding) << "at frame " << t;
        }
        EXPECT_EQ(engine.activeVoices(), 0);
        EXPECT_FALSE(s.isPlaying());
        // Every slot is free again: a full set sounds once more.
        for (int k = 0; k < AudioRenderer::kVoicesPerSource; ++k) s.playOneShot(constantClip(0.01f, 500));
        step(1);
        EXPECT_EQ(engine.activeVoices(), AudioRenderer::kVoicesPerSource);
        step(499);
        EXPECT_EQ(engine.activeVoices(), 0);
    }
}

// While the window is away the sound holds where it is, and goes on from there on return.
TEST(AudioEngine, APausedEngineHoldsItsVoices) {
    AudioMixer mixer;
    AudioEngine engine(mixer);
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 48000)); // one second
    s.play();
    engine.advance(0.5);
    engine.setPaused(true);
    EXPECT_TRUE(engine.paused());
    for (int frame = 0; frame < 120; ++frame) engine.advance(1.0 / 60.0);
    EXPECT_NEAR(engine.time(), 0.5, 1.0 / 48000);
    EXPECT_TRUE(s.isPlaying());
    engine.setPaused(false);
    engine.advance(0.6);
    EXPECT_FALSE(s.isPlaying());

    // A device opened while paused starts paused: it mixes nothing until resumed.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine.setPaused(true);
    ASSERT_TRUE(engine.openDevice());
    const double heldAt = engine.time();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_DOUBLE_EQ(engine.time(), heldAt);
    engine.setPaused(false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (engine.time() == heldAt && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(engine.time(), heldAt);
    engine.closeDevice();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioEngine, TooManySourcesLogOnceAndStaySilent) {
    AudioMixer mixer;
    AudioEngine engine(mixer, 2);
    LogCapture log;
    AudioSource a(engine), b(engine), c(engine), d(engine);
    EXPECT_EQ(log.count("ERROR: audio: more than 2 audio sources at once; the extra ones stay silent"), 1);
    c.setClip(constantClip(0.5f, 100));
    c.play();
    c.playOneShot(constantClip(0.5f, 100));
    EXPECT_FALSE(c.isPlaying());
    auto out = render(engine, 200);
    EXPECT_EQ(peak(out), 0.0f);
}

TEST(AudioEngine, ASlotReusedByANewSourceStartsClean) {
    AudioMixer mixer;
    AudioEngine engine(mixer, 1);
    auto clip = constantClip(0.5f, 100);
    {
        AudioSource a(engine);
        a.setClip(clip);
        a.setVolume(0.1f);
        a.setOutput("Music");
        a.play();
        render(engine, 200); // ended: its play id is on record
    }
    AudioSource b(engine);
    b.setClip(clip);
    b.play();
    EXPECT_TRUE(b.isPlaying());
    auto out = render(engine, 60);
    EXPECT_FLOAT_EQ(left(out, 50), 0.5f); // volume 1 and Master, not the old owner's settings
}

TEST(AudioEngine, TheMainEngineUsesTheMainMixer) {
    EXPECT_EQ(&AudioEngine::main(), &AudioEngine::main());
    EXPECT_EQ(&AudioEngine::main().mixer(), &AudioMixer::main());
}

// Two ways a device fails: no driver starts, or a driver starts and its device cannot open. Either
// way one error line, the game mixes on without sound, and SDL's audio is shut down only when the
// engine closes (shutting it down at once would hold the first frame while its device watcher wakes).
TEST(AudioEngine, AFailedOpenLogsOneErrorAndCarriesOn) {
    struct Case {
        const char* driver;
        bool driverStarts;
    };
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/tankbattle-audio.raw", 1);
    for (const Case& c : {Case{"no_such_driver", false}, Case{"disk", true}}) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        AudioMixer mixer;
        AudioEngine engine(mixer);
        LogCapture log;
        EXPECT_FALSE(engine.openDevice());
        EXPECT_FALSE(engine.hasDevice());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("ERROR: audio: no audio device, the game runs without sound", 0), 0u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, c.driverStarts);
        AudioSource s(engine);
        s.setClip(constantClip(0.5f, 100));
        s.play();
        auto out = render(engine, 200);
        EXPECT_FLOAT_EQ(left(out, 60), 0.5f);
        engine.closeDevice();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioEngine, TheDummyDeviceMixesOnItsOwnThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    AudioEngine engine(mixer);
    ASSERT_TRUE(engine.openDevice());
    EXPECT_TRUE(engine.hasDevice());
    EXPECT_TRUE(engine.openDevice());
    {
        AudioSource s(engine);
        s.setClip(constantClip(0.5f, 2400)); // 50 ms
        s.play();
        EXPECT_TRUE(s.isPlaying());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (s.isPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(s.isPlaying());
        EXPECT_GT(engine.time(), 0.04);

        // renderOffline with the device open takes the device's lock: safe, and it mixes.
        s.play();
        float out[128];
        engine.renderOffline(out, 64);
        EXPECT_FLOAT_EQ(out[2 * 60], 0.5f);
        engine.update();
    }
    engine.closeDevice();
    EXPECT_FALSE(engine.hasDevice());
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioEngine, SourcesComeAndGoWhileTheDeviceMixes) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    AudioEngine engine(mixer, 64);
    ASSERT_TRUE(engine.openDevice());
    auto clip = constantClip(0.01f, 480);
    auto loop = sineClip(440.0, 4800, 22050, 0.01f);
    std::vector<std::unique_ptr<AudioSource>> sources;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        if (sources.size() < 40) {
            auto s = std::make_unique<AudioSource>(engine);
            s->setClip(i % 3 ? clip : loop);
            s->setLoop(i % 3 == 0);
            s->setOutput(i % 2 ? "SFX" : "Music");
            s->play();
            sources.push_back(std::move(s));
        }
        for (auto& s : sources) {
            s->setVolume(float(i % 10) / 10.0f);
            s->setPitch(0.5f + float(i % 7) / 4.0f);
            if (i % 5 == 0) s->playOneShot(clip, 0.5f);
            (void)s->isPlaying();
        }
        mixer.setFloat("SFXVolume", -float(i % 40));
        if (i % 4 == 0) sources.erase(sources.begin());
        engine.update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sources.clear();
    engine.closeDevice();
    engine.renderOffline(nullptr, 48000);
    EXPECT_EQ(engine.activeVoices(), 0);
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace tb
