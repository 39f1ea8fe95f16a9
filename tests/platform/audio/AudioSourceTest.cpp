/*
 * Checks what a source sounds like, sample by sample, through an engine that has no device. A test
 * sets a source up, calls play(), playDelayed() or playOneShot(), and then pulls frames with
 * render(), which is what moves time on. Successive render() calls continue one stream, so a
 * change made between two of them takes effect at frame 0 of the second buffer. Expected values
 * follow from two ramps: a new play rises over 48 frames, and changes of level and stops glide
 * over kRamp frames. Checks of a steady level therefore look beyond those ramps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "tests/platform/audio/AudioTestUtil.h"

namespace tb {
namespace {

using namespace audiotest;

// 0.005 s * 48000 frames a second = 240.
constexpr int kRamp = 240; // the engine's 5 ms glide

// The mixer is declared before the engine because the engine is built on it. Members are destroyed
// in reverse order, so the mixer also outlives the engine.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioMixer mixer;
    AudioEngine engine{mixer};
};

TEST_F(AudioSourceTest, PlaysItsClipAtUnityGain) {
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 1000));
    s.play();
    auto out = render(engine, 1200);
    // Frame 48 is the first one after the rise. From frame 1000 on the output must be exactly
    // zero, as a clip that runs out leaves no tail.
    EXPECT_FLOAT_EQ(left(out, 48), 0.5f);
    EXPECT_FLOAT_EQ(right(out, 998), 0.5f);
    EXPECT_EQ(peak(out, 1000), 0.0f);
}

TEST_F(AudioSourceTest, EveryPlayRisesOverItsFirstMillisecond) {
    AudioSource s(engine);
    s.setClip(constantClip(0.48f, 1000));
    s.play();
    s.playOneShot(constantClip(0.24f, 1000));
    auto out = render(engine, 100);
    // The rise is linear and its first frame already sounds: frame 0 has 1/48 of the level, 0.015,
    // and frame 47 all of it. The clip and the one-shot rise together to 0.48 + 0.24 = 0.72.
    for (int i = 0; i < 48; ++i) EXPECT_NEAR(left(out, i), 0.72f * float(i + 1) / 48.0f, 1e-6f) << i;
    EXPECT_FLOAT_EQ(left(out, 48), 0.72f);
    EXPECT_FLOAT_EQ(left(out, 99), 0.72f);
}

TEST_F(AudioSourceTest, AGroupAtMinus6dBHalvesTheAmplitude) {
    AudioSource s(engine);
    s.setClip(sineClip(1000.0, 4800, 48000, 0.8f));
    ASSERT_TRUE(s.setOutput("SFX"));
    s.setLoop(true);
    ASSERT_TRUE(mixer.setFloat("SFXVolume", -6.0206f));
    s.play();
    auto out = render(engine, 4800);
    EXPECT_NEAR(peak(out), 0.4f, 0.002f);
    // The group level was set before play(), so it holds from the start and there is no glide to
    // wait for. The step of 37 shares no factor with the sine's 48-frame period, so the checks
    // reach each of its phases.
    for (int i = 48; i < 4800; i += 37) EXPECT_NEAR(left(out, i), 0.4f * std::sin(2 * M_PI * 1000.0 * i / 48000), 1e-4);
}

TEST_F(AudioSourceTest, AGroupChangeWhilePlayingGlidesToTheNewLevel) {
    AudioSource s(engine);
    s.setClip(constantClip(0.8f, 48000));
    s.setOutput(AudioGroup::Music);
    s.play();
    // Long enough to get past the rise, so the steps measured below come from the glide alone.
    render(engine, 512);
    mixer.setFloat("MusicVolume", -6.0206f);
    auto out = render(engine, 2000);
    EXPECT_LT(left(out, 0), 0.8f);
    // The first frame has already moved one step of 0.4 / 240, to about 0.798. A jump straight to
    // 0.4 would fail here.
    EXPECT_GT(left(out, 0), 0.79f);
    EXPECT_NEAR(left(out, 1000), 0.4f, 1e-4f);
    for (int i = 1; i < 2000; ++i) EXPECT_LE(std::abs(left(out, i) - left(out, i - 1)), 0.4f / kRamp + 1e-5f);
}

TEST_F(AudioSourceTest, MinusInfinityAndMinus80dBAreSilent) {
    AudioSource music(engine), sfx(engine), driving(engine);
    music.setOutput("Music");
    sfx.setOutput("SFX");
    driving.setOutput("Driving");
    for (AudioSource* s : {&music, &sfx, &driving}) {
        s->setClip(constantClip(0.3f, 48000));
        s->play();
    }
    // Set after play() but before anything is mixed. The first block must start at the new levels;
    // a glide down from full volume would break the exact zero below.
    mixer.setFloat("MusicVolume", -std::numeric_limits<float>::infinity());
    mixer.setFloat("SFXVolume", -80.0f);
    mixer.setFloat("DrivingVolume", -80.0f);
    auto out = render(engine, 4800);
    EXPECT_EQ(peak(out), 0.0f);
    EXPECT_TRUE(music.isPlaying()); // silent, but time runs
}

TEST_F(AudioSourceTest, MasterScalesEverything) {
    AudioSource music(engine), sfx(engine), master(engine);
    music.setOutput("Music");
    sfx.setOutput("SFX");
    master.setOutput("Master");
    music.setClip(constantClip(0.1f, 4800));
    sfx.setClip(constantClip(0.2f, 4800));
    master.setClip(constantClip(0.3f, 4800));
    mixer.setGroupLevel(AudioGroup::Master, -6.0206f);
    mixer.setFloat("SFXVolume", -6.0206f);
    music.play();
    sfx.play();
    master.play();
    auto out = render(engine, 100);
    // Master's half applies to all three, and SFX is halved once more: 0.05 + 0.05 + 0.15 = 0.25.
    EXPECT_NEAR(left(out, 50), 0.5f * 0.1f + 0.25f * 0.2f + 0.5f * 0.3f, 1e-5f);
    mixer.setGroupLevel(AudioGroup::Master, -80.0f);
    out = render(engine, 1000);
    // The first kRamp frames are left out because Master glides down from its old level.
    EXPECT_EQ(peak(out, kRamp), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlayTheOwnClipAndStopCutsBoth) {
    AudioSource s(engine);
    auto own = constantClip(0.25f, 48000);
    s.setClip(own);
    s.play();
    s.playOneShot(constantClip(0.125f, 1000));
    s.playOneShot(constantClip(0.5f, 500), 0.5f);
    auto out = render(engine, 2000);
    // The second one-shot is scaled by its own 0.5, so it adds 0.25. It is over at frame 500 and
    // the other at frame 1000, which gives the next two sums.
    EXPECT_FLOAT_EQ(left(out, 100), 0.25f + 0.125f + 0.25f);
    EXPECT_FLOAT_EQ(left(out, 700), 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(left(out, 1500), 0.25f);
    EXPECT_EQ(s.clip(), own); // the one-shot did not change the clip
    EXPECT_TRUE(s.isPlaying());

    s.playOneShot(constantClip(0.125f, 48000));
    out = render(engine, 100);
    EXPECT_FLOAT_EQ(left(out, 50), 0.375f);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    out = render(engine, 1000);
    EXPECT_LT(left(out, 0), 0.375f); // fading out, not a click
    // One fade step down from 0.375 is 0.375 * 239 / 240, about 0.373.
    EXPECT_GT(left(out, 0), 0.36f);
    EXPECT_EQ(peak(out, kRamp), 0.0f);
    // The stopped voices must also be given back once their fade is over, not just fall silent.
    EXPECT_EQ(engine.activeVoices(), 0);
}

TEST_F(AudioSourceTest, ANewOwnClipLeavesOneShotsPlaying) {
    // A replacing cue during an overlaid one: the new clip cuts the old own clip, not the overlay.
    // (Levels below the master limiter's knee, also while the old clip fades out.)
    AudioSource s(engine);
    s.setClip(constantClip(0.2f, 48000));
    s.play();
    s.playOneShot(constantClip(0.125f, 48000));
    // Lets both voices sound before the clip changes, so the old own clip has a level to fade
    // from.
    render(engine, 100);
    s.setClip(constantClip(0.4f, 48000));
    s.play();
    auto out = render(engine, 1000);
    EXPECT_FLOAT_EQ(left(out, 500), 0.4f + 0.125f);
    // Taking the clip away stops the own voice just as another clip does, and again leaves the
    // overlay at 0.125.
    s.setClip(nullptr);
    EXPECT_FALSE(s.isPlaying());
    out = render(engine, 1000);
    EXPECT_FLOAT_EQ(left(out, 500), 0.125f);
    s.play(); // without a clip: stops everything
    out = render(engine, 1000);
    EXPECT_EQ(peak(out, 300), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsFollowTheSourceVolumeAndNeverTouchIsPlaying) {
    AudioSource s(engine);
    s.setVolume(0.5f);
    s.playOneShot(constantClip(0.4f, 100), 0.5f);
    // isPlaying() speaks for the source's own clip alone, so a sounding one-shot doesn't turn it
    // true.
    EXPECT_FALSE(s.isPlaying());
    auto out = render(engine, 200);
    // Clip level, one-shot scale and source volume multiply: 0.4 * 0.5 * 0.5 = 0.1.
    EXPECT_FLOAT_EQ(left(out, 60), 0.1f);
    EXPECT_EQ(peak(out, 100), 0.0f);
    s.playOneShot(nullptr);
    // A negative scale silences the one-shot; it doesn't play it inverted.
    s.playOneShot(constantClip(0.4f, 100), -1.0f);
    out = render(engine, 200);
    EXPECT_EQ(peak(out), 0.0f);
}

// The first frame that sounds, or -1.
int onset(const std::vector<float>& out) {
    // Looks at the left sample of each interleaved pair. The rise starts above zero, so the true
    // first frame of a constant clip is found, not one later.
    for (size_t i = 0; i < out.size() / 2; ++i)
        if (out[2 * i] != 0.0f) return int(i);
    return -1;
}

TEST_F(AudioSourceTest, DelayedPlayStartsOnTheSample) {
    AudioSource s(engine);
    s.setClip(constantClip(0.75f, 100));
    s.playDelayed(0.25);
    EXPECT_TRUE(s.isPlaying());
    // 0.25 s is 12000 frames, which is 25 blocks of 480. The 100-frame clip is then over at frame
    // 12100.
    auto out = render(engine, 13000, 480);
    EXPECT_EQ(onset(out), 12000);
    EXPECT_FLOAT_EQ(left(out, 12000), 0.75f / 48.0f);
    EXPECT_FLOAT_EQ(left(out, 12050), 0.75f);
    EXPECT_EQ(peak(out, 12100), 0.0f);
    EXPECT_FALSE(s.isPlaying());

    // A delay that ends inside a block, with blocks of another size.
    s.playDelayed(1022.0 / 48000.0);
    // The delay counts from the call, not from the engine's start, so the onset is relative to
    // this buffer. Three blocks of 333 end at frame 999, which puts frame 1022 at offset 23 of the
    // fourth block.
    out = render(engine, 2000, 333);
    EXPECT_EQ(onset(out), 1022);

    // And one that ends on a block boundary.
    s.playDelayed(1024.0 / 48000.0);
    out = render(engine, 2000, 512);
    EXPECT_EQ(onset(out), 1024);
}

TEST_F(AudioSourceTest, NegativeVolumeIsSilent) {
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 48000));
    s.setVolume(-0.45f);
    s.play();
    auto out = render(engine, 4800);
    EXPECT_EQ(peak(out), 0.0f);
    // The negative value is kept as set; it counts as zero when mixing.
    EXPECT_EQ(s.volume(), -0.45f);
    s.setVolume(0.5f); // fades up from silence
    out = render(engine, 1000);
    // The glide has to begin at 0. Had it begun at -0.45, the first frames would be negative.
    EXPECT_GE(left(out, 0), 0.0f);
    EXPECT_LT(left(out, 0), 0.01f);
    EXPECT_FLOAT_EQ(left(out, 500), 0.25f);
}

TEST_F(AudioSourceTest, PitchTwoPlaysInHalfTheTime) {
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 4800));
    s.setPitch(2.0f);
    s.play();
    auto out = render(engine, 3000);
    // Two clip frames are used per output frame, so 4800 last for 2400 and frame 2399 is the last
    // to sound.
    EXPECT_FLOAT_EQ(left(out, 2399), 0.5f);
    EXPECT_EQ(peak(out, 2400), 0.0f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PitchTwoDoublesTheFrequency) {
    AudioSource s(engine);
    s.setClip(sineClip(500.0, 48000));
    s.setPitch(2.0f);
    s.play();
    auto out = render(engine, 9600);
    // Pitch 2 lands on whole clip frames, so no interpolation error comes in and the tolerance can
    // stay tight.
    for (int i = 48; i < 9600; i += 41) EXPECT_NEAR(left(out, i), 0.5f * std::sin(2 * M_PI * 1000.0 * i / 48000), 1e-4);
}

TEST_F(AudioSourceTest, ClipsOfOtherRatesAreResampled) {
    AudioSource s(engine);
    s.setClip(sineClip(441.0, 22050, 22050)); // one second at 22.05 kHz
    s.play();
    auto out = render(engine, 50000);
    int crossings = 0;
    // Counts changes of sign: 441 periods in one second cross zero twice each, 882 times.
    for (int i = 1; i < 48000; ++i) crossings += (left(out, i - 1) < 0.0f) != (left(out, i) < 0.0f);
    EXPECT_NEAR(crossings, 882, 2);
    EXPECT_GT(peak(out, 0, 48000), 0.49f);
    // Each output frame moves 22050 / 48000 = 0.459375 clip frames, so the clip lasts 48000
    // frames. One more is allowed before silence is required.
    EXPECT_EQ(peak(out, 48001), 0.0f); // ends after one second of output
    for (int i = 48; i < 48000; i += 97) EXPECT_NEAR(left(out, i), 0.5f * std::sin(2 * M_PI * 441.0 * i / 48000), 0.01);
}

TEST_F(AudioSourceTest, StereoClipsKeepTheirChannels) {
    std::vector<float> st;
    for (int i = 0; i < 100; ++i) {
        // The two sides differ in size and sign, so swapped or blended channels would show.
        st.push_back(0.3f);
        st.push_back(-0.2f);
    }
    AudioSource s(engine);
    s.setClip(AudioClip::fromFloat("stereo", 48000, 2, st));
    s.play();
    auto out = render(engine, 200);
    EXPECT_FLOAT_EQ(left(out, 50), 0.3f);
    EXPECT_FLOAT_EQ(right(out, 50), -0.2f);
    EXPECT_EQ(peak(out, 100), 0.0f);
}

TEST_F(AudioSourceTest, LoopWrapsSeamlessly) {
    AudioSource s(engine);
    s.setClip(sineClip(1000.0, 480)); // ten whole periods
    s.setLoop(true);
    s.play();
    // The 512-frame blocks don't line up with the 480-frame clip, so the seam falls at changing
    // places inside a block.
    auto out = render(engine, 48000, 512);
    for (int i = 48; i < 48000; ++i)
        ASSERT_NEAR(left(out, i), 0.5f * std::sin(2 * M_PI * 1000.0 * i / 48000), 1e-5) << "frame " << i;
    EXPECT_TRUE(s.isPlaying());

    // At another rate the seam interpolates into the clip's start: no step larger than the
    // sine's own steepest one.
    AudioSource r(engine);
    r.setClip(sineClip(441.0, 500, 22050)); // ten periods at 22.05 kHz
    r.setLoop(true);
    s.stop();
    // Plays out the fade of s, which would otherwise be mixed into the buffer measured for r.
    render(engine, 1000);
    r.play();
    out = render(engine, 48000);
    // The steepest step of a sine is its amplitude times 2 * pi * frequency / rate, here about
    // 0.0289, with 5% of slack.
    const float maxStep = 0.5f * float(2 * M_PI * 441.0 / 48000) * 1.05f;
    for (int i = 1; i < 48000; ++i) ASSERT_LE(std::abs(left(out, i) - left(out, i - 1)), maxStep) << "frame " << i;
    EXPECT_TRUE(r.isPlaying());
}

TEST_F(AudioSourceTest, TurningLoopOffLetsTheClipEndAtItsEnd) {
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 1000));
    s.setLoop(true);
    s.play();
    // 2500 frames are two full passes and half of a third. With looping off, that third pass still
    // plays its remaining 500 frames.
    render(engine, 2500);
    EXPECT_TRUE(s.isPlaying());
    s.setLoop(false);
    auto out = render(engine, 1000);
    EXPECT_FLOAT_EQ(left(out, 499), 0.5f);
    EXPECT_EQ(peak(out, 500), 0.0f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, IsPlayingLife) {
    AudioSource s(engine);
    EXPECT_FALSE(s.isPlaying());
    s.play(); // no clip
    EXPECT_FALSE(s.isPlaying());
    s.setClip(constantClip(0.5f, 1000));
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying()); // at once, before any mixing
    // One frame short of the end; the single frame rendered next ends the clip.
    render(engine, 999);
    EXPECT_TRUE(s.isPlaying());
    render(engine, 1);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    render(engine, 500);
    s.play(); // restart
    // Without the restart the clip would have ended at 1000 of these 1100 frames. The restarted
    // one is at 600 and needs exactly 400 more.
    render(engine, 600);
    EXPECT_TRUE(s.isPlaying());
    render(engine, 400);
    EXPECT_FALSE(s.isPlaying());
    s.playDelayed(1.0);
    EXPECT_TRUE(s.isPlaying());
    // Uses up the whole delay, so the clip is due but hasn't sounded yet. Waiting counts as
    // playing.
    render(engine, 48000);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.setClip(constantClip(0.1f, 10)); // a new clip stops the old one
    EXPECT_FALSE(s.isPlaying());
    auto out = render(engine, 1000);
    EXPECT_EQ(peak(out, kRamp), 0.0f);
}

TEST_F(AudioSourceTest, RestartingFadesTheOldPlayInsteadOfClicking) {
    AudioSource s(engine);
    s.setClip(sineClip(100.0, 48000, 48000, 0.5f));
    s.play();
    // 100 Hz has a period of 480 frames, so after 120 the sine stands at 0.5, where a hard cut
    // would click loudest.
    render(engine, 120); // a quarter period in: at the peak
    s.play();
    auto out = render(engine, 1000);
    // The new play begins near zero, so this level comes from the old one after one fade step,
    // about 0.498.
    EXPECT_GT(left(out, 0), 0.45f); // the old play fades from its peak
    EXPECT_NEAR(left(out, 500), 0.5f * std::sin(2 * M_PI * 100.0 * 500 / 48000), 1e-5);
}

TEST_F(AudioSourceTest, VolumeAndPitchChangesGlide) {
    AudioSource s(engine);
    s.setClip(constantClip(0.5f, 96000));
    s.play();
    render(engine, 100);
    s.setVolume(0.0f);
    auto out = render(engine, 1000);
    for (int i = 1; i < 1000; ++i) ASSERT_LE(std::abs(left(out, i) - left(out, i - 1)), 0.5f / kRamp + 1e-6f);
    EXPECT_EQ(peak(out, kRamp), 0.0f);
    // Volume 0 doesn't stop the clip. It runs on silently below, so the samples measured there
    // belong to t alone.
    EXPECT_TRUE(s.isPlaying());

    AudioSource t(engine);
    t.setClip(sineClip(1000.0, 96000));
    t.play();
    render(engine, 100);
    t.setPitch(1.5f);
    out = render(engine, 2000);
    // The frequency glides from 1 kHz to 1.5 kHz: no sample step beyond the 1.5 kHz sine's own.
    const float maxStep = 0.5f * float(2 * M_PI * 1500.0 / 48000) * 1.02f;
    for (int i = 1; i < 2000; ++i) ASSERT_LE(std::abs(left(out, i) - left(out, i - 1)), maxStep);
}

TEST_F(AudioSourceTest, DestroyingASourceFadesItOut) {
    {
        AudioSource s(engine);
        s.setClip(constantClip(0.5f, 48000));
        s.setLoop(true);
        s.play();
        // The source is destroyed at the closing brace while its voice still sounds. The engine
        // has to finish the fade without it, even though the clip was looping.
        render(engine, 100);
    }
    auto out = render(engine, 1000);
    EXPECT_GT(left(out, 0), 0.49f);
    EXPECT_EQ(peak(out, kRamp), 0.0f);
    EXPECT_EQ(engine.activeVoices(), 0);
}

TEST_F(AudioSourceTest, ACopyTakesTheSettingsNotThePlaying) {
    AudioSource s(engine);
    auto clip = constantClip(0.5f, 480);
    s.setClip(clip);
    s.setVolume(0.5f);
    s.setPitch(2.0f);
    s.setLoop(true);
    s.setOutput("Driving");
    s.play();
    AudioSource c(s);
    EXPECT_EQ(c.clip(), clip);
    EXPECT_EQ(c.volume(), 0.5f);
    EXPECT_EQ(c.pitch(), 2.0f);
    EXPECT_TRUE(c.loop());
    EXPECT_EQ(c.output(), AudioGroup::Driving);
    // The copy is silent although s is playing at the moment of copying.
    EXPECT_FALSE(c.isPlaying());
    // Stops the original so that the last check measures the copy by itself.
    s.stop();
    c.play();
    mixer.setFloat("DrivingVolume", -6.0206f);
    auto out = render(engine, 1000);
    // Clip, volume and the Driving group each contribute a half: 0.125. At pitch 2 the 480-frame
    // clip lasts 240 frames, so there is still sound at frame 500 only if the loop setting was
    // copied as well.
    EXPECT_NEAR(left(out, 500), 0.125f, 1e-5f);
}

TEST_F(AudioSourceTest, UnknownOutputGroupIsRefused) {
    AudioSource s(engine);
    s.setOutput("SFX");
    EXPECT_FALSE(s.setOutput("Voices"));
    // A refused name leaves the earlier choice in place and doesn't fall back to Master.
    EXPECT_EQ(s.output(), AudioGroup::SFX);
}

TEST_F(AudioSourceTest, ManyOneShotsOnOneSourceNeverFail) {
    AudioSource s(engine);
    auto clip = constantClip(0.01f, 48000);
    for (int i = 0; i < 100; ++i) s.playOneShot(clip);
    auto out = render(engine, 512);
    // 16 * 0.01 = 0.16: starting one more when all slots are taken replaces an older one-shot.
    // Frame 300 lies past the 240-frame fade.
    EXPECT_NEAR(left(out, 300), 0.16f, 1e-5f); // the newest sixteen
    s.stop();
    // 512 frames outlast the fade, so all the slots must be free again.
    render(engine, 512);
    EXPECT_EQ(engine.activeVoices(), 0);
}

} // namespace
} // namespace tb
