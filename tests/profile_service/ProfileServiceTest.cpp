/*
 * Exercises the profile service inside a running game loop, together with the check of stored
 * indices against the catalogs. Creating the service loads or creates the profile at once, while
 * mixer levels and the stored quality level are applied on the first frame. SavePlayerInfo only
 * hands the profile to a writer thread; the result is taken in by a later frame or by finishSaves,
 * so tests call one of them before they look at failure counts. Data directory, mixer and quality
 * level are shared by the whole process, hence the setup before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/QualitySettings.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"
#include "profile/PlayeDataManager.h"
#include "profile/ProfileModule.h"
#include "profile/ProfileSaveFile.h"
#include "tests/support/SavedFiles.h"
#include "profile/StoredIndexCheck.h"
#include "platform/core/Asset.h"
#include "platform/storage/AtomicFile.h"
#include "tests/platform/storage/FaultInjection.h"
#include "tests/platform/storage/ReadOnlyFolder.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty data directory.
class ProfileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps parallel test runs apart and the counter keeps the tests of one run
        // apart. The folder is still removed first, as a past process may have had the same id.
        dir_ = fs::temp_directory_path() /
               ("director_profile_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(dir_);
        // Has to come before any service is created, since the service reads its files as soon as
        // it is added to an object.
        DataDirectory::set(dir_);
        registerProfileComponents();
        // A known starting level, because an earlier test may have changed the process-wide one.
        QualitySettings::set(5);
    }
    void TearDown() override {
        // Waits for pending writes before the folder goes. The runtime member is destroyed only
        // after TearDown, so a service may still be alive here.
        finishSaves();
        DataDirectory::reset();
        fs::remove_all(dir_);
    }

    // The profile is loaded by the time this returns, but no frame has run, so tests can look at
    // the state before and after the first one.
    PlayeDataManager* createService() {
        GameObject* o = runtime.createObject("PlayerData");
        return o->addComponent<PlayeDataManager>();
    }
    // Ends the service as a quit would, so the next one reads the files afresh.
    void endService(PlayeDataManager* service) {
        runtime.destroy(&service->gameObject());
        // One frame after the destroy call, so that a destruction put off until the frame is also
        // done on return.
        runtime.frame(1.0f / 60);
    }
    static float mixer(const char* name) {
        // A start value far from any real level, so an unset result cannot pass for a decibel
        // value.
        float dB = 12345.0f;
        EXPECT_TRUE(AudioMixer::main().getFloat(name, dB)) << name;
        return dB;
    }

    fs::path dir_;
    Runtime runtime;
};

TEST_F(ProfileServiceTest, FirstRunCreatesTheFileAndSecondRunRestoresEveryMember) {
    const std::string folder = (dir_ / "Data").string();
    PlayerInfo written;
    {
        LogCapture log;
        PlayeDataManager* service = createService();
        // The capture began before the service existed, so these two lines come from its creation
        // alone.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], Log::format(LogLevel::Info, "folder path:" + folder));
        EXPECT_EQ(log.lines()[1], Log::format(LogLevel::Info, "create playerInfo data file"));
        EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "data.bin"));
        EXPECT_EQ(service->saveFilePath(), (fs::path(folder) / "data.bin").string());

        PlayerInfo* info = service->getPlayerInfo();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(service->getPlayerInfo(), info); // the same record every time
        PlayerInfo fresh;
        fresh.init();
        EXPECT_EQ(*info, fresh);
        EXPECT_EQ(savedProfile(fs::path(folder) / "data.bin"), fresh);

        info->coin = 1234;
        info->tankIndex = 2;
        info->currentMissionIndex = 3;
        info->unlockedTankList = std::vector<int32_t>{3, 1};
        info->unlockedMapList = std::vector<int32_t>{2, 1, 3};
        (*info->mapMedalCountMap)[1] = MedalMap{{0, true}, {1, false}, {2, true}};
        service->SavePlayerInfo();
        // Copied before the service ends, because the record behind the pointer belongs to it.
        written = *info;
        endService(service);
    }
    LogCapture log;
    PlayeDataManager* service = createService();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], Log::format(LogLevel::Info, "folder path:" + folder));
    EXPECT_EQ(log.lines()[1], Log::format(LogLevel::Info, "load playerInfo from data file"));
    EXPECT_EQ(*service->getPlayerInfo(), written);
    // Medals 0 and 2 of mission 1 are true and medal 1 is false, which makes two.
    EXPECT_EQ(service->getPlayerInfo()->getMedalCount(1), 2);
    EXPECT_EQ(service->WATCH_VIDEO_REWARD_COIN, 500);
}

TEST_F(ProfileServiceTest, AnUnreadableSaveFileIsSetAsideForAFreshProfile) {
    fs::create_directories(dir_ / "Data");
    // The stream closes at the end of the statement, so the service finds the whole text on disk.
    std::ofstream(dir_ / "Data" / "data.bin", std::ios::binary) << "not a profile at all";
    PlayeDataManager* service = createService();
    ASSERT_NE(service->getPlayerInfo(), nullptr);
    PlayerInfo fresh;
    fresh.init();
    EXPECT_EQ(*service->getPlayerInfo(), fresh);
    EXPECT_TRUE(fs::exists(dir_ / "Data" / "data.bin.bad.1"));
    // The path is in use again at once: the fresh profile has been saved where the bad file was.
    EXPECT_EQ(savedProfile(dir_ / "Data" / "data.bin"), fresh);
}

TEST_F(ProfileServiceTest, FreshInstallReadsDefaultsAndSetsTheMixerBeforeTheFirstFrame) {
    // The marker value -33 differs from all the expected results, so it shows whether the service
    // has touched the mixer yet.
    AudioMixer::main().setFloat("MusicVolume", -33.0f);
    AudioMixer::main().setFloat("SFXVolume", -33.0f);
    AudioMixer::main().setFloat("DrivingVolume", -33.0f);
    PlayeDataManager* service = createService();
    EXPECT_FLOAT_EQ(service->getMusicValue(), 1.0f);
    EXPECT_FLOAT_EQ(service->getEffectValue(), 1.0f);
    EXPECT_TRUE(service->isAutoAim());
    EXPECT_FLOAT_EQ(service->getQualityLevel(), 5.0f);
    EXPECT_FLOAT_EQ(mixer("MusicVolume"), -33.0f); // not before the first frame
    runtime.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(mixer("MusicVolume"), 0.0f);
    EXPECT_FLOAT_EQ(mixer("SFXVolume"), 0.0f);
    EXPECT_NEAR(mixer("DrivingVolume"), -19.085f, 0.01f);
    // Nothing is written until the player changes a setting.
    EXPECT_FALSE(fs::exists(PreferenceStore::defaultFile()));
}

TEST_F(ProfileServiceTest, EffectAndMusicLevelsBecomeMixerDecibels) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float level;
        float sfx, driving; // expected dB
    };
    // The values fit 40 * log10(level) for effects and music, and 40 * log10(level / 3) with a
    // floor of -80 for driving. Level 0.5 gives -12.041 and -31.126. Level 0.01 gives -80 for
    // effects, while driving would be -99.085 and stops at -80. Effects have no floor, so level 0
    // gives minus infinity.
    const Case cases[] = {
        {1.0f, 0.0f, -19.085f},    {0.5f, -12.041f, -31.126f}, {0.1f, -40.0f, -59.085f},
        {0.03f, -60.915f, -80.0f}, {0.01f, -80.0f, -80.0f},    {0.0f, -inf, -80.0f},
    };
    PlayeDataManager* service = createService();
    // The first frame applies the stored levels, so it has to be over before the loop sets its
    // own.
    runtime.frame(1.0f / 60);
    for (const Case& c : cases) {
        service->setSFXVolume(c.level);
        // Infinity needs an exact comparison: the difference of two equal infinities is not a
        // number, and EXPECT_NEAR would fail.
        if (std::isinf(c.sfx)) EXPECT_EQ(mixer("SFXVolume"), c.sfx) << c.level;
        else EXPECT_NEAR(mixer("SFXVolume"), c.sfx, 0.01f) << c.level;
        EXPECT_NEAR(mixer("DrivingVolume"), c.driving, 0.01f) << c.level;
        // The getter returns the level as it was set, not the decibels made from it.
        EXPECT_FLOAT_EQ(service->getEffectValue(), c.level);
        // Flushed at once: a store read from the file sees it.
        EXPECT_FLOAT_EQ(storedPreferences().getFloat("SFXVolume", -1.0f), c.level);

        service->setMusicVolume(c.level);
        // Music follows the same curve as effects, so the sfx column serves for both.
        if (std::isinf(c.sfx)) EXPECT_EQ(mixer("MusicVolume"), c.sfx) << c.level;
        else EXPECT_NEAR(mixer("MusicVolume"), c.sfx, 0.01f) << c.level;
        EXPECT_FLOAT_EQ(storedPreferences().getFloat("MusicVolume", -1.0f), c.level);
    }
}

TEST_F(ProfileServiceTest, QualityLevelOutsideOneToFiveDoesNothing) {
    PlayeDataManager* service = createService();
    for (int bad : {0, 6, -1}) {
        service->setQualityLevel(bad);
        // A refused level must not reach the file either, or it would come back at the next start.
        EXPECT_FALSE(storedPreferences().hasKey("QualityLevel")) << bad;
        EXPECT_EQ(QualitySettings::level(), 5) << bad;
    }
    service->setQualityLevel(2);
    EXPECT_EQ(storedPreferences().getInt("QualityLevel", 0), 2);
    EXPECT_EQ(QualitySettings::level(), 2);
    EXPECT_FLOAT_EQ(service->getQualityLevel(), 2.0f);
}

TEST_F(ProfileServiceTest, StoredQualityLevelHoldsAfterARestart) {
    PreferenceStore stored;
    stored.setInt("QualityLevel", 3);
    // Written by a separate store before the service exists, as if left by an earlier run.
    stored.save();
    createService();
    // Creation alone changes nothing; the stored level takes effect with the first frame.
    EXPECT_EQ(QualitySettings::level(), 5);
    runtime.frame(1.0f / 60);
    EXPECT_EQ(QualitySettings::level(), 3);
}

TEST_F(ProfileServiceTest, AutoAimSwitchStoresAndTellsTheSubscriberOnce) {
    PlayeDataManager* service = createService();
    std::vector<bool> calls;
    // The callback collects its arguments, so the vector shows both how often it ran and with
    // which value.
    service->setBreakShowChangedCb([&](bool show) { calls.push_back(show); });
    service->setAutoAim(false);
    EXPECT_EQ(storedPreferences().getInt("AutoAim", -1), 0);
    EXPECT_FALSE(service->isAutoAim());
    EXPECT_EQ(calls, std::vector<bool>{false});

    // Taking the subscriber away must leave the switch working. The count stays at one although
    // the setting changes again.
    service->setBreakShowChangedCb(nullptr);
    service->setAutoAim(true);
    EXPECT_TRUE(service->isAutoAim());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ProfileServiceTest, AStoredAutoAimOtherThanOneMeansOff) {
    PreferenceStore stored;
    stored.setInt("AutoAim", 7);
    stored.save();
    // Only a stored 1 means on, so 7 is read as off and not as a true value.
    EXPECT_FALSE(createService()->isAutoAim());
}

// A full disk at start and during play: the service never throws, the profile stays in memory, every
// failure is counted for the on-screen notice, and the first save that works writes everything.
TEST_F(ProfileServiceTest, AFailedSaveNeverAbortsAndTheNextGoodSaveWritesTheProfile) {
    PlayeDataManager* service = nullptr;
    {
        auto full = testing::FailingIo::fullDisk();
        LogCapture log;
        ASSERT_NO_THROW(service = createService());
        ASSERT_NE(service->getPlayerInfo(), nullptr);
        // The first failure is the fresh profile's own save, made while the service was being
        // created.
        EXPECT_EQ(service->saveFailureCount(), 1);
        EXPECT_TRUE(service->lastSaveFailed());
        // The error is logged once, not again for the same failure.
        EXPECT_EQ(log.count(log.lines().back()), 1);
        EXPECT_NE(log.lines().back().find("No space left on device"), std::string::npos) << log.lines().back();

        service->getPlayerInfo()->coin = 300;
        // True means that the save was accepted, not that it reached the disk. The failure shows
        // in the result of finishSaves and in the count.
        EXPECT_TRUE(service->SavePlayerInfo()); // handed to the writer thread, which fails
        EXPECT_FALSE(service->finishSaves());
        EXPECT_EQ(service->saveFailureCount(), 2);
        EXPECT_NO_THROW(service->setAutoAim(false)); // the preferences too
        EXPECT_FALSE(service->finishSaves());
        // Preference failures add to the same count as profile failures: one at creation, one for
        // the profile, one for the setting.
        EXPECT_EQ(service->saveFailureCount(), 3);
        EXPECT_FALSE(service->isAutoAim()); // the setting holds for this run
    }
    // Only the mission changes here, yet coin 300 from the failed save must be in the file too,
    // because a save writes the whole profile.
    service->getPlayerInfo()->currentMissionIndex = 1;
    EXPECT_TRUE(service->SavePlayerInfo());
    EXPECT_TRUE(service->finishSaves());
    EXPECT_FALSE(service->lastSaveFailed());
    PlayerInfo saved = savedProfile(service->saveFilePath());
    EXPECT_EQ(saved.coin, 300);
    EXPECT_EQ(saved.currentMissionIndex, 1);
}

// Saves made while the flash is still flushing an earlier one (the garage saves on every display):
// the frames go on, and the newest profile is what reaches the disk, in fewer writes than saves.
TEST_F(ProfileServiceTest, SavesDuringASlowFlushNeverHoldTheFrameAndTheNewestProfileIsWritten) {
    PlayeDataManager* service = createService(); // its first save, on a free disk
    // Made after the service, because the first save during creation would otherwise be stuck in
    // the held flush.
    testing::HeldFsync slowFlash;
    constexpr int kSaves = 30;
    for (int i = 1; i <= kSaves; ++i) {
        service->getPlayerInfo()->coin = i;
        EXPECT_TRUE(service->SavePlayerInfo());
        runtime.frame(1.0f / 60); // no frame waits on the flush held below
        // Waits until the first save is really inside its flush. Without this the writer might
        // start late and pick up a newer profile, and the later saves would not be sure to meet a
        // busy disk.
        if (i == 1) slowFlash.waitUntilEntered(1);
    }
    // Read with loadFile directly, while the flush is still held; the file is still the one from
    // creation, with coin 0.
    EXPECT_EQ(ProfileSaveFile::loadFile(service->saveFilePath()).coin, 0)
        << "nothing is written while the flush is held";
    slowFlash.open();
    EXPECT_TRUE(service->finishSaves());
    // Of thirty saves at most two are written: coin 1, already under way, and coin 30, which
    // replaced the waiting values 2 to 29. That makes at most four flushes instead of sixty.
    EXPECT_EQ(savedProfile(service->saveFilePath()).coin, kSaves);
    // Each write flushes its file and its folder.
    EXPECT_LE(slowFlash.entered(), 2 * 2) << "the first save, then the newest of those that waited";
    EXPECT_EQ(service->saveFailureCount(), 0);
}

// A save that fails on the writer thread reaches the game on the frame's thread: the error line and
// the count for the notice come from a frame, never from the writer.
TEST_F(ProfileServiceTest, AFailedBackgroundSaveIsReportedOnTheFrameThread) {
    PlayeDataManager* service = createService();
    // The sink runs on whichever thread logs, so the vector needs a lock even though the test
    // expects just one thread.
    std::mutex mutex;
    std::vector<std::thread::id> loggedFrom;
    const int sink = Log::addSink([&](LogLevel, std::string_view line) {
        if (line.find("cannot save the profile") == std::string_view::npos) return;
        std::lock_guard lock(mutex);
        loggedFrom.push_back(std::this_thread::get_id());
    });
    {
        auto full = testing::FailingIo::fullDisk();
        service->getPlayerInfo()->coin = 77;
        EXPECT_TRUE(service->SavePlayerInfo());
        // Only gives the writer time to fail. The check below holds either way, as no frame has
        // run yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the writer has failed by now, or soon
        EXPECT_EQ(service->saveFailureCount(), 0) << "only a frame takes the result in";
        // Runs frames until one takes the result in, with a limit so that a lost result fails the
        // test instead of looping for ever.
        for (int i = 0; i < 500 && service->saveFailureCount() == 0; ++i) {
            runtime.frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(service->saveFailureCount(), 1);
        EXPECT_TRUE(service->lastSaveFailed());
        // The failed result was already taken in by a frame, so finishSaves has nothing left to
        // report and returns true.
        EXPECT_TRUE(service->finishSaves()) << "nothing else was pending";
    }
    // The sink refers to local variables of this test, so it must go before they do.
    Log::removeSink(sink);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(loggedFrom.size(), 1u);
        EXPECT_EQ(loggedFrom[0], std::this_thread::get_id());
    }
    // The next good save writes the profile, and the notice's state clears on its frame.
    EXPECT_TRUE(service->SavePlayerInfo());
    // finishSaves takes the result in by itself, so the failed state clears without another frame.
    EXPECT_TRUE(service->finishSaves());
    EXPECT_FALSE(service->lastSaveFailed());
    EXPECT_EQ(savedProfile(service->saveFilePath()).coin, 77);
}

// The service ending (a quit) while the flash still flushes: it waits for the last save.
TEST_F(ProfileServiceTest, AnEndingServiceWaitsForItsLastSave) {
    PlayeDataManager* service = createService();
    // Copied now, because the service no longer exists when the file is read.
    const std::string file = service->saveFilePath();
    testing::HeldFsync slowFlash;
    service->getPlayerInfo()->coin = 1;
    service->SavePlayerInfo();
    // The first save is now inside its flush, so the second one has to wait behind it and is still
    // pending when the service ends.
    slowFlash.waitUntilEntered(1);
    service->getPlayerInfo()->coin = 2;
    service->SavePlayerInfo();
    // Ending the service blocks this thread until the flush opens, so another thread has to open
    // it. Opened before the end, it would not show that the service waits.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        slowFlash.open();
    });
    endService(service);
    releaser.join();
    // Nothing has waited for the writer since endService, so coin 2 can be there only if the
    // ending service did.
    EXPECT_EQ(ProfileSaveFile::loadFile(file).coin, 2);
}

TEST_F(ProfileServiceTest, AReadOnlyDataFolderLoadsThenFailsEachSaveWithoutAborting) {
    PlayerInfo typical;
    typical.init();
    typical.coin = 1620;
    // The callback fills the folder, since the profile has to be in place before the folder turns
    // read-only.
    testing::ReadOnlyFolder folder(dir_ / "Data",
                                   [&] { ProfileSaveFile::saveFile(dir_ / "Data" / "data.bin", typical); });
    // Not every system or user can be kept from writing; without that the test would prove
    // nothing.
    if (!folder.made()) GTEST_SKIP() << folder.why();
    PlayeDataManager* service = nullptr;
    ASSERT_NO_THROW(service = createService());
    EXPECT_EQ(service->getPlayerInfo()->coin, 1620);
    // Loading an existing profile saves nothing, so a read-only folder causes no failure until the
    // first save.
    EXPECT_EQ(service->saveFailureCount(), 0);
    service->getPlayerInfo()->coin += 100;
    LogCapture log;
    EXPECT_TRUE(service->SavePlayerInfo());
    EXPECT_FALSE(service->finishSaves());
    EXPECT_EQ(service->saveFailureCount(), 1);
    // The capture starts after the load, so the one line is the error of this save.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("ERROR: cannot save the profile: ", 0), 0u) << log.lines()[0];
    EXPECT_TRUE(log.lines()[0].find("Read-only file system") != std::string::npos ||
                log.lines()[0].find("Permission denied") != std::string::npos)
        << log.lines()[0];
    // Memory and disk part here: 1620 + 100 = 1720 for the running game, 1620 still in the file.
    EXPECT_EQ(service->getPlayerInfo()->coin, 1720);
    EXPECT_EQ(savedProfile(dir_ / "Data" / "data.bin").coin, 1620);
}

// Stored indices from a build with more content fall back with one error line each; unknown unlock
// entries stay for a later build.
// (Catalogs of tests/fixtures/profile: three tanks, four missions of which only the first is open.)
TEST(StoredIndexCheck, OutOfRangeIndicesFallBackAndUnknownUnlocksStay) {
    std::string error;
    auto tanks = TankList::loadAsset((fs::path(TB_FIXTURE_DIR) / "profile" / "Data" / "TankList").string(), error);
    auto missions = MapList::loadAsset((fs::path(TB_FIXTURE_DIR) / "profile" / "Data" / "MapList").string(), error);
    ASSERT_TRUE(tanks && missions) << error;
    // With the catalogs described above these are 2 and 3. Taking them from the catalogs keeps the
    // boundary cases right at the edge.
    const int lastTank = tanks->Count() - 1, lastMission = missions->Count() - 1;
    struct Case {
        int tankIndex, missionIndex;
        std::vector<int32_t> unlockedMaps;
        int expectTank, expectMission, errors;
    };
    // Tank 7 falls back to 0. Mission 9 falls back to the highest unlocked mission the catalog
    // knows: of 2, 42 and 1 that is 2, since 42 is past the end. Each replaced index counts as one
    // error, here two.
    const Case cases[] = {
        {0, 0, {}, 0, 0, 0},
        {lastTank, lastMission, {}, lastTank, lastMission, 0},
        {lastTank + 1, 0, {}, 0, 0, 1},
        {7, 9, {2, 42, 1}, 0, 2, 2}, // the highest unlocked mission, not the last one unlocked
        {-1, -1, {99, -5}, 0, 0, 2}, // only unknown unlocks: the first mission
        {0, lastMission + 1, {lastMission}, 0, lastMission, 1},
        {INT32_MIN, INT32_MAX, {1}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        PlayerInfo p;
        p.init();
        p.tankIndex = c.tankIndex;
        p.currentMissionIndex = c.missionIndex;
        *p.unlockedMapList = c.unlockedMaps;
        *p.unlockedTankList = {17, 1};
        LogCapture log;
        // Returns the number of indices replaced, which must equal the number of error lines
        // checked below.
        EXPECT_EQ(StoredIndexCheck::apply(p, tanks.get(), missions.get()), c.errors);
        EXPECT_EQ(p.tankIndex, c.expectTank) << c.tankIndex;
        EXPECT_EQ(p.currentMissionIndex, c.expectMission) << c.missionIndex;
        EXPECT_EQ(static_cast<int>(log.lines().size()), c.errors);
        for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("ERROR: profile: ", 0), 0u) << line;
        // The unlock lists stay as they were, unknown entries such as 42, 99 or -5 and tank 17
        // included.
        EXPECT_EQ(*p.unlockedMapList, c.unlockedMaps);
        EXPECT_EQ(*p.unlockedTankList, (std::vector<int32_t>{17, 1}));
    }
    // No init() here, so the lists are absent as well as the catalogs.
    PlayerInfo p;
    p.tankIndex = 99;
    EXPECT_EQ(StoredIndexCheck::apply(p, nullptr, nullptr), 0); // no catalogs: nothing checked
    EXPECT_EQ(p.tankIndex, 99);
}

} // namespace
} // namespace tb
