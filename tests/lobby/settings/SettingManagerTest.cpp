/*
 * Checks the settings panel's manager against the stored preferences, the audio mixer and the
 * graphics quality. A test builds the controls, lets one frame run the manager's set-up, then
 * moves a control and looks at what was stored, what was applied and what the caption says. The
 * profile service is created before the panel, because the set-up takes the stored values through
 * it; one test leaves it out to show that the controls then change nothing but their captions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lobby/SettingManager.h"
#include "platform/core/Log.h"
#include "tests/lobby/ServicesFixture.h"

namespace tb {
namespace {

// The controls of one settings content, authored the way the shipped panels are, and its manager.
class SettingManagerTest : public testing::ServicesFixture {
protected:
    // The controls start at 0.25, off and 1, which differ from the fresh-install values of full
    // volume, on and 4, so a control the set-up failed to fill is noticed. A second call builds a
    // new panel and points the fixture's members at its controls.
    SettingManager* createSettings() {
        music = slider("Music", 1.0f, false, 0.25f);
        effect = slider("Effects", 1.0f, false, 0.25f);
        quality = slider("Quality", 4.0f, true, 1.0f);
        toggle = ui<Toggle>("AutoAim");
        toggle->setIsOnWithoutNotify(false);
        GameObject* o = runtime.createObject("SettingContent");
        auto* m = o->addComponent<SettingManager>();
        m->musicSlider = music;
        m->effectSlider = effect;
        m->qualitySlider = quality;
        m->breakToggle = toggle;
        Text** labels[] = {&musicText, &effectText, &breakText,   &qualityText, &titleText,
                           &closeText, &musicValue, &effectValue, &qualityValue};
        // Creates the labels through pointers to the fixture's members. This has to come before
        // the assignments below, which copy those members into the manager.
        for (Text** label : labels) *label = ui<Text>("Label");
        m->musicText = musicText, m->effectText = effectText, m->breakText = breakText;
        m->qualityText = qualityText, m->titleText = titleText, m->closeText = closeText;
        m->musicValueText = musicValue, m->effectValueText = effectValue, m->qualityValueText = qualityValue;
        frame(); // set-up runs before the first frame
        return m;
    }
    // Stores preferences as an earlier run left them.
    static void storeEarlier(const char* key, int value) {
        // Both tests that use this call it before createProfileService, so the value is already on
        // disk when the service is created.
        PreferenceStore store = storedPreferences();
        store.setInt(key, value);
        store.save();
    }
    static float mixer(const char* name) {
        // A start value no volume can have, so a lookup that fails to fill it cannot pass for a
        // real level.
        float dB = 12345.0f;
        EXPECT_TRUE(AudioMixer::main().getFloat(name, dB)) << name;
        return dB;
    }

    Slider *music = nullptr, *effect = nullptr, *quality = nullptr;
    Toggle* toggle = nullptr;
    Text *musicText = nullptr, *effectText = nullptr, *breakText = nullptr, *qualityText = nullptr,
         *titleText = nullptr, *closeText = nullptr, *musicValue = nullptr, *effectValue = nullptr,
         *qualityValue = nullptr;
};

// With nothing stored, the defaults come from the service. The slider's 4 stands for level 5,
// "Highest".
TEST_F(SettingManagerTest, AFreshInstallShowsFullVolumesAutoAimOnTopQualityAndStoresNothing) {
    createProfileService();
    createSettings();
    EXPECT_FLOAT_EQ(music->value(), 1.0f);
    EXPECT_FLOAT_EQ(effect->value(), 1.0f);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_FLOAT_EQ(quality->value(), 4.0f);
    EXPECT_EQ(musicText->text, "Music");
    EXPECT_EQ(effectText->text, "Sound effects");
    EXPECT_EQ(breakText->text, "Auto-aim");
    EXPECT_EQ(qualityText->text, "Graphics quality");
    EXPECT_EQ(titleText->text, "Settings");
    EXPECT_EQ(closeText->text, "Close");
    EXPECT_EQ(musicValue->text, "100%");
    EXPECT_EQ(effectValue->text, "100%");
    EXPECT_EQ(qualityValue->text, "Highest");
    // Opening (and closing) the settings without touching a control stores nothing.
    frame();
    // Showing values must not count as changing them: if the set-up triggered the controls' change
    // handlers, the preference file would exist by now.
    EXPECT_FALSE(std::filesystem::exists(PreferenceStore::defaultFile()));
}

// The slider counts from 0 and the stored level from 1, so level 3 shows as 2 and slider value 4
// stores level 5.
TEST_F(SettingManagerTest, StoredQualityThreeShowsTwoAndEachStepStoresAndAppliesItsLevel) {
    storeEarlier("QualityLevel", 3);
    createProfileService();
    createSettings();
    EXPECT_FLOAT_EQ(quality->value(), 2.0f);
    EXPECT_EQ(qualityValue->text, "Medium");
    struct Step {
        float value;
        int level;
        const char* name;
    };
    // Starting from 2, no step repeats the value before it, so each one is a real change of the
    // slider.
    for (const Step s : {Step{0, 1, "Lowest"}, Step{1, 2, "Low"}, Step{4, 5, "Highest"}, Step{3, 4, "High"}}) {
        quality->setValue(s.value);
        EXPECT_EQ(storedPreferences().getInt("QualityLevel", -1), s.level) << s.value;
        // The renderer reads the level at the start of the next frame.
        EXPECT_EQ(QualitySettings::current().level, s.level);
        EXPECT_EQ(qualityValue->text, s.name);
    }
}

TEST_F(SettingManagerTest, ASliderValueGoesToTheNextLevelUp) {
    struct Case {
        float value;
        int level;
    };
    for (const Case c : {Case{0.0f, 1}, Case{0.3f, 2}, Case{1.0f, 2}, Case{1.0001f, 3}, Case{3.5f, 5}, Case{4.0f, 5},
                         Case{-1.0f, 0}, Case{4.2f, 6}})
        EXPECT_EQ(SettingManager::qualityLevelOf(c.value), c.level) << c.value;

    // A slider authored wider than 0..4: levels outside 1..5 are ignored and the slider keeps showing.
    createProfileService();
    createSettings();
    quality->maxValue = 6.0f;
    quality->setValue(0.3f); // whole numbers round it
    // With whole numbers on, 0.3 became 0, which is level 1. Off, the slider keeps 0.3 and the
    // level becomes 2.
    quality->wholeNumbers = false;
    quality->setValue(0.3f);
    EXPECT_EQ(storedPreferences().getInt("QualityLevel", -1), 2);
    // This would be level 6 + 1 = 7, so the stored and the applied level both stay at 2.
    quality->setValue(5.5f);
    EXPECT_FLOAT_EQ(quality->value(), 5.5f);
    EXPECT_EQ(storedPreferences().getInt("QualityLevel", -1), 2);
    EXPECT_EQ(QualitySettings::current().level, 2);
}

// The battle's callback hears only real changes. Showing the stored "off" tells it nothing, and
// each switch afterwards tells it once with the new state.
TEST_F(SettingManagerTest, AutoAimOffShowsOffAndSwitchingItOnStoresOneAndTellsTheBattle) {
    storeEarlier("AutoAim", 0);
    PlayeDataManager* service = createProfileService();
    std::vector<bool> told;
    service->setBreakShowChangedCb([&](bool show) { told.push_back(show); });
    createSettings();
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(told.empty());
    toggle->setIsOn(true);
    EXPECT_EQ(storedPreferences().getInt("AutoAim", -1), 1);
    EXPECT_TRUE(service->isAutoAim());
    EXPECT_EQ(told, std::vector<bool>{true});
    toggle->setIsOn(false);
    EXPECT_EQ(storedPreferences().getInt("AutoAim", -1), 0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// A slider level v becomes 40 * log10(v) decibels, so 0.5 gives -12.04. The driving sound follows
// the effects slider at a lower level: -31.13 is what the same formula gives for a third of it,
// 0.5 / 3.
TEST_F(SettingManagerTest, VolumeSlidersStoreTheLevelAndMoveTheMixerAtOnce) {
    createProfileService();
    frame();
    createSettings();
    effect->setValue(0.5f);
    EXPECT_FLOAT_EQ(storedPreferences().getFloat("SFXVolume", -1.0f), 0.5f);
    EXPECT_NEAR(mixer("SFXVolume"), -12.04f, 0.01f);
    EXPECT_NEAR(mixer("DrivingVolume"), -31.13f, 0.01f);
    EXPECT_EQ(effectValue->text, "50%");
    music->setValue(0.0f);
    EXPECT_FLOAT_EQ(storedPreferences().getFloat("MusicVolume", -1.0f), 0.0f);
    // The logarithm of zero is minus infinity, and the gain made from it must be exactly 0, so
    // that the music is silent and not merely faint.
    EXPECT_EQ(mixer("MusicVolume"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(AudioMixer::main().outputGain(AudioGroup::Music), 0.0f);
    EXPECT_EQ(musicValue->text, "0%");
    music->setValue(0.333f);
    EXPECT_EQ(musicValue->text, "33%");
    EXPECT_NEAR(mixer("MusicVolume"), 40.0f * std::log10(0.333f), 0.01f);
    // The next panel opened shows what was stored.
    music->setValueWithoutNotify(1.0f);
    // Members now point at a new panel whose sliders start at 0.25, so 0.333 and 0.5 below come
    // from the stored preferences.
    createSettings();
    EXPECT_NEAR(music->value(), 0.333f, 1e-6);
    EXPECT_FLOAT_EQ(effect->value(), 0.5f);
}

// Without the service there is nothing to read from or store to. The captions still follow the
// sliders, from 25% to 75%, while no file appears and the quality stays at its default.
TEST_F(SettingManagerTest, WithoutTheServiceTheControlsKeepTheirValuesAndChangeNothingButCaptionsShow) {
    createSettings();
    EXPECT_FLOAT_EQ(music->value(), 0.25f);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FLOAT_EQ(quality->value(), 1.0f);
    EXPECT_EQ(titleText->text, "Settings");
    EXPECT_EQ(musicValue->text, "25%");
    EXPECT_EQ(qualityValue->text, "Low");
    music->setValue(0.75f);
    toggle->setIsOn(true);
    quality->setValue(0.0f);
    EXPECT_FALSE(std::filesystem::exists(PreferenceStore::defaultFile()));
    EXPECT_EQ(QualitySettings::current().level, QualitySettings::kDefaultLevel);
    EXPECT_EQ(musicValue->text, "75%");
}

TEST_F(SettingManagerTest, APreferenceThatCannotBeSavedIsLoggedAndStillApplied) {
    createProfileService();
    createSettings();
    // The preference file cannot be replaced (a folder stands in its place, which even root cannot
    // rename a file over).
    finishSaves();
    std::filesystem::create_directories(PreferenceStore::defaultFile() / "occupied");
    LogCapture log;
    EXPECT_NO_THROW(effect->setValue(0.5f));
    // The failure is logged once the save has been tried, so the test waits for that before
    // searching the lines.
    finishSaves();
    bool logged = false;
    for (const std::string& line : log.lines()) logged |= line.find("cannot save the preferences") != std::string::npos;
    EXPECT_TRUE(logged);
    // Applied all the same: the player hears the change.
    EXPECT_NEAR(mixer("SFXVolume"), -12.04f, 0.01f);
    EXPECT_NO_THROW(frame());
}

} // namespace
} // namespace tb
