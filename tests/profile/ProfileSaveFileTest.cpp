/*
 * Runs the save file of the player profile against a real temporary folder, and checks what is on
 * disk, what is logged and what is thrown. Opening sorts a file into one of four outcomes: absent
 * and created, loaded, undecodable and moved aside, or unreadable and left alone with saving
 * refused. The object that loads a file also carries that file's layout into its later saves, so
 * several tests must load and save through the same object. Injected I/O faults last as long as
 * the testing object that makes them, which is why they sit in inner scopes. Two tests fork real
 * processes to check kills and simultaneous saves.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/StorageError.h"
#include "platform/storage/SetAsideFile.h"
#include "profile/ProfileSaveFile.h"
#include "profile/SaveFileSettings.h"
#include "tests/platform/storage/FaultInjection.h"
#include "tests/platform/storage/TempDir.h"
#include "tests/profile/Fixtures.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <fstream>
#include <random>
#include <thread>

namespace tb {
namespace {

using testing::TempDir;

// The profile expected whenever nothing could be loaded.
PlayerInfo freshProfile() {
    PlayerInfo p;
    p.init();
    return p;
}

TEST(ProfileSaveFile, PathsAreDataSlashDataBin) {
    ProfileSaveFile file("/some/dir");
    EXPECT_EQ(file.folderPath(), "/some/dir/Data");
    EXPECT_EQ(file.dataPath(), "/some/dir/Data/data.bin");
    EXPECT_EQ(SetAsideFile::copyPath(file.dataPath(), 3), "/some/dir/Data/data.bin.bad.3");
    // The default constructor takes its folder from this process-wide setting, so the reset below
    // is needed to keep the path out of later tests.
    DataDirectory::set("/elsewhere");
    EXPECT_EQ(ProfileSaveFile().dataPath(), "/elsewhere/Data/data.bin");
    DataDirectory::reset();
}

TEST(ProfileSaveFile, FirstRunCreatesTheFolderAndAFreshFile) {
    TempDir dir;
    LogCapture log;
    // The folder "nested" does not exist yet, so opening has to create two levels, not just Data.
    ProfileSaveFile file(dir / "nested");
    PlayerInfo p = file.openOrCreate();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"folder path:" + (dir / "nested" / "Data").string(),
                                                     "create playerInfo data file"}));
    EXPECT_EQ(p, freshProfile());
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "nested" / "Data" / "data.bin"));
    EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath()), freshProfile());
    // Mono's bytes for a fresh profile, under the game's own library name rather than the one of
    // the program that wrote the fixture.
    PlayerInfoLayout mono;
    PlayerInfo fromMono = PlayerInfoCodec::decode(testing::fixtureBytes("fresh"), &mono);
    ASSERT_EQ(mono.libraryName, testing::kFixtureLibrary);
    mono.libraryName = SaveFileSettings::gameLibraryName();
    // Comparing bytes also covers the layout, which is held apart from PlayerInfo and so does not
    // show in the equality check above.
    EXPECT_EQ(AtomicFile::read(file.dataPath()), PlayerInfoCodec::encode(fromMono, &mono));
}

// Fresh files name the library of the game's authored setting; a file read from disk keeps its own
// name through every later save.
TEST(ProfileSaveFile, FreshFilesCarryTheGamesLibraryNameAndLoadedFilesKeepTheirOwn) {
    const std::string game = SaveFileSettings::gameLibraryName();
    EXPECT_NE(game, testing::kFixtureLibrary);
    // rfind with position 0 can match only at the start, so this is a prefix test; the same form
    // checks the log lines further down.
    EXPECT_EQ(game.rfind("Assembly-CSharp,", 0), 0u) << game;
    TempDir dir;
    {
        ProfileSaveFile file(dir.path());
        PlayerInfo p = file.openOrCreate();
        PlayerInfoLayout written;
        ProfileSaveFile::loadFile(file.dataPath(), &written);
        EXPECT_EQ(written.libraryName, game);
        std::filesystem::remove(file.dataPath());
    }
    for (const std::string& own : {testing::kFixtureLibrary, std::string("OtherBuild, Version=2.1.0.0")}) {
        ProfileSaveFile file(dir.path());
        PlayerInfo typical = testing::fixtureProfile("typical");
        PlayerInfoLayout layout = PlayerInfoCodec::canonicalLayout(typical, own);
        ProfileSaveFile::saveFile(file.dataPath(), typical, &layout);
        PlayerInfo p = file.openOrCreate();
        p.coin += 5;
        // Saved twice because the second save works from what the object holds after the first
        // one, not straight from the load. The name must survive both.
        file.save(p);
        file.save(p);
        PlayerInfoLayout after;
        EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath(), &after).coin, typical.coin + 5);
        EXPECT_EQ(after.libraryName, own);
    }
}

TEST(ProfileSaveFile, SecondRunLoadsEveryMemberExactly) {
    TempDir dir;
    PlayerInfo saved;
    {
        ProfileSaveFile file(dir.path());
        saved = file.openOrCreate();
        saved.coin = 1620;
        saved.tankIndex = 1;
        saved.currentMissionIndex = 3;
        saved.unlockedTankList->push_back(1);
        // The order 3, 1, 2 and the map keys 2 before 0 are unsorted, so the final comparison
        // fails if storage sorts either of them.
        for (int m : {3, 1, 2}) saved.unlockedMapList->push_back(m);
        (*saved.mapMedalCountMap)[2] = MedalMap{{0, true}, {1, false}, {2, true}};
        (*saved.mapMedalCountMap)[0] = MedalMap{{2, false}, {0, true}};
        file.save(saved);
    }
    LogCapture log;
    ProfileSaveFile file(dir.path());
    PlayerInfo loaded = file.openOrCreate();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"folder path:" + (dir / "Data").string(), "load playerInfo from data file"}));
    EXPECT_EQ(loaded, saved); // list order and dictionary order included
}

TEST(ProfileSaveFile, AnUndecodableFileIsMovedAsideAndAFreshProfileSaved) {
    // Each entry breaks decoding at a different point, but all of them can be read whole from
    // disk. That is what separates them from the files that are kept in place further down.
    const std::vector<std::vector<uint8_t>> bad = {
        {},                        // empty
        {'h', 'e', 'l', 'l', 'o'}, // not NRBF
        [] {
            auto b = testing::fixtureBytes("typical");
            b.resize(b.size() / 2);
            return b;
        }(), // truncated
        [] {
            auto b = testing::fixtureBytes("typical");
            b[1] = 0x03;
            return b;
        }(), // root is a list
    };
    for (const auto& content : bad) {
        TempDir dir;
        ProfileSaveFile file(dir.path());
        std::filesystem::create_directories(file.folderPath());
        AtomicFile::write(file.dataPath(), content);
        // Older set-aside copies, one of them a folder: all stay, the new copy takes the next number.
        AtomicFile::write(SetAsideFile::copyPath(file.dataPath(), 1), std::string_view("an older bad file"));
        std::filesystem::create_directories(SetAsideFile::copyPath(file.dataPath(), 2) / "inside");
        // Number 1 is taken by a file and number 2 by a folder, so the bad file has to become copy
        // 3.
        const auto copy = SetAsideFile::copyPath(file.dataPath(), 3);
        LogCapture log;
        PlayerInfo p = file.openOrCreate();
        EXPECT_EQ(p, freshProfile());
        // One line each for the folder path, the load attempt, the error and the creation of the
        // new file.
        ASSERT_EQ(log.lines().size(), 4u);
        EXPECT_EQ(log.lines()[1], "load playerInfo from data file");
        const std::string& error = log.lines()[2];
        EXPECT_EQ(error.rfind("ERROR: save file " + file.dataPath().string() + " is unreadable (", 0), 0u) << error;
        EXPECT_NE(error.find("moved aside to " + copy.string()), std::string::npos) << error;
        EXPECT_EQ(log.lines()[3], "create playerInfo data file");
        // The copy holds the bad bytes unchanged, so nothing is lost by starting afresh.
        EXPECT_EQ(AtomicFile::read(copy), content);
        EXPECT_EQ(AtomicFile::readText(SetAsideFile::copyPath(file.dataPath(), 1)), "an older bad file");
        EXPECT_TRUE(std::filesystem::is_directory(SetAsideFile::copyPath(file.dataPath(), 2) / "inside"));
        EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath()), freshProfile());
        // Once the bad file is out of the way, its path is free and saving works normally.
        EXPECT_FALSE(file.keepsUnreadableFile());
        EXPECT_FALSE(file.lastSaveFailed());
    }
}

// Broken files met one start after another: the newest few copies stay, a folder among the copies
// is never deleted.
TEST(ProfileSaveFile, SeveralSetAsideCopiesAreKept) {
    TempDir dir;
    ProfileSaveFile file(dir.path());
    std::filesystem::create_directories(SetAsideFile::copyPath(file.dataPath(), 1) / "inside");
    // Three more broken files than are kept, so the contents "broken 0" to "broken 2" must be gone
    // at the end and the rest still there.
    for (int start = 0; start < SetAsideFile::kKeptCopies + 3; ++start) {
        std::filesystem::create_directories(file.folderPath());
        // Overwrites the fresh profile that the previous start saved, so that every start meets a
        // broken file.
        AtomicFile::write(file.dataPath(), "broken " + std::to_string(start));
        ProfileSaveFile(dir.path()).openOrCreate();
    }
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(file.folderPath()))
        if (e.is_regular_file() && e.path().filename().string().rfind("data.bin.bad.", 0) == 0)
            copies.push_back(AtomicFile::readText(e.path()));
    // Directory iteration has no set order, hence the sort. Text order equals number order only
    // while the start numbers have one digit; "broken 10" would sort before "broken 3".
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> newest;
    for (int start = 3; start < SetAsideFile::kKeptCopies + 3; ++start)
        newest.push_back("broken " + std::to_string(start));
    EXPECT_EQ(copies, newest);
    EXPECT_TRUE(std::filesystem::is_directory(SetAsideFile::copyPath(file.dataPath(), 1) / "inside"));
}

// Unlike openOrCreate, load repairs nothing: an absent file gives a StorageError, an undecodable
// one an NrbfError, and the junk stays where it is.
TEST(ProfileSaveFile, LoadFailuresPropagateAndChangeNothing) {
    TempDir dir;
    ProfileSaveFile file(dir.path());
    EXPECT_THROW(file.load(), StorageError);
    std::filesystem::create_directories(file.folderPath());
    AtomicFile::write(file.dataPath(), std::string_view("junk"));
    EXPECT_THROW(file.load(), NrbfError);
    EXPECT_EQ(AtomicFile::readText(file.dataPath()), "junk");
}

TEST(ProfileSaveFile, SavingAnUnchangedLoadedProfileWritesTheSameBytes) {
    for (const std::string& name : testing::fixtureNames()) {
        TempDir dir;
        ProfileSaveFile file(dir.path());
        std::filesystem::create_directories(file.folderPath());
        AtomicFile::write(file.dataPath(), testing::fixtureBytes(name));
        // Load and save go through the same object, which remembers the layout it read. That
        // memory is what makes byte equality possible for each fixture.
        PlayerInfo p = file.load();
        file.save(p);
        EXPECT_EQ(AtomicFile::read(file.dataPath()), testing::fixtureBytes(name)) << name;
    }
}

TEST(ProfileSaveFile, SavesFollowDotNetStateAcrossChanges) {
    // A profile whose layout is not the canonical one (versions ahead of the counts, as Mono
    // writes after medals were overwritten) keeps its state, moved on by each change.
    TempDir dir;
    ProfileSaveFile file(dir.path());
    std::filesystem::create_directories(file.folderPath());
    PlayerInfo p = freshProfile();
    p.unlockedMapList = {1, 2, 3, 4, 5};
    (*p.mapMedalCountMap)[0] = MedalMap{{0, true}, {1, false}, {2, false}};
    PlayerInfoLayout layout = PlayerInfoCodec::canonicalLayout(p);
    // Five items with the state {16, 9}, so the second number is well ahead of the count. A save
    // that rebuilt the state from the contents alone would lose it.
    layout.unlockedMapList = NetListState{16, 9};
    layout.medalMaps[0].second.version = 5;
    ProfileSaveFile::saveFile(file.dataPath(), p, &layout);
    p = file.load();
    // One added item moves the list state from {16, 9} to {16, 10}. Overwriting the existing key 1
    // moves the medal map's version from 5 to 6 and adds no entry.
    p.unlockedMapList->push_back(6);
    (*p.mapMedalCountMap)[0]->set(1, true);
    // The object compares nothing aloud here: the new state is only visible by loading the file
    // again with a layout to fill, as below.
    file.save(p);
    PlayerInfoLayout after;
    EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath(), &after), p);
    EXPECT_EQ(after.unlockedMapList, (NetListState{16, 10}));
    EXPECT_EQ(after.medalMaps[0].second, (NetDictionaryState{6, 3}));
}

TEST(ProfileSaveFile, ASaveThatFailsLeavesTheOldFile) {
    TempDir dir;
    ProfileSaveFile file(dir.path());
    PlayerInfo p = file.openOrCreate();
    std::filesystem::remove(file.dataPath());
    // The folder has something in it, so it cannot simply be replaced by a file, and the save has
    // to fail.
    std::filesystem::create_directories(file.dataPath() / "blocker"); // a folder in the way
    p.coin = 5;
    EXPECT_THROW(file.save(p), StorageError);
    std::filesystem::remove_all(file.dataPath());
    // The same object saves again once the path is free: a failed save must not leave it stuck,
    // and the coin value set before the failure is written.
    file.save(p);
    EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath()).coin, 5);
}

TEST(ProfileSaveFile, StaleTemporaryFilesAreClearedAtStart) {
    TempDir dir;
    ProfileSaveFile file(dir.path());
    file.openOrCreate();
    // The stream is a temporary object, closed at the end of this statement, so the file is
    // complete on disk before the next opening looks for it.
    std::ofstream(file.folderPath() / "data.bin.tmp.12345.0") << "half";
    // The clearing must happen on a start that loads an existing file too, not just on one that
    // creates it.
    file.openOrCreate();
    EXPECT_FALSE(std::filesystem::exists(file.folderPath() / "data.bin.tmp.12345.0"));
}

// A child saves in a loop; it is killed at random moments; the file must always load, and hold one
// of the profiles the child wrote.
TEST(ProfileSaveFile, AKilledSaverNeverLeavesABrokenFile) {
    TempDir dir;
    // Puts a valid file in place first, because the child may be killed before its first save and
    // the load must work even then.
    ProfileSaveFile(dir.path()).openOrCreate();
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 rng(1234);
    int loads = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ProfileSaveFile file(dir.path());
            // Each child goes on from the profile that the last one left, so the tie between coin
            // and list length described below carries over from round to round.
            PlayerInfo p = file.load();
            for (;;) {
                ++p.coin;
                p.unlockedMapList->push_back(p.coin % 60);
                // Coin and list length grow together until the length reaches 301 and is set back
                // to 0. The length is therefore coin % 301 at every save: coin 300 goes with 300
                // items, coin 301 with none, coin 302 with one.
                if (p.unlockedMapList->size() > 300) p.unlockedMapList->clear();
                (*p.mapMedalCountMap)[p.coin % 70] = MedalMap{{0, true}, {1, p.coin % 2 == 0}, {2, false}};
                file.save(p);
            }
        }
        // The short delays may end the child before or during its first save, the long ones after
        // many.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Proves that the child died from the signal. A child that had stopped by itself would
        // have tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        ProfileSaveFile file(dir.path());
        PlayerInfo p;
        ASSERT_NO_THROW(p = file.load()) << "round " << round;
        // Holds for each state the child saves, so a file mixing the coin of one save with the
        // list of another would show here.
        EXPECT_EQ(static_cast<size_t>(p.coin % 301), p.unlockedMapList->size() % 301) << "round " << round;
        ++loads;
    }
    EXPECT_EQ(loads, 40);
    // At least one save in the forty rounds got through; otherwise all the loads would have seen
    // the first file.
    EXPECT_GT(ProfileSaveFile::loadFile(ProfileSaveFile(dir.path()).dataPath()).coin, 0);
}

// A save file that exists but is not read whole (an I/O error, a FIFO, a device, a huge file, a
// folder, no permission) may hold all the player's progress: it is neither moved nor replaced, and
// this run plays a fresh profile that it does not save.
TEST(ProfileSaveFile, AFileThatCannotBeReadWholeIsKeptAndNeverOverwritten) {
    // Here make puts the obstacle at the save path and reason is a text the logged error must
    // contain. The two flags mark the case that needs an injected fault and the one that means
    // nothing to root.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& file)> make;
        const char* reason;
        bool injectReadError = false;
        bool needsNonRoot = false;
    };
    auto write = [](const char* content) {
        return [content](const std::filesystem::path& f) { AtomicFile::write(f, std::string_view(content)); };
    };
    const Case cases[] = {
        {"I/O error", [](const auto& f) { AtomicFile::write(f, testing::fixtureBytes("typical")); },
         "Input/output error", true},
        {"FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
        {"device", [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); }, "is not a regular file"},
        {"huge",
         [](const auto& f) {
             AtomicFile::write(f, testing::fixtureBytes("typical"));
             // The file starts as a valid profile and ends one byte over the limit, so its size
             // must be what refuses it.
             std::filesystem::resize_file(f, ProfileSaveFile::kMaxFileBytes + 1);
         },
         "is too large"},
        {"folder", [](const auto& f) { std::filesystem::create_directories(f / "inside"); }, "is a directory"},
        {"no permission",
         [&](const auto& f) {
             write("progress")(f);
             std::filesystem::permissions(f, std::filesystem::perms::none);
         },
         "Permission denied", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue; // root reads any file: nothing to test here
        TempDir dir;
        ProfileSaveFile file(dir.path());
        std::filesystem::create_directories(file.folderPath());
        c.make(file.dataPath());
        // lstat looks at the link itself, so in the device case the symlink is compared before and
        // after, not /dev/zero.
        struct stat before {};
        ASSERT_EQ(::lstat(file.dataPath().c_str(), &before), 0);
        LogCapture log;
        PlayerInfo p;
        {
            // The fault ends with this scope. The save further down must therefore fail because
            // the file is being kept, not because the fault is still there.
            std::optional<testing::FailingIo> faults;
            if (c.injectReadError) faults.emplace(0, EIO, 0);
            // Opening a FIFO for reading can block for ever without a writer, and /dev/zero has no
            // end. The opening is tried under a time limit first, so a hang becomes a failed check
            // instead of a stuck test run.
            ASSERT_TRUE(testing::returnsWithin(std::chrono::seconds(5), [&] {
                ProfileSaveFile(dir.path()).openOrCreate();
            })) << "opening hangs";
            p = file.openOrCreate();
        }
        EXPECT_EQ(p, freshProfile());
        EXPECT_TRUE(file.keepsUnreadableFile());
        // True before any save is called: the fresh profile of this run is not on disk.
        EXPECT_TRUE(file.lastSaveFailed());
        // The file is opened twice above, so the number of lines has only a lower bound.
        ASSERT_GE(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[1], "load playerInfo from data file");
        EXPECT_EQ(log.lines()[2].rfind("ERROR: save file " + file.dataPath().string() + " cannot be read (", 0), 0u)
            << log.lines()[2];
        EXPECT_NE(log.lines()[2].find(c.reason), std::string::npos) << log.lines()[2];
        // No new file is announced, since the path is still taken.
        EXPECT_EQ(log.count("create playerInfo data file"), 0);
        p.coin = 99;
        // The refusal lasts beyond the opening, for as long as this object keeps the unreadable
        // file.
        EXPECT_THROW(file.save(p), StorageError);
        struct stat after {};
        ASSERT_EQ(::lstat(file.dataPath().c_str(), &after), 0);
        // A file replaced by a rename would have another inode even with the same content, so this
        // rules out a rewrite as well as a move.
        EXPECT_EQ(after.st_ino, before.st_ino); // the very same file, untouched
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_FALSE(std::filesystem::exists(SetAsideFile::copyPath(file.dataPath(), 1)));
        std::filesystem::permissions(file.dataPath(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
    // Once the file reads again, the next start has the progress back.
    TempDir dir;
    ProfileSaveFile file(dir.path());
    std::filesystem::create_directories(file.folderPath());
    AtomicFile::write(file.dataPath(), testing::fixtureBytes("typical"));
    {
        // Valid bytes behind a failing read. If this start had replaced or moved the file, the
        // next one would return a fresh profile instead of the fixture's.
        testing::FailingIo faults(0, EIO, 0);
        ProfileSaveFile(dir.path()).openOrCreate();
    }
    EXPECT_EQ(testing::sortedProfile(ProfileSaveFile(dir.path()).openOrCreate()), testing::fixtureProfile("typical"));
}

// A full disk at the first start: no exception, the fresh profile is there, the failure is known;
// the first save that works writes it.
TEST(ProfileSaveFile, AFailedFirstSaveIsReportedAndTheNextSaveWritesTheProfile) {
    TempDir dir;
    ProfileSaveFile file(dir.path());
    PlayerInfo p;
    {
        // Every write from here to the end of the scope meets a full disk, both the one inside the
        // opening and the explicit save.
        auto full = testing::FailingIo::fullDisk();
        LogCapture log;
        ASSERT_NO_THROW(p = file.openOrCreate());
        EXPECT_EQ(p, freshProfile());
        EXPECT_TRUE(file.lastSaveFailed());
        EXPECT_EQ(log.lines().back().rfind("ERROR: cannot save the fresh profile: cannot write ", 0), 0u)
            << log.lines().back();
        EXPECT_NE(log.lines().back().find("No space left on device"), std::string::npos);
        // A failed first write must not leave a partial file, which the next start would take for
        // a broken profile.
        EXPECT_FALSE(std::filesystem::exists(file.dataPath()));
        p.coin = 50;
        EXPECT_THROW(file.save(p), StorageError);
    }
    // The same object is used after the disk has room again. The opening does not have to be
    // repeated, and the newest coin value is the one written.
    p.coin = 75;
    file.save(p);
    EXPECT_FALSE(file.lastSaveFailed());
    EXPECT_EQ(ProfileSaveFile::loadFile(file.dataPath()).coin, 75);
    // The only entry is data.bin itself: the two failed writes have left no temporary files
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.folderPath()), {}), 1);
}

// Two games running at once, each starting and saving over and over: every save succeeds, and the
// file always holds one of the profiles written.
TEST(ProfileSaveFile, TwoRunningGamesSavingAtOnceNeverFail) {
    TempDir dir;
    ProfileSaveFile(dir.path()).openOrCreate();
    // Must stay at 1000 or below, because the coin value packs the child's number and the save's
    // number as c * 1000 + i.
    constexpr int kSaves = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Failures travel to the parent as the exit status, which holds just eight bits, hence
            // the cap of 255. The child ends with _exit so that it never runs on into the parent's
            // remaining checks.
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) {
                ProfileSaveFile file(dir.path()); // a start: opens, clears stale temporaries
                PlayerInfo p = file.openOrCreate();
                // A start also counts as failed if its own save did not work, although
                // openOrCreate throws nothing for that.
                if (file.lastSaveFailed()) ++failures;
                p.coin = c * 1000 + i;
                // The list length follows from the coin value: child 1 at i = 45 writes coin 1045
                // and five items.
                p.unlockedMapList->assign(static_cast<size_t>(i % 40), c);
                try {
                    file.save(p);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            ::_exit(failures > 255 ? 255 : failures);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that crashed has no exit status to read, so this has to hold before the next
        // check.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed in one game";
    }
    PlayerInfo p = ProfileSaveFile::loadFile(ProfileSaveFile(dir.path()).dataPath());
    // Takes the save number back out of the coin: 1045 % 1000 = 45 and 45 % 40 = 5 items. A file
    // made of two different saves would most likely break this.
    EXPECT_EQ(static_cast<int>(p.unlockedMapList->size()), (p.coin % 1000) % 40);
}

// A save file kept elsewhere through a link stays linked after saves.
TEST(ProfileSaveFile, ALinkedSaveFileIsWrittenThroughToItsTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir / "cloud");
    ProfileSaveFile file(dir / "game");
    std::filesystem::create_directories(file.folderPath());
    AtomicFile::write(dir / "cloud" / "profile.bin", testing::fixtureBytes("typical"));
    std::filesystem::create_symlink(dir / "cloud" / "profile.bin", file.dataPath());
    PlayerInfo p = file.openOrCreate();
    EXPECT_EQ(p.coin, 1620);
    p.coin += 1;
    file.save(p);
    // A save that renamed a new file over this path would turn the link into a plain file and
    // leave the target at its old content.
    EXPECT_TRUE(std::filesystem::is_symlink(file.dataPath()));
    // Reads the target directly: 1620 from the fixture plus the one coin added.
    EXPECT_EQ(ProfileSaveFile::loadFile(dir / "cloud" / "profile.bin").coin, 1621);
}

} // namespace
} // namespace tb
