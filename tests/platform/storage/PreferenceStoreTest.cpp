/*
 * Checks how PreferenceStore keeps typed settings in a JSON file, mostly by saving with one store
 * and reading with a second one on the same path. Each test works in its own TempDir, and
 * LogCapture collects what the store logs. Two kinds of bad file are kept apart: one that is read
 * but makes no sense is renamed and replaced on the next save, while one that cannot be read whole
 * stays put and makes save() throw.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/StorageError.h"
#include "tests/platform/storage/TempDir.h"

#include <cmath>
#include <fstream>

namespace tb {
namespace {

using testing::TempDir;

TEST(PreferenceStore, AbsentKeysReadAsTheirDefaults) {
    TempDir dir;
    // The capture starts before the store is built, so messages from loading are caught as well. A
    // missing file must not log anything.
    LogCapture log;
    PreferenceStore prefs(dir / "prefs.json");
    EXPECT_FALSE(prefs.hasKey("MusicVolume"));
    EXPECT_EQ(prefs.getFloat("MusicVolume", 1.0f), 1.0f);
    EXPECT_EQ(prefs.getInt("AutoAim", 1), 1);
    EXPECT_EQ(prefs.getInt("QualityLevel", 5), 5);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")); // nothing is written until save()
}

TEST(PreferenceStore, SetGetSaveAndReload) {
    TempDir dir;
    // The folder "sub" does not exist yet, so save() has to create it.
    auto file = dir / "sub" / "prefs.json";
    {
        PreferenceStore prefs(file);
        // 0.1f has no exact binary form, so the number text in the file must hold enough digits to
        // give back the same float.
        prefs.setFloat("MusicVolume", 0.1f);
        // Stored zeros are read back below with a default of 1, which tells a saved 0 from an
        // absent key.
        prefs.setFloat("SFXVolume", 0.0f);
        prefs.setInt("AutoAim", 0);
        prefs.setInt("QualityLevel", 3);
        prefs.setInt("Odd \"key\"/é", -7);
        EXPECT_TRUE(prefs.hasKey("AutoAim"));
        EXPECT_EQ(prefs.getInt("AutoAim", 1), 0);
        prefs.save();
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.getFloat("MusicVolume", 1.0f), 0.1f); // bit-exact
    EXPECT_EQ(again.getFloat("SFXVolume", 1.0f), 0.0f);
    EXPECT_EQ(again.getInt("AutoAim", 1), 0);
    EXPECT_EQ(again.getInt("QualityLevel", 5), 3);
    EXPECT_EQ(again.getInt("Odd \"key\"/é", 0), -7);
    again.deleteKey("AutoAim");
    EXPECT_FALSE(again.hasKey("AutoAim"));
    again.deleteAll();
    EXPECT_FALSE(again.hasKey("QualityLevel"));
}

TEST(PreferenceStore, AKeyHasOneType) {
    TempDir dir;
    PreferenceStore prefs(dir / "p.json");
    prefs.setInt("k", 4);
    // Reading with the other type gives the caller's default, not a converted 4. Setting the float
    // then replaces the integer, so getInt falls back to -1.
    EXPECT_EQ(prefs.getFloat("k", 9.5f), 9.5f);
    prefs.setFloat("k", 2.5f);
    EXPECT_EQ(prefs.getInt("k", -1), -1);
    EXPECT_EQ(prefs.getFloat("k", 0.0f), 2.5f);
    EXPECT_TRUE(prefs.hasKey("k"));
}

TEST(PreferenceStore, InfinityIsStoredAsTheLargestFloat) {
    TempDir dir;
    PreferenceStore prefs(dir / "p.json");
    // JSON has no way to write infinity. The sign is kept: minus infinity comes back as the lowest
    // finite float.
    prefs.setFloat("inf", -INFINITY);
    prefs.save();
    PreferenceStore again(dir / "p.json");
    EXPECT_EQ(again.getFloat("inf", 0.0f), std::numeric_limits<float>::lowest());
}

TEST(PreferenceStore, TheDefaultFileIsInTheDataDirectory) {
    TempDir dir;
    DataDirectory::set(dir / "data");
    PreferenceStore prefs;
    EXPECT_EQ(prefs.file(), dir / "data" / "prefs.json");
    prefs.setInt("AutoAim", 1);
    prefs.save();
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.json"));
    // The directory setting is static and outlives this test, while its folder is deleted with
    // dir, so it has to be put back.
    DataDirectory::reset();
}

TEST(PreferenceStore, AnUnreadableFileGivesDefaultsOneErrorAndIsSetAside) {
    struct Case {
        const char* content;
        const char* reason;
    };
    // The rows fail at different depths: syntax, the top-level type, a value's type or range, a
    // key in both sections, and an unknown section. 99999999999 is a valid JSON integer but above
    // the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"{not json", "parse error"},
        {"[1, 2]", "not a JSON object"},
        {"{\"ints\": {\"AutoAim\": 1.5}}", "\"AutoAim\" is not an integer"},
        {"{\"ints\": {\"AutoAim\": 99999999999}}", "\"AutoAim\" is out of range"},
        {"{\"floats\": {\"MusicVolume\": \"loud\"}}", "\"MusicVolume\" is not a number"},
        {"{\"ints\": {\"a\": 1}, \"floats\": {\"a\": 1.0}}", "\"a\" is both an integer and a float"},
        {"{\"strings\": {}}", "unknown section \"strings\""},
        {"", "parse error"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto file = dir / "prefs.json";
        {
            std::ofstream out(file);
            out << c.content;
        }
        // With .bad.1 already taken, the rejected file must move on to .bad.2 instead of
        // overwriting the older one.
        std::ofstream(dir / "prefs.json.bad.1") << "older";
        LogCapture log;
        PreferenceStore prefs(file);
        EXPECT_EQ(prefs.getInt("AutoAim", 1), 1) << c.content;
        ASSERT_EQ(log.lines().size(), 1u) << c.content;
        const std::string& line = log.lines()[0];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(line.rfind("ERROR: preference file " + file.string() + " is unreadable (", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(AtomicFile::readText(dir / "prefs.json.bad.2"), c.content);
        EXPECT_EQ(AtomicFile::readText(dir / "prefs.json.bad.1"), "older"); // kept beside it
        // Once the bad file is moved away the store works normally: the saved 0 is read back
        // instead of the default 1.
        prefs.setInt("AutoAim", 0);
        prefs.save();
        EXPECT_EQ(PreferenceStore(file).getInt("AutoAim", 1), 0);
    }
}

// A file that is not read whole may hold good settings: defaults for this run, one error line, and
// the file is neither moved nor replaced.
TEST(PreferenceStore, AFileThatCannotBeReadWholeIsKeptAsItIs) {
    TempDir dir;
    std::filesystem::create_directories(dir / "folder" / "prefs.json" / "x");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.json");
        big << "{\"ints\": {\"AutoAim\": 0}, \"floats\": {}}";
    }
    // Growing the file pads it with zero bytes to one byte over the limit. Its start still says
    // AutoAim is 0, so reading the default 1 below shows that none of it was used.
    std::filesystem::resize_file(dir / "big.json", PreferenceStore::kMaxFileBytes + 1);
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    const Case cases[] = {{dir / "folder" / "prefs.json", "is a directory"},
                          {dir / "fifo.json", "is not a regular file"},
                          {dir / "big.json", "is too large"}};
    for (const Case& c : cases) {
        LogCapture log;
        PreferenceStore prefs(c.file);
        EXPECT_EQ(prefs.getInt("AutoAim", 1), 1) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        prefs.setInt("AutoAim", 0);
        EXPECT_THROW(prefs.save(), StorageError) << c.file;
        EXPECT_FALSE(std::filesystem::exists(c.file.string() + ".bad.1")) << c.file;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "prefs.json" / "x"));
    EXPECT_EQ(std::filesystem::file_size(dir / "big.json"), PreferenceStore::kMaxFileBytes + 1);
}

} // namespace
} // namespace tb
