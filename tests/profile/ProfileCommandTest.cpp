/*
 * Runs the profile command inside the test process, with string streams in place of the console,
 * and checks its exit status, its output and the files it leaves. Show turns a save file into JSON
 * and import turns JSON into a save file, so several tests send a profile through both. Status 0
 * means success, 1 a failure with the files or their contents, and 2 wrong arguments. Tests that
 * use the default location point DataDirectory at a temporary directory first and reset it at the
 * end, since the setting outlives a single call.
 */
#include <gtest/gtest.h>

#include "app/ProfileCommand.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "profile/ProfileJson.h"
#include "profile/ProfileSaveFile.h"
#include "profile/SaveFileSettings.h"
#include "tests/platform/storage/TempDir.h"
#include "tests/profile/Fixtures.h"

#include <sstream>

namespace tb {
namespace {

using testing::TempDir;

struct CommandRun {
    int status;
    std::string out, err;
};

// The arguments start at the subcommand, without the program's name or the word profile.
CommandRun run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = runProfileCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(ProfileCommand, ShowPrintsTheSaveFileAsJson) {
    auto fixture = testing::fixturePath("typical", ".bin").string();
    CommandRun r = run({"show", fixture});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty());
    // The output is parsed back instead of compared as text, so the test does not depend on
    // spacing or member order beyond the one line checked below.
    EXPECT_EQ(profileFromJsonText(r.out), testing::fixtureProfile("typical"));
    EXPECT_NE(r.out.find("\"coin\": 1620"), std::string::npos) << r.out; // readable: indented
}

TEST(ProfileCommand, ShowDefaultsToTheDataDirectory) {
    TempDir dir;
    DataDirectory::set(dir.path());
    CommandRun missing = run({"show"});
    EXPECT_EQ(missing.status, 1);
    // The path appears twice: once from the command, which names the file it worked on, and once
    // from the error raised on opening it.
    EXPECT_EQ(missing.err, "tankbattle profile show: " + (dir / "Data" / "data.bin").string() + ": cannot open " +
                               (dir / "Data" / "data.bin").string() + ": No such file or directory\n");
    ProfileSaveFile(dir.path()).openOrCreate();
    CommandRun r = run({"show"});
    EXPECT_EQ(r.status, 0);
    // A newly created save holds the initialized profile, with empty collections, not the default
    // one, where they are absent.
    PlayerInfo fresh;
    fresh.init();
    EXPECT_EQ(profileFromJsonText(r.out), fresh);
    DataDirectory::reset();
}

TEST(ProfileCommand, ShowRejectsWhatIsNotAProfileInOneLine) {
    TempDir dir;
    AtomicFile::write(dir / "junk.bin", std::string_view("not a save file"));
    CommandRun r = run({"show", (dir / "junk.bin").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("NRBF: "), std::string::npos) << r.err;
}

TEST(ProfileCommand, ImportWritesASaveFileThatShowReadsBack) {
    TempDir dir;
    PlayerInfo p = testing::fixtureProfile("random3");
    AtomicFile::write(dir / "p.json", profileToJsonText(p, 2));
    // Nothing has created the directory out, so import has to create it along with the file.
    CommandRun r = run({"import", (dir / "p.json").string(), (dir / "out" / "save.bin").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(ProfileSaveFile::loadFile(dir / "out" / "save.bin"), p);
    EXPECT_EQ(profileFromJsonText(run({"show", (dir / "out" / "save.bin").string()}).out), p);
    // Into the data directory by default; the fixture's text profile gives the fixture's bytes, under
    // the game's library name.
    DataDirectory::set(dir / "data");
    AtomicFile::write(dir / "typical.json", profileToJsonText(testing::fixtureProfile("typical")));
    EXPECT_EQ(run({"import", (dir / "typical.json").string()}).status, 0);
    // The expected bytes come from the fixture itself: decoded with its layout, given the game's
    // library name and encoded again. Import sees nothing but the JSON, so it has to arrive at the
    // same capacities and versions without that layout.
    PlayerInfoLayout mono;
    PlayerInfo fromMono = PlayerInfoCodec::decode(testing::fixtureBytes("typical"), &mono);
    mono.libraryName = SaveFileSettings::gameLibraryName();
    EXPECT_EQ(AtomicFile::read(dir / "data" / "Data" / "data.bin"), PlayerInfoCodec::encode(fromMono, &mono));
    DataDirectory::reset();
}

// The reader bounds what it takes (ProfileSaveFile::kMaxFileBytes, the NRBF value count); import
// must not write a file beyond them, which every later start would refuse.
TEST(ProfileCommand, ImportRefusesProfilesTheReaderWouldReject) {
    TempDir dir;
    auto save = (dir / "save.bin").string();
    PlayerInfo small = testing::fixtureProfile("typical");
    AtomicFile::write(dir / "small.json", profileToJsonText(small));
    ASSERT_EQ(run({"import", (dir / "small.json").string(), save}).status, 0);
    // The stream stores a list's whole capacity, which doubles from 4. So 1,100,000 items need an
    // array of 2,097,152, or 8,388,608 bytes, and one item more than 2,097,152 needs an array of
    // 4,194,304.
    for (size_t entries : {size_t{2'097'153}, size_t{1'100'000}}) {
        PlayerInfo huge = small;
        huge.unlockedMapList = std::vector<int32_t>(entries, 7);
        AtomicFile::write(dir / "huge.json", profileToJsonText(huge));
        CommandRun r = run({"import", (dir / "huge.json").string(), save});
        EXPECT_EQ(r.status, 1) << entries;
        EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
        EXPECT_EQ(ProfileSaveFile::loadFile(save), small) << entries; // the old file stays
    }
}

TEST(ProfileCommand, ImportRejectsBadJsonAndKeepsTheOldFile) {
    TempDir dir;
    auto save = (dir / "save.bin").string();
    AtomicFile::write(dir / "good.json", profileToJsonText(PlayerInfo{}));
    ASSERT_EQ(run({"import", (dir / "good.json").string(), save}).status, 0);
    AtomicFile::write(dir / "bad.json", std::string_view(R"({"coin": "lots"})"));
    CommandRun r = run({"import", (dir / "bad.json").string(), save});
    EXPECT_EQ(r.status, 1);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // the error must begin with the command and the JSON file at fault.
    EXPECT_EQ(r.err.rfind("tankbattle profile import: " + (dir / "bad.json").string() + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(ProfileSaveFile::loadFile(save), PlayerInfo{});
    CommandRun missing = run({"import", (dir / "none.json").string(), save});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
    // The target is an existing directory. The arguments are well formed, so the failed write
    // gives status 1, not 2.
    CommandRun unwritable = run({"import", (dir / "good.json").string(), dir.path().string()});
    EXPECT_EQ(unwritable.status, 1);
}

TEST(ProfileCommand, BadArgumentsGiveUsageAndStatus2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"show", "a", "b"}, {"import"}, {"import", "a", "b", "c"}, {"show", ""}}) {
        // An empty file name counts as a wrong argument; it does not select the default file as
        // leaving the name out does.
        CommandRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: tankbattle profile show [FILE]"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Help that was asked for is a success and goes to the normal output, while usage after a
    // mistake goes to the error stream.
    CommandRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

} // namespace
} // namespace tb
