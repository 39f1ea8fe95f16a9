/*
 * Runs the watch-video request from the lobby down to the coins. VideoAdManager::ShowRewardedAd
 * goes to the clip player registered with Advertising, here the HouseAdPlayer from the services
 * template, which puts a HouseAd object in the scene. How that advert ends decides the result:
 * watched through, it pays into the profile and its file; closed or destroyed early, it counts as
 * skipped. Advertising, the lobby link and VungleInit::inited are global, so the fixture sets them
 * before each test.
 */
#include <gtest/gtest.h>

#include "lobby/HouseAdPlayer.h"
#include "lobby/LobbyLink.h"
#include "lobby/VideoAdManager.h"
#include "lobby/VungleInit.h"
#include "platform/ads/Advertising.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Canvas.h"
#include "profile/ProfileSaveFile.h"
#include "tests/support/SavedFiles.h"
#include "tests/lobby/ServicesFixture.h"

namespace tb {
namespace {

// The shipped services template and advertising settings: the watch-video request plays the house
// advert from the HouseAd template.
class HouseAdTest : public testing::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Cleared before the services template is created, since the clip player the tests look up
        // below must be the one that this template brings.
        Advertising::installForTests(nullptr, nullptr);
        VungleInit::inited = false;
        // Collects the hints that the lobby would show. The lambda holds this fixture's address,
        // so TearDown has to take it out before the fixture is destroyed.
        setLobbyLinkForTests([] {}, [this](const std::string& msg) { hints.push_back(msg); });
        std::string error;
        Asset<Prefab> services = Asset<Prefab>::load("Prefabs/Services", error);
        ASSERT_TRUE(services) << error;
        runtime.instantiate(*services);
        profile = PlayeDataManager::s_Instance();
        ASSERT_TRUE(profile);
        player = dynamic_cast<HouseAdPlayer*>(Advertising::clipPlayer());
        ASSERT_TRUE(player);
        video = runtime.createObject("Lobby")->addComponent<VideoAdManager>();
        frame();
    }
    void TearDown() override {
        setLobbyLinkForTests(nullptr, nullptr);
        VungleInit::inited = false;
        ServicesFixture::TearDown();
    }
    // Returns null while no advert is up or the path does not exist, so a test asserts one label
    // before reading through the others.
    Text* label(const std::string& path) {
        GameObject* o = runtime.find("HouseAd/Canvas/" + path);
        return o ? o->getComponent<Text>() : nullptr;
    }
    // Steps at 60 frames a second. Adding 0.5 rounds the count to the nearest whole frame, as the
    // cast alone would drop a frame when a product falls just under a whole number: 5.1 s gives
    // 306 frames.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) frame();
    }
    int coinsOnDisk() const { return savedProfile(profile->saveFilePath()).coin; }

    PlayeDataManager* profile = nullptr;
    HouseAdPlayer* player = nullptr;
    VideoAdManager* video = nullptr;
    std::vector<std::string> hints;
};

// Follows one advert of 15 s to its end. The reward must come at the end and not before, and what
// the advert changed meanwhile, the lobby's canvas and the music level, must be put back.
TEST_F(HouseAdTest, AWatchedAdvertShowsALockedTankCountsDownDucksTheMusicAndPays) {
    const int before = profile->getPlayerInfo()->coin;
    GameObject* lobbyScreen = runtime.createObject("LobbyCanvas");
    lobbyScreen->addComponent<RectTransform>();
    auto* lobbyCanvas = lobbyScreen->addComponent<Canvas>();
    frame();
    LogCapture log;
    video->ShowRewardedAd();
    ASSERT_TRUE(player->playing());
    EXPECT_FALSE(lobbyCanvas->enabled()) << "the lobby's screen does not show through the advert";
    ASSERT_TRUE(label("TopBar/Title"));
    EXPECT_EQ(label("TopBar/Title")->text, "New tank in the garage");
    EXPECT_EQ(label("Info/Name")->text, "Ranger");
    EXPECT_EQ(label("Info/PriceBtn/Text")->text, "800");
    EXPECT_EQ(label("TopBar/Countdown/Text")->text, "Reward in 15 s");
    EXPECT_EQ(label("TopBar/CloseBtn/Text")->text, "Close");
    EXPECT_EQ(label("BottomBar/Reward")->text, "Watch to the end: +500 coins");
    EXPECT_TRUE(runtime.find("HouseAd/Stage/Turntable/Spawn")->transform().childCount() == 1) << "the tank's model";
    EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), -18.0f);
    // 15 s less 10 leaves 5 on the label, and no coins have been paid yet.
    run(10.0);
    EXPECT_EQ(label("TopBar/Countdown/Text")->text, "Reward in 5 s");
    EXPECT_EQ(profile->getPlayerInfo()->coin, before);
    // Passes the 15 s mark by 0.1 s, so small rounding errors in the summed frame times cannot
    // leave the advert running.
    run(5.1);
    EXPECT_FALSE(player->playing());
    frame();
    EXPECT_FALSE(runtime.find("HouseAd"));
    EXPECT_TRUE(lobbyCanvas->enabled());
    EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), 0.0f);
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "The ad was successfully shown.")));
    EXPECT_EQ(profile->getPlayerInfo()->coin, before + 500);
    // The reward is on disk as well as in memory, so it would survive a restart.
    EXPECT_EQ(coinsOnDisk(), before + 500);
    // The next advert shows the next locked tank.
    ASSERT_TRUE(player->nextCreative());
    EXPECT_EQ(player->nextCreative()->name, "Bulwark");
}

TEST_F(HouseAdTest, ClosingEarlyIsASkipAndAPausedAppHoldsTheCountdown) {
    const int before = profile->getPlayerInfo()->coin;
    video->ShowRewardedAd();
    ASSERT_TRUE(player->playing());
    run(2.0);
    Application::setPaused(true);
    run(30.0);
    Application::setPaused(false);
    // Two of the 15 s have run, so 13 remain; the 30 s of frames during the pause count for
    // nothing. The tolerance of 0.05 s is three frames.
    EXPECT_NEAR(player->playing()->remaining(), 13.0, 0.05);
    LogCapture log;
    player->playing()->clickCallToAction(); // the house advert's click alone pays nothing
    player->playing()->clickClose();
    frame();
    EXPECT_FALSE(runtime.find("HouseAd"));
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "The ad was skipped before reaching the end.")));
    EXPECT_EQ(profile->getPlayerInfo()->coin, before);
    EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), 0.0f);
}

TEST_F(HouseAdTest, WithEverythingUnlockedThereIsNothingToAdvertiseAndTheHintShows) {
    // Every tank bought and every mission but the last unlocked: the last mission is advertised.
    PlayerInfo& info = *profile->getPlayerInfo();
    // The list is changed in the live profile that the player consults, so nextCreative sees each
    // change at once, without a reload.
    info.unlockedTankList = std::vector<int32_t>{};
    for (int i = 0; i < player->tankList->Count(); ++i) info.unlockedTankList->push_back(i);
    const int missions = player->mapList->Count();
    info.unlockedMapList = std::vector<int32_t>{};
    for (int i = 0; i + 1 < missions; ++i) info.unlockedMapList->push_back(i);
    ASSERT_TRUE(player->nextCreative());
    EXPECT_EQ(player->nextCreative()->kind, HouseAdCreative::Kind::Mission);
    // The title uses the mission's own id from the catalog, not its index in the list.
    EXPECT_EQ(player->nextCreative()->cardTitle,
              "Mission " + std::to_string((*player->mapList)[missions - 1].missionId()));
    info.unlockedMapList->push_back(missions - 1);
    // With nothing left to advertise, the request ends in one hint and a log line, and no advert
    // object is made.
    EXPECT_FALSE(player->nextCreative());
    LogCapture log;
    video->ShowRewardedAd();
    EXPECT_FALSE(runtime.find("HouseAd"));
    EXPECT_EQ(hints.size(), 1u);
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "video not ready!")));
}

TEST_F(HouseAdTest, AnAdvertCutOffByItsSceneGoingAwayDoesNotPay) {
    const int before = profile->getPlayerInfo()->coin;
    video->ShowRewardedAd();
    ASSERT_TRUE(player->playing());
    LogCapture log;
    // Destroys the advert from outside, as a scene change might, without its close button. The
    // request must still end with a result, and that is a skip without coins.
    runtime.destroy(runtime.find("HouseAd"));
    frame();
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "The ad was skipped before reaching the end.")));
    EXPECT_EQ(profile->getPlayerInfo()->coin, before);
    EXPECT_TRUE(player->canPlay()) << "ready for the next request";
}

// Prefabs/Shell loads but holds no advert, so the failure comes when the player tries to show it.
// It is logged as an error, nothing counts as playing, and the music is not left lowered.
TEST_F(HouseAdTest, ATemplateThatCannotShowItsContentFails) {
    std::string error;
    player->adTemplate = Asset<Prefab>::load("Prefabs/Shell", error); // no advert in it
    ASSERT_TRUE(player->adTemplate) << error;
    LogCapture log;
    video->ShowRewardedAd();
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Error, "The ad failed to be shown.")));
    EXPECT_FALSE(player->playing());
    EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), 0.0f);
}

} // namespace
} // namespace tb
