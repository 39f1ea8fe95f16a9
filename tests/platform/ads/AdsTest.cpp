/*
 * Checks the advertising layer without a lobby: reading the settings, the countdown, the house
 * advert service and the offline network. Both services are given the settings and the address of
 * a clip player pointer; they ask that player for a clip and turn its end into a result or a
 * report. The tests use a fake player and end the clip themselves through clips.end. The music
 * duck sits in the process-wide mixer, so the fixture sets it back after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/ads/AdCountdown.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/HouseAdService.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "tests/ads/FakeAdServices.h"

namespace tb {
namespace {

using nlohmann::json;
using testing::FakeClipPlayer;

// Reads the real project file, so an edit there that switches a service off or changes the reward
// fails here.
TEST(AdSettingsTest, TheShippedFileReadsWithBothServicesOnAndNoOfflineNetworkAdvert) {
    AdSettings s;
    std::string error;
    ASSERT_TRUE(AdSettings::load(assetFile("ProjectSettings/Ads", ".json").string(), s, error)) << error;
    EXPECT_TRUE(s.houseAds.enabled);
    EXPECT_EQ(s.houseAds.placement, "rewardedVideo");
    EXPECT_DOUBLE_EQ(s.houseAds.clipSeconds, 15.0);
    // The reward is optional in the settings, so its presence is asserted before it is read.
    ASSERT_TRUE(s.rewardCoins);
    EXPECT_EQ(*s.rewardCoins, 500);
    EXPECT_TRUE(s.network.enabled);
    EXPECT_EQ(s.network.android.appId.size(), 24u);
    EXPECT_FALSE(s.platformIds().appId.empty());
    // An empty inventory means the offline network has no advert to offer with the shipped
    // settings.
    EXPECT_TRUE(s.network.inventory.empty());
}

// Each document is valid JSON with one wrong value, and the error must give the full path to it,
// down to the array index as in network.inventory[0].clipSeconds.
TEST(AdSettingsTest, AMalformedDocumentNamesTheField) {
    struct Case {
        const char* document;
        const char* field;
    };
    // The colon ends the path, so "field houseAds:" cannot be satisfied by a message about "field
    // houseAds.enabled:".
    const Case cases[] = {
        {R"([1, 2])", "not a JSON object"},
        {R"({"rewardCoins": "many"})", "field rewardCoins:"},
        {R"({"rewardCoins": -5})", "field rewardCoins:"},
        {R"({"musicDuckDb": 6})", "field musicDuckDb:"},
        {R"({"houseAds": true})", "field houseAds:"},
        {R"({"houseAds": {"enabled": 1}})", "field houseAds.enabled:"},
        {R"({"houseAds": {"placement": ""}})", "field houseAds.placement:"},
        {R"({"houseAds": {"clipSeconds": 0}})", "field houseAds.clipSeconds:"},
        {R"({"houseAds": {"clipSeconds": 1e9}})", "field houseAds.clipSeconds:"},
        {R"({"network": {"android": {"appId": "12345"}}})", "field network.android.appId:"},
        {R"({"network": {"ios": {"appId": "zz0000000000000000000000"}}})", "field network.ios.appId:"},
        {R"({"network": {"ios": {"placementId": "rewarded-1234567"}}})", "field network.ios.placementId:"},
        {R"({"network": {"windows": {"placementId": "REWARD-123"}}})", "field network.windows.placementId:"},
        {R"({"network": {"windows": {"appId": 7}}})", "field network.windows.appId:"},
        {R"({"network": {"inventory": {}}})", "field network.inventory:"},
        {R"({"network": {"inventory": [{"placementId": ""}]}})", "field network.inventory[0].placementId:"},
        {R"({"network": {"inventory": [{"placementId": "AD-1234567", "clipSeconds": "x"}]}})",
         "field network.inventory[0].clipSeconds:"},
    };
    for (const Case& c : cases) {
        AdSettings s;
        // A marker that none of the documents contains. If it changed, the reader would have
        // written into the settings before it had checked the whole document.
        s.rewardCoins = 7;
        std::string error;
        EXPECT_FALSE(AdSettings::fromJson(json::parse(c.document), s, error)) << c.document;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.document << " -> " << error;
        EXPECT_EQ(s.rewardCoins, 7) << "a rejected document leaves the settings as they were";
    }
}

TEST(AdSettingsTest, AFileThatCannotBeReadNamesItself) {
    // The process id keeps test runs that go on at the same time apart. Each write below has its
    // own block, so the stream is closed and the text is on disk before load opens the file.
    const auto path = std::filesystem::temp_directory_path() / ("ads_" + std::to_string(getpid()) + ".json");
    { std::ofstream(path) << R"({"houseAds": {"clipSeconds": -1}})"; }
    AdSettings s;
    std::string error;
    // Valid JSON with a bad value: the message needs both the file and the field, since the field
    // alone does not say which file to mend.
    EXPECT_FALSE(AdSettings::load(path.string(), s, error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("houseAds.clipSeconds"), std::string::npos) << error;
    { std::ofstream(path) << "{ broken"; }
    EXPECT_FALSE(AdSettings::load(path.string(), s, error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    std::filesystem::remove(path);
    EXPECT_FALSE(AdSettings::load(path.string(), s, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// The display rounds up, so 14.5 seconds left still shows 15 and exactly 14.0 shows 14. Zero
// therefore appears only when the time is really over.
TEST(AdCountdownTest, ShowsWholeSecondsRoundedUpAndHoldsWhilePaused) {
    AdCountdown c(15.0);
    EXPECT_EQ(c.shownSeconds(), 15);
    EXPECT_FALSE(c.advance(0.5));
    EXPECT_EQ(c.shownSeconds(), 15);
    EXPECT_FALSE(c.advance(0.5));
    EXPECT_EQ(c.shownSeconds(), 14);
    c.setPaused(true);
    // Even a step longer than the whole advert neither finishes it nor shortens it while paused.
    EXPECT_FALSE(c.advance(100.0));
    EXPECT_EQ(c.shownSeconds(), 14);
    c.setPaused(false);
    EXPECT_FALSE(c.advance(-3.0)); // a clock that goes back does not add time
    EXPECT_FALSE(c.advance(std::nan("")));
    EXPECT_EQ(c.shownSeconds(), 14);
    int frames = 0;
    while (!c.advance(1.0 / 60)) ++frames;
    // At 60 steps a second, 14 seconds take 840 steps, and the last one ends the loop uncounted,
    // which gives 839. The tolerance of 2 covers the rounding of 1/60 added up many times.
    EXPECT_NEAR(frames, 14 * 60, 2);
    EXPECT_EQ(c.shownSeconds(), 0);
    // A length that is not a number counts as already over, so such an advert cannot keep the
    // viewer waiting for ever.
    EXPECT_TRUE(AdCountdown(std::nan("")).finished());
}

// Holds the settings, the fake player and the pointer that the services are given the address of.
// Tests assign a new FakeClipPlayer to clips to reset it; the object stays in place, so player
// remains valid.
class HouseAdServiceTest : public ::testing::Test {
protected:
    void TearDown() override { AudioMixer::main().setGroupDuck(AudioGroup::Music, 0.0f); }
    AdSettings settings;
    FakeClipPlayer clips;
    AdClipPlayer* player = &clips;
};

// The first row meets every condition, and each of the others breaks just one: switched off,
// another placement, no player, no content.
TEST_F(HouseAdServiceTest, ReadyOnlyForItsPlacementWhenOnAndThePlayerHasContent) {
    struct Case {
        bool enabled;
        const char* placement;
        bool hasPlayer;
        bool content;
        bool ready;
    };
    const Case cases[] = {
        {true, "rewardedVideo", true, true, true},   {false, "rewardedVideo", true, true, false},
        {true, "video", true, true, false},          {true, "rewardedVideo", false, true, false},
        {true, "rewardedVideo", true, false, false},
    };
    for (const Case& c : cases) {
        settings.houseAds.enabled = c.enabled;
        clips.hasContent = c.content;
        // A missing player is a null pointer in the slot, not a missing slot: the service always
        // gets a valid address.
        AdClipPlayer* slot = c.hasPlayer ? &clips : nullptr;
        HouseAdService service(settings, &slot);
        EXPECT_EQ(service.isReady(c.placement), c.ready) << c.enabled << c.placement << c.hasPlayer << c.content;
    }
}

// Each show ends in exactly one result: finished or skipped after the clip, failed when the clip
// cannot start. The duck lasts only as long as the clip, whichever way it ends.
TEST_F(HouseAdServiceTest, TheClipsEndDecidesTheResultAndTheMusicIsDuckedWhileItPlays) {
    struct Case {
        bool content;
        bool completed;
        ShowResult result;
    };
    const Case cases[] = {
        {true, true, ShowResult::Finished}, {true, false, ShowResult::Skipped}, {false, false, ShowResult::Failed}};
    settings.houseAds.clipSeconds = 12.0;
    settings.musicDuckDb = -20.0f;
    for (const Case& c : cases) {
        clips = FakeClipPlayer{};
        HouseAdService service(settings, &player);
        std::vector<ShowResult> results;
        // Content vanishing between the check and the show still ends in one result.
        clips.hasContent = true;
        ASSERT_TRUE(service.isReady("rewardedVideo"));
        clips.hasContent = c.content;
        service.show("rewardedVideo", {[&](ShowResult r) { results.push_back(r); }});
        // A clip that cannot start reports its failure before show returns and must leave no duck
        // behind, or the music would stay quiet with nothing playing.
        if (!c.content) {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0], ShowResult::Failed);
            EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), 0.0f);
            continue;
        }
        // The assertion stops the test here if no clip was asked for, as the next line reads the
        // first request.
        ASSERT_EQ(clips.requests.size(), 1u);
        EXPECT_DOUBLE_EQ(clips.requests[0].seconds, 12.0);
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(service.playing());
        EXPECT_FALSE(service.isReady("rewardedVideo")) << "one advert at a time";
        EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), -20.0f);
        // -20 dB is a factor of 10^(-20/20) = 0.1, with the music otherwise at full gain.
        EXPECT_NEAR(AudioMixer::main().outputGain(AudioGroup::Music), 0.1f, 1e-4);
        clips.end(c.completed);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        EXPECT_FALSE(service.playing());
        EXPECT_FLOAT_EQ(AudioMixer::main().groupDuck(AudioGroup::Music), 0.0f);
        clips.end(true); // a second report from the player changes nothing
        EXPECT_EQ(results.size(), 1u);
    }
}

// Calling show without a ready advert still answers the caller, at once and with a failure, and
// never reaches the player.
TEST_F(HouseAdServiceTest, ShowingWhatIsNotReadyFailsAtOnce) {
    HouseAdService service(settings, &player);
    std::vector<ShowResult> results;
    service.show("somethingElse", {[&](ShowResult r) { results.push_back(r); }});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], ShowResult::Failed);
    EXPECT_TRUE(clips.requests.empty());
    service.show("somethingElse", {}); // no callback: nothing to call, nothing breaks
}

// Takes over the player and the duck reset, and lists a single advert of 9 seconds. Without this
// entry the network would have nothing to play.
class LocalAdNetworkTest : public HouseAdServiceTest {
protected:
    void SetUp() override { settings.network.inventory = {{"REWARD-1234567", 9.0}}; }
};

// An advert needs all of these: the network switched on, init with an app id, a placement that is
// in the inventory and was loaded, and a question about that same placement.
TEST_F(LocalAdNetworkTest, AnAdvertIsAvailableOnlyWhenListedAndLoadedAfterInitialisation) {
    struct Case {
        bool enabled;
        const char* appId;
        bool init;
        const char* loaded;
        const char* asked;
        bool available;
    };
    const Case cases[] = {
        {true, "desktop", true, "REWARD-1234567", "REWARD-1234567", true},
        {true, "desktop", false, "REWARD-1234567", "REWARD-1234567", false}, // loaded before init
        {true, "", true, "REWARD-1234567", "REWARD-1234567", false},         // no app id
        {false, "desktop", true, "REWARD-1234567", "REWARD-1234567", false}, // switched off
        {true, "desktop", true, "OTHER-1234567", "OTHER-1234567", false},    // not in the inventory
        {true, "desktop", true, "", "", false},                              // no placement (desktop)
        {true, "desktop", true, "REWARD-1234567", "OTHER-1234567", false},
    };
    for (const Case& c : cases) {
        settings.network.enabled = c.enabled;
        // A new network for each row, so nothing initialised or loaded in one row carries over to
        // the next.
        LocalAdNetwork network(settings, &player);
        LogCapture log;
        if (c.init) network.init(c.appId);
        network.loadAd(c.loaded);
        EXPECT_EQ(network.isAdvertAvailable(c.asked), c.available) << c.appId << " " << c.loaded << " " << c.asked;
        // The missing app id is reported as an error only when the network is switched on and init
        // was called, which is the third row.
        if (c.init && c.enabled && std::string(c.appId).empty()) {
            EXPECT_TRUE(log.contains(
                Log::format(LogLevel::Error, "ad network: no app id for this platform in the advertising settings")));
        }
    }
}

// The report passes on both of the player's flags unchanged. Deciding that a click or a completed
// view earns coins is left to the lobby.
TEST_F(LocalAdNetworkTest, APlayedAdvertReportsItsEndOncePauseReachesTheClip) {
    struct Case {
        bool completed, callToAction;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
        clips = FakeClipPlayer{};
        LocalAdNetwork network(settings, &player);
        network.init("desktop");
        network.loadAd("REWARD-1234567");
        std::vector<std::pair<std::string, AdFinishedEventArgs>> reports;
        // The listener is added before playAd, so the report of this clip cannot be missed.
        network.onAdFinishedEvent.add(
            [&](const std::string& id, const AdFinishedEventArgs& a) { reports.emplace_back(id, a); });
        network.playAd("REWARD-1234567");
        ASSERT_EQ(clips.requests.size(), 1u);
        EXPECT_DOUBLE_EQ(clips.requests[0].seconds, 9.0);
        EXPECT_FALSE(network.isAdvertAvailable("REWARD-1234567")) << "one at a time";
        network.onPause();
        network.onResume();
        // Pause and resume reach the player as true and then false, once each, because a clip is
        // playing.
        EXPECT_EQ(clips.pausedCalls, (std::vector<bool>{true, false}));
        clips.end(c.completed, c.callToAction);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, "REWARD-1234567");
        EXPECT_EQ(reports[0].second.IsCompletedView, c.completed);
        EXPECT_EQ(reports[0].second.WasCallToActionClicked, c.callToAction);
        // The placement is offered again without another loadAd.
        EXPECT_TRUE(network.isAdvertAvailable("REWARD-1234567")) << "the offline inventory plays again";
    }
}

// Neither init nor loadAd was called, so playAd asks for no clip. Unlike the house service, which
// answers with a failure, the network sends no report at all.
TEST_F(LocalAdNetworkTest, PlayingWithoutAnAdvertDoesNothing) {
    LocalAdNetwork network(settings, &player);
    int reports = 0;
    network.onAdFinishedEvent.add([&](const std::string&, const AdFinishedEventArgs&) { ++reports; });
    network.playAd("REWARD-1234567");
    EXPECT_TRUE(clips.requests.empty());
    EXPECT_EQ(reports, 0);
    network.onPause(); // nothing playing: the player is not bothered
    EXPECT_TRUE(clips.pausedCalls.empty());
    // The paused state is remembered even though there was no clip to pass it to.
    EXPECT_TRUE(network.paused());
}

} // namespace
} // namespace tb
