/*
 * Checks how the data folder is chosen from the environment, and that an explicit path overrides
 * it until reset. The override outlives a single test, so each test resets it, and the environment
 * is changed only within a scope.
 */
#include <gtest/gtest.h>

#include "platform/storage/DataDirectory.h"
#include "platform/storage/StorageError.h"
#include "tests/platform/storage/TempDir.h"

#include <fstream>

namespace tb {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(DataDirectory, DefaultsToXdgDataHomeThenHome) {
    // Drops an override an earlier test may have left; with one in place the environment would not
    // be consulted.
    DataDirectory::reset();
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/x/data");
        ScopedEnv home("HOME", "/h");
        EXPECT_EQ(DataDirectory::path(), "/x/data/tankbattle");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/h");
        EXPECT_EQ(DataDirectory::path(), "/h/.local/share/tankbattle");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir"); // not absolute: ignored, as the XDG spec says
        ScopedEnv home("HOME", "/h");
        EXPECT_EQ(DataDirectory::path(), "/h/.local/share/tankbattle");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", nullptr); // from the password database
        EXPECT_TRUE(DataDirectory::path().is_absolute());
        EXPECT_EQ(DataDirectory::path().filename(), "tankbattle");
    }
}

TEST(DataDirectory, SetOverridesAndEnsureCreates) {
    TempDir dir;
    DataDirectory::set(dir / "a" / "b");
    EXPECT_EQ(DataDirectory::path(), dir / "a" / "b");
    // set() only records the path; the folders appear with ensure().
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    EXPECT_EQ(DataDirectory::ensure(), dir / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
    // A regular file in the folder's place cannot be turned into a folder, so ensure() must throw.
    std::ofstream(dir / "file") << "x";
    DataDirectory::set(dir / "file");
    EXPECT_THROW(DataDirectory::ensure(), StorageError);
    DataDirectory::reset();
    EXPECT_EQ(DataDirectory::path(), DataDirectory::defaultPath());
}

} // namespace
} // namespace tb
