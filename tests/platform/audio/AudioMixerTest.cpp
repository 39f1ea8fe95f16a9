/*
 * Checks how names and decibel levels become linear gains. A level is stored as given, and
 * outputGain() converts it and multiplies it by Master's gain. Tests that set levels build their
 * own mixer, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioMixer.h"

namespace tb {

TEST(AudioMixer, ExposedParametersMapToTheirGroups) {
    AudioMixer mixer;
    // Starts away from 0 so that the 0 dB read back proves getFloat() wrote it.
    float v = 1.0f;
    EXPECT_TRUE(mixer.getFloat("MusicVolume", v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(mixer.setFloat("MusicVolume", -12.0f));
    EXPECT_TRUE(mixer.setFloat("SFXVolume", -6.0f));
    EXPECT_TRUE(mixer.setFloat("DrivingVolume", -19.08f));
    EXPECT_TRUE(mixer.getFloat("SFXVolume", v));
    EXPECT_EQ(v, -6.0f);
    EXPECT_EQ(mixer.groupLevel(AudioGroup::Music), -12.0f);
    EXPECT_EQ(mixer.groupLevel(AudioGroup::Driving), -19.08f);
    // 10^(-6 / 20) = 0.501187, with Master still at 0 dB.
    EXPECT_NEAR(mixer.outputGain(AudioGroup::SFX), 0.501187f, 1e-5f);
    EXPECT_EQ(mixer.outputGain(AudioGroup::Master), 1.0f);
}

TEST(AudioMixer, UnknownNamesAreRefused) {
    AudioMixer mixer;
    float v = 3.0f;
    // Master has a level but no exposed parameter, so setGroupLevel() is used for it below. Names
    // are case-sensitive, and a failed getFloat() leaves the caller's value alone.
    EXPECT_FALSE(mixer.setFloat("MasterVolume", -6.0f));
    EXPECT_FALSE(mixer.setFloat("musicvolume", -6.0f));
    EXPECT_FALSE(mixer.getFloat("Nope", v));
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(mixer.outputGain(AudioGroup::Music), 1.0f);
}

TEST(AudioMixer, NegativeInfinityAndMinus80AreSilence) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(AudioMixer::dbToGain(-inf), 0.0f);
    EXPECT_EQ(AudioMixer::dbToGain(-80.0f), 0.0f);
    EXPECT_EQ(AudioMixer::dbToGain(-200.0f), 0.0f);
    EXPECT_EQ(AudioMixer::dbToGain(std::nanf("")), 0.0f);
    // Just above the floor the formula still applies: 10^(-79.9 / 20) = 1.0116e-4. At -80 the
    // result drops to exactly 0.
    EXPECT_NEAR(AudioMixer::dbToGain(-79.9f), 1.0116e-4f, 1e-7f);
    EXPECT_FLOAT_EQ(AudioMixer::dbToGain(0.0f), 1.0f);
    EXPECT_NEAR(AudioMixer::dbToGain(-6.0206f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(AudioMixer::dbToGain(inf), 10.0f); // capped at +20 dB

    AudioMixer mixer;
    mixer.setFloat("MusicVolume", -inf);
    float v = 0.0f;
    mixer.getFloat("MusicVolume", v);
    // The level reads back unclamped, though its gain is 0.
    EXPECT_EQ(v, -inf);
    EXPECT_EQ(mixer.outputGain(AudioGroup::Music), 0.0f);
}

TEST(AudioMixer, MasterScalesEveryGroup) {
    AudioMixer mixer;
    // -6.0206 dB is a factor of one half, so SFX under Master gives 0.5 * 0.5 = 0.25.
    mixer.setGroupLevel(AudioGroup::Master, -6.0206f);
    mixer.setFloat("SFXVolume", -6.0206f);
    EXPECT_NEAR(mixer.outputGain(AudioGroup::Master), 0.5f, 1e-5f);
    EXPECT_NEAR(mixer.outputGain(AudioGroup::Music), 0.5f, 1e-5f);
    EXPECT_NEAR(mixer.outputGain(AudioGroup::SFX), 0.25f, 1e-5f);
}

TEST(AudioMixer, GroupNames) {
    AudioGroup g = AudioGroup::Master;
    EXPECT_TRUE(AudioMixer::groupByName("Driving", g));
    EXPECT_EQ(g, AudioGroup::Driving);
    EXPECT_TRUE(AudioMixer::groupByName("SFX", g));
    EXPECT_EQ(g, AudioGroup::SFX);
    EXPECT_FALSE(AudioMixer::groupByName("Voice", g));
    EXPECT_STREQ(AudioMixer::groupName(AudioGroup::Music), "Music");
}

TEST(AudioMixer, TheMainMixerIsOneObject) { EXPECT_EQ(&AudioMixer::main(), &AudioMixer::main()); }

} // namespace tb
