#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioServicesModule.h"
#include "audio/MusicManager.h"
#include "audio/UIAudioManager.h"
#include "audio/UIButtonAudio.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Selectable.h"

namespace tb {
namespace {

Asset<AudioClip> tone(const std::string& name, float seconds = 2.0f) {
    std::vector<float> samples(static_cast<size_t>(seconds * 8000), 0.25f);
    return Asset<AudioClip>(std::make_shared<AudioClip>(name, 8000, 1, samples), "Audio/" + name);
}

class AudioServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioServiceComponents();
        ComponentRegistry::add<AudioSourceComponent>("AudioSource");
    }
    Runtime runtime;
};

TEST_F(AudioServicesTest, MenuMusicStartsWithoutFadeAndASceneChangeFadesInFromSilence) {
    GameObject* o = runtime.createObject("Music");
    auto* source = o->addComponent<AudioSourceComponent>();
    source->volume = 0.8f;
    auto* music = o->addComponent<MusicManager>();
    music->m_MenuMusic = tone("menu");
    runtime.frame(1.0f / 60);
    EXPECT_EQ(source->clip, music->m_MenuMusic);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(music->fadeLevel(), 1.0f);
    EXPECT_FLOAT_EQ(source->volume, 0.8f);

    // Back in the lobby with the menu music current: it plays on untouched.
    music->OnSceneChanged({"Mission1", "Scenes/Mission1"}, {"Lobby", "Scenes/Lobby"});
    EXPECT_FLOAT_EQ(music->fadeLevel(), 1.0f);

    // A mission scene without a selected mission plays no track, and fades in.
    music->OnSceneChanged({"Lobby", "Scenes/Lobby"}, {"Mission1", "Scenes/Mission1"});
    EXPECT_FALSE(source->clip);
    EXPECT_FLOAT_EQ(music->fadeLevel(), -0.5f);
    // Returning to the lobby switches back with the fade.
    music->OnSceneChanged({"Mission1", "Scenes/Mission1"}, {"Lobby", "Scenes/Lobby"});
    EXPECT_EQ(source->clip, music->m_MenuMusic);

    std::vector<float> levels;
    for (int i = 0; i < 200 && music->fadeLevel() < 1.0f; ++i) {
        runtime.frame(1.0f / 60);
        levels.push_back(music->fadeLevel());
        EXPECT_FLOAT_EQ(source->volume, music->fadeLevel() * 0.8f);
    }
    ASSERT_GE(levels.size(), 2u);
    EXPECT_LT(levels.front(), 0.0f); // silent at first (a negative volume)
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_GT(levels[i], levels[i - 1]);
    EXPECT_FLOAT_EQ(levels.back(), 1.0f);
    EXPECT_LT(levels[levels.size() - 2], 0.99f); // it snaps from below 0.99 to 1
    // About 2.5 s from the switch to the end of the fade at 60 frames a second.
    EXPECT_NEAR(levels.size() / 60.0, 2.5, 0.2);
}

// Quick play creates the service and loads a mission before the first frame: that mission's
// track is the run's first, without a fade; the menu music does not take over at the first frame.
TEST_F(AudioServicesTest, ASceneLoadedBeforeTheFirstFrameChoosesTheFirstTrack) {
    struct Case {
        const char* scene;
        bool menuMusic; // otherwise the mission's track (none selected here: no track)
    };
    for (const Case& c : {Case{"Mission1", false}, Case{"Lobby", true}}) {
        SCOPED_TRACE(c.scene);
        GameObject* o = runtime.createObject("Music");
        auto* source = o->addComponent<AudioSourceComponent>();
        auto* music = o->addComponent<MusicManager>();
        music->m_MenuMusic = tone("menu");
        source->clip = tone("left over");
        runtime.activeSceneChanged.raise({"Untitled", ""}, {c.scene, std::string("Scenes/") + c.scene});
        runtime.frame(1.0f / 60);
        runtime.frame(1.0f / 60);
        EXPECT_EQ(source->clip == music->m_MenuMusic, c.menuMusic);
        if (!c.menuMusic) {
            EXPECT_FALSE(source->clip);
        }
        EXPECT_FLOAT_EQ(music->fadeLevel(), 1.0f) << "the first track does not fade in";
        runtime.destroy(o);
        runtime.frame(1.0f / 60);
    }
}

TEST_F(AudioServicesTest, ReplacingCuesCutTheOwnClipAndOverlaidCuesLeaveIt) {
    GameObject* o = runtime.createObject("UIAudio");
    auto* source = o->addComponent<AudioSourceComponent>();
    auto* cues = o->addComponent<UIAudioManager>();
    cues->m_DefaultButtonSound = tone("click", 0.1f);
    cues->m_VictoryEffect = tone("victory");
    cues->m_CoinEffect = tone("coin");
    const Asset<AudioClip> own = tone("own");

    cues->PlayVictorySound();
    EXPECT_EQ(source->clip, cues->m_VictoryEffect);
    EXPECT_TRUE(source->isPlaying());
    cues->PlayCoinSound(); // over the jingle
    EXPECT_EQ(source->clip, cues->m_VictoryEffect);
    EXPECT_TRUE(source->isPlaying());
    cues->PlayButtonEffect();
    EXPECT_EQ(source->clip, cues->m_DefaultButtonSound);
    cues->PlayButtonEffect(own);
    EXPECT_EQ(source->clip, own);
}

TEST_F(AudioServicesTest, ToggleOffIsSilentAndLogged) {
    GameObject* cueObject = runtime.createObject("UIAudio");
    auto* source = cueObject->addComponent<AudioSourceComponent>();
    auto* cues = cueObject->addComponent<UIAudioManager>();
    cues->m_DefaultButtonSound = tone("click", 0.1f);
    GameObject* toggleObject = runtime.createObject("Toggle");
    auto* toggle = toggleObject->addComponent<Toggle>();
    toggleObject->addComponent<UIButtonAudio>();
    runtime.frame(1.0f / 60);

    LogCapture log;
    toggle->setIsOn(false);
    EXPECT_EQ(log.lines(), std::vector<std::string>{Log::format(LogLevel::Info, "onToggle:False")});
    EXPECT_FALSE(source->isPlaying());
    toggle->setIsOn(true);
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "onToggle:True")));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, cues->m_DefaultButtonSound);
}

} // namespace
} // namespace tb
