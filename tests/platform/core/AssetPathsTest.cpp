/*
 * Checks how the asset root is chosen from an explicit override, the running program's path and
 * the source tree compiled in as TB_SOURCE_ASSET_DIR. Each test lays out a make-believe
 * installation in a temporary directory, hands findAssetRoot the program's path and compares the
 * folder it returns. The program file itself is not created, so the lookup has to work from the
 * path and the folders around it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/AssetPaths.h"
#include "tests/platform/storage/TempDir.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A program installed under `prefix`: <prefix>/bin/tankbattle, with or without its assets.
fs::path installProgram(const fs::path& prefix, bool withAssets) {
    fs::create_directories(prefix / "bin");
    if (withAssets) fs::create_directories(prefix / "share" / "tankbattle" / "Scenes");
    return prefix / "bin" / "tankbattle";
}

TEST(AssetPaths, InstalledProgramFindsItsAssetsUnderAnyPrefix) {
    TempDir dir;
    // The prefixes are relative on purpose: joining an absolute one with operator/ would drop
    // `dir` and write outside the temporary directory.
    for (const char* prefix : {"usr", "opt/games/tank battle", "home/player/.local"}) {
        fs::path exe = installProgram(dir / prefix, true);
        EXPECT_EQ(findAssetRoot("", exe), dir / prefix / "share" / "tankbattle") << prefix;
    }
}

TEST(AssetPaths, OverrideWinsAndBuildFolderFallsBackToTheSourceTree) {
    TempDir dir;
    fs::path installed = installProgram(dir / "usr", true);
    fs::path buildFolder = installProgram(dir / "build", false);
    const fs::path source = TB_SOURCE_ASSET_DIR;

    EXPECT_EQ(findAssetRoot("/elsewhere/assets", installed), "/elsewhere/assets");
    EXPECT_EQ(findAssetRoot("", buildFolder), source);
    EXPECT_EQ(findAssetRoot("", fs::path()), source); // no /proc to ask

    // A plain file where the assets folder belongs is not an installation.
    fs::create_directories(dir / "odd" / "bin");
    fs::create_directories(dir / "odd" / "share");
    { std::ofstream(dir / "odd" / "share" / "tankbattle") << "x"; }
    EXPECT_EQ(findAssetRoot("", dir / "odd" / "bin" / "tankbattle"), source);
}

} // namespace
} // namespace tb
