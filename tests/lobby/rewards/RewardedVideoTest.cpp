/*
 * Follows the lobby's rewarded video from the button press to the credited coins, and the coin
 * dialog from its set-up to its destruction. A press goes through the video component to one of
 * two fake services; the test then plays the viewer by calling finish on that fake, and checks the
 * balance in memory, on disk and on the coin label. The advertising services, the lobby link, the
 * settings override and the initialised flag are shared by the whole process, so the fixture
 * replaces them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "lobby/BuyGoldCoinBtnManager.h"
#include "lobby/LobbyLink.h"
#include "lobby/VideoAdManager.h"
#include "lobby/VungleInit.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/Advertising.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/ui/EventTrigger.h"
#include "profile/ProfileSaveFile.h"
#include "tests/support/SavedFiles.h"
#include "tests/ads/FakeAdServices.h"
#include "tests/lobby/ServicesFixture.h"

namespace tb {
namespace {

using testing::FakeAdNetwork;
using testing::FakeAdService;
using testing::FakeClipPlayer;

// A lobby with a profile of 120 coins, the rewarded video's two components and both advertising
// services replaced by doubles.
class RewardedVideoTest : public testing::ServicesFixture {
protected:
    // The doubles and the cleared flag go in before the lobby exists, so that init at the end
    // reaches this test's own network and not one left by an earlier test. The flag is static and
    // outlives the lobby.
    void SetUp() override {
        ServicesFixture::SetUp();
        Advertising::installForTests(&ads, &network);
        VungleInit::inited = false;
        // Records the balance at the moment the label is refreshed, not just that it was
        // refreshed: a refresh made before the credit would record "120" instead of "620".
        setLobbyLinkForTests([this] { labelShows.push_back(std::to_string(coins())); },
                             [this](const std::string& msg) { hints.push_back(msg); });
        profile = createProfileService();
        // Every paying case below starts here, so one reward of 500 gives 620 and a second one by
        // mistake would give 1120. Saving at once makes the file agree with the live profile
        // before the test begins.
        profile->getPlayerInfo()->coin = 120;
        profile->SavePlayerInfo();
        lobby = runtime.createObject("Lobby");
        video = lobby->addComponent<VideoAdManager>();
        vungle = lobby->addComponent<VungleInit>();
        // Lets the new components run their own set-up before init is called on one of them.
        frame();
        vungle->init(); // the lobby hub's step before its first frame
    }
    // The doubles are members of this fixture, so the process-wide pointers to them have to be
    // dropped before the fixture is destroyed. The clip player is reset for the one test that
    // installs its own.
    void TearDown() override {
        Advertising::installForTests(nullptr, nullptr);
        AdSettings::setProjectForTests(std::nullopt);
        setLobbyLinkForTests(nullptr, nullptr);
        Advertising::setClipPlayer(nullptr);
        VungleInit::inited = false;
        ServicesFixture::TearDown();
    }
    int coins() const { return profile->getPlayerInfo()->coin; }
    // Reads the save file and not the live profile, so a reward that was credited but not saved
    // shows as a difference from coins().
    int coinsOnDisk() const { return savedProfile(profile->saveFilePath()).coin; }

    FakeAdService ads;
    FakeAdNetwork network;
    PlayeDataManager* profile = nullptr;
    GameObject* lobby = nullptr;
    VideoAdManager* video = nullptr;
    VungleInit* vungle = nullptr;
    std::vector<std::string> labelShows, hints;
};

// Runs all four combinations of the two services. With both ready the runtime's service wins, and
// the hint appears only in the row where neither has a video.
TEST_F(RewardedVideoTest, TheRuntimeServiceGoesFirstTheNetworkSecondAndOtherwiseTheHint) {
    struct Case {
        bool runtimeReady, networkAvailable;
        bool runtimeShown, networkPlayed, hint;
    };
    const Case cases[] = {
        {true, true, true, false, false},
        {true, false, true, false, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "runtime ready " << c.runtimeReady << ", network " << c.networkAvailable);
        ads.ready = c.runtimeReady;
        network.available = c.networkAvailable;
        // The rows share one fixture, so what the previous row recorded must go, or the counts of
        // one and zero below would add up across rows.
        ads.shown.clear(), ads.readyAsked.clear(), network.played.clear(), network.availabilityAsked.clear();
        hints.clear();
        LogCapture log;
        video->ShowRewardedAd();
        // Compares the whole list, so it also proves that one press asks the runtime's service
        // exactly once and for the right placement.
        EXPECT_EQ(ads.readyAsked, std::vector<std::string>{"rewardedVideo"});
        EXPECT_EQ(ads.shown.size(), c.runtimeShown ? 1u : 0u);
        if (c.runtimeShown) {
            EXPECT_EQ(ads.shown[0], "rewardedVideo");
        }
        // The network is not even asked while the runtime's service has a video.
        EXPECT_EQ(network.availabilityAsked.empty(), c.runtimeReady);
        EXPECT_EQ(network.played.size(), c.networkPlayed ? 1u : 0u);
        if (c.networkPlayed) {
            EXPECT_EQ(network.played[0], vungle->getPlaceId());
        }
        EXPECT_EQ(hints.size(), c.hint ? 1u : 0u);
        if (c.hint) {
            EXPECT_EQ(hints[0], "No video is available right now.\nPlease try again later.");
        }
        EXPECT_EQ(log.contains(Log::format(LogLevel::Info, "video not ready!")), c.hint);
        // The advert started in this row is never finished. Dropping its callback keeps it out of
        // the next row, and the unchanged 120 shows that starting an advert pays nothing by
        // itself.
        ads.pending = nullptr;
        EXPECT_EQ(coins(), 120);
    }
}

// Only a finished video pays: 120 + 500 = 620. Skipped and failed ones leave the balance, the file
// and the label alone and differ only in their log line and its level.
TEST_F(RewardedVideoTest, TheRuntimeServicesResultDecidesTheRewardAndItsLogLine) {
    struct Case {
        ShowResult result;
        LogLevel level;
        const char* line;
        int coins;
    };
    const Case cases[] = {
        {ShowResult::Finished, LogLevel::Info, "The ad was successfully shown.", 620},
        {ShowResult::Skipped, LogLevel::Info, "The ad was skipped before reaching the end.", 120},
        {ShowResult::Failed, LogLevel::Error, "The ad failed to be shown.", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(showResultName(c.result));
        // The finished row leaves 620 behind, so each row starts again from a saved 120.
        profile->getPlayerInfo()->coin = 120;
        profile->SavePlayerInfo();
        labelShows.clear();
        ads.ready = true;
        video->ShowRewardedAd();
        // Opened after the press, so the count of one line below covers the result alone.
        LogCapture log;
        ads.finish(c.result);
        EXPECT_TRUE(log.contains(Log::format(c.level, c.line)));
        EXPECT_EQ(log.lines().size(), 1u) << "no hint, nothing else for a failed or skipped video";
        EXPECT_TRUE(hints.empty());
        EXPECT_EQ(coins(), c.coins);
        EXPECT_EQ(coinsOnDisk(), c.coins);
        // The label is refreshed once for a paid reward and not at all otherwise.
        EXPECT_EQ(labelShows, c.coins == 620 ? std::vector<std::string>{"620"} : std::vector<std::string>{});
    }
}

// Either flag is enough for the reward, and both together still pay it once: the last row ends at
// 620, not 1120. Only a view that was neither completed nor clicked pays nothing.
TEST_F(RewardedVideoTest, TheNetworksReportPaysForACompletedViewOrAClickOnce) {
    struct Case {
        bool callToAction, completed;
        int coins;
    };
    const Case cases[] = {{false, true, 620}, {false, false, 120}, {true, false, 620}, {true, true, 620}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "clicked " << c.callToAction << ", completed " << c.completed);
        profile->getPlayerInfo()->coin = 120;
        profile->SavePlayerInfo();
        labelShows.clear();
        // Only the network is switched on. The runtime's service is asked first, so this test
        // relies on the fake not being ready unless told to be.
        network.available = true;
        video->ShowRewardedAd();
        LogCapture log;
        network.finish(c.callToAction, c.completed);
        EXPECT_TRUE(log.lines().empty()) << "the network's report logs nothing";
        EXPECT_EQ(coins(), c.coins);
        EXPECT_EQ(coinsOnDisk(), c.coins);
        EXPECT_EQ(labelShows.size(), c.coins == 620 ? 1u : 0u);
    }
}

// The network is set up once per run, however many lobbies come and go. The fixture's init
// accounts for the single init and load; the new lobby's two calls must add none.
TEST_F(RewardedVideoTest, ASecondLobbyVisitDoesNotInitialiseTheNetworkAgain) {
    EXPECT_EQ(network.inits, std::vector<std::string>{vungle->getAppId()});
    EXPECT_EQ(network.loads, std::vector<std::string>{vungle->getPlaceId()});
    runtime.destroy(lobby);
    frame();
    // The instance goes away with its lobby, which is what lets the next lobby's component take
    // its place.
    EXPECT_FALSE(VungleInit::instance);
    GameObject* again = runtime.createObject("Lobby");
    VungleInit* second = again->addComponent<VungleInit>();
    frame();
    EXPECT_EQ(VungleInit::instance.get(), second);
    second->init();
    second->init();
    EXPECT_EQ(network.inits.size(), 1u);
    EXPECT_EQ(network.loads.size(), 1u);
    // One subscription for the run: a report pays once.
    network.finish(false, true);
    // A second subscription would have paid twice and ended at 1120.
    EXPECT_EQ(coins(), 620);
}

// The component's ids must match the settings both per platform and through the getters, which
// pick the ids of the platform the test runs on.
TEST_F(RewardedVideoTest, TheIdsComeFromTheSettingsFileAndAppPauseReachesTheNetwork) {
    const AdSettings& settings = AdSettings::project();
    EXPECT_EQ(vungle->androidAppID, settings.network.android.appId);
    EXPECT_EQ(vungle->iosPlaceId, settings.network.ios.placementId);
    EXPECT_EQ(vungle->getAppId(), settings.platformIds().appId);
    EXPECT_EQ(vungle->getPlaceId(), settings.platformIds().placementId);
    Application::setPaused(true);
    Application::setPaused(false);
    EXPECT_EQ(network.pauses, 1);
    EXPECT_EQ(network.resumes, 1);
    runtime.destroy(lobby);
    frame();
    Application::setPaused(true); // no lobby: nothing forwards, nothing breaks
    Application::setPaused(false);
    // Still the one pause from before: the forwarding ended with the lobby.
    EXPECT_EQ(network.pauses, 1);
}

TEST_F(RewardedVideoTest, ARewardThatCannotBeSavedStaysCreditedAndIsLogged) {
    // A folder in the save file's place: the new copy cannot be renamed over it, even by root.
    finishSaves(); // the set-up's save is in place before the file is replaced
    std::filesystem::remove(profile->saveFilePath());
    // Creating the child makes the save path itself a folder that is not empty.
    std::filesystem::create_directories(profile->saveFilePath() + "/occupied");
    ads.ready = true;
    video->ShowRewardedAd();
    LogCapture log;
    EXPECT_NO_THROW(ads.finish(ShowResult::Finished));
    // Waits for the save to end, so that its failure is in the log before the lines are searched.
    finishSaves();
    bool logged = false;
    for (const std::string& line : log.lines()) logged |= line.find("cannot save the profile") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(coins(), 620);
}

// The start is 47 below the largest 32-bit int, so adding 500 would pass it by 453. The sum has to
// stop at 2147483647 in memory and on disk instead of overflowing, which for a signed int is
// undefined behaviour.
TEST_F(RewardedVideoTest, ABalanceNearTheTopStaysAtTheLargestValue) {
    profile->getPlayerInfo()->coin = 2147483600;
    network.available = true;
    video->ShowRewardedAd();
    network.finish(false, true);
    EXPECT_EQ(coins(), 2147483647);
    EXPECT_EQ(coinsOnDisk(), 2147483647);
}

// Broken advertising settings leave both shipped services off: the button shows the hint.
TEST_F(RewardedVideoTest, WithTheServicesSwitchedOffTheButtonShowsTheHint) {
    // Without doubles the calls go to the shipped services, which follow the settings put in place
    // on the next line.
    Advertising::installForTests(nullptr, nullptr);
    AdSettings::setProjectForTests(AdSettings::disabled());
    FakeClipPlayer clips;
    Advertising::setClipPlayer(&clips);
    // The fixture's init already set the flag for the fake network, so it is cleared to let init
    // run for the shipped one.
    VungleInit::inited = false;
    vungle->init();
    video->ShowRewardedAd();
    EXPECT_EQ(hints.size(), 1u);
    EXPECT_TRUE(clips.requests.empty());
    // The same with the shipped settings plays the house advert.
    Advertising::installForTests(nullptr, nullptr);
    AdSettings::setProjectForTests(std::nullopt);
    video->ShowRewardedAd();
    ASSERT_EQ(clips.requests.size(), 1u);
    EXPECT_EQ(clips.requests[0].placementId, "rewardedVideo");
    // A clip played to its end pays through the same path as the fakes: 120 + 500 = 620.
    clips.end(true);
    EXPECT_EQ(coins(), 620);
}

// The dialog needs neither a profile nor advertising, so it gets the plain services fixture
// without the doubles above.
class CoinDialogTest : public testing::ServicesFixture {};

// Walks through one dialog's life. Its set-up runs in the first frame, where it registers the
// instance, fills the captions, sizes the gold background and hides the dialog; the clicks then
// open and close it.
TEST_F(CoinDialogTest, SetUpHidesTheDialogShowOpensItAndCloseHidesIt) {
    GameObject* dialog = runtime.createObject("CoinDialog");
    dialog->addComponent<RectTransform>();
    auto* panel = dialog->addComponent<Image>();
    auto* manager = dialog->addComponent<BuyGoldCoinBtnManager>();
    manager->buyDialog = panel;
    auto* title = ui<Text>("Title");
    auto* closeCaption = ui<Text>("CloseCaption");
    auto* gold = ui<Image>("Gold");
    auto* close = ui<Button>("Close");
    auto* coinLabel = ui<Button>("CoinLabel");
    close->transform().setParent(&dialog->transform());
    manager->dialogTitleText = title;
    manager->dialogCloseBtnText = closeCaption;
    manager->goldBg = gold;
    manager->closeDialogBtn = close;
    manager->openDialogBtns = {coinLabel};
    EXPECT_EQ(BuyGoldCoinBtnManager::instance, nullptr);
    frame();
    EXPECT_EQ(BuyGoldCoinBtnManager::instance, manager);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(title->text, "Get coins");
    EXPECT_EQ(closeCaption->text, "Close");
    EXPECT_EQ(gold->getComponent<RectTransform>()->sizeDelta, glm::vec2(200.0f, 64.0f));
    PointerEventData click;
    // The click is handed straight to the button's trigger, so no pointer position or hit test
    // plays a part.
    coinLabel->getComponent<EventTrigger>()->onPointerClick(click);
    EXPECT_TRUE(dialog->activeSelf());
    close->getComponent<EventTrigger>()->onPointerClick(click);
    EXPECT_FALSE(dialog->activeSelf());
    manager->showBuyDialog();
    EXPECT_TRUE(dialog->activeSelf());
    runtime.destroy(dialog);
    // The check for a cleared instance comes after a frame, which lets the destruction run its
    // course.
    frame();
    EXPECT_EQ(BuyGoldCoinBtnManager::instance, nullptr);
}

} // namespace
} // namespace tb
