/*
 * Runs NavMeshCache against real folders: getOrBuild loads the file named after the builder's
 * content hash, or bakes and stores one when that file is absent or unusable. The tests read the
 * folder directly to check what was written, and spoil it on purpose to check that a cache problem
 * costs a rebuild and never the mesh. Each test has its own temporary folder, so no state passes
 * between them except the shared mainMap() mesh.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "NavTestMaps.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshCache.h"

namespace tb {
using namespace navtest;
namespace fs = std::filesystem;

namespace {
// Names the folder by process and test, so parallel runs don't collide, and must therefore be made
// inside a running test. It clears leftovers but does not create the folder. The destructor also
// cleans up when an ASSERT returns early.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("tb-navcache-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// A file that can't be opened reads as empty.
std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts folders as well as files, without descending, and throws if the folder doesn't exist.
int filesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}
} // namespace

TEST(NavMeshCache, BuildsOnceThenLoadsTheSameBytes) {
    TempDir dir;
    // Neither level exists yet, so storing has to create both.
    NavMeshCache cache(dir.path / "nested" / "navcache");
    const NavMeshBuilder builder = mainMapBuilder();

    // Starts at the opposite of the expected answer, so a call that never sets it fails the test.
    // The first call's false does the same for the second.
    bool fromCache = true;
    auto first = cache.getOrBuild(builder, &fromCache);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(fromCache);
    const fs::path file = cache.fileFor(builder.contentHash());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(filesIn(cache.folder()), 1) << "no temporary file left behind";
    EXPECT_EQ(readFile(file), first->bytes());

    auto second = cache.getOrBuild(builder, &fromCache);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(fromCache);
    EXPECT_EQ(second->bytes(), first->bytes());
    EXPECT_EQ(second->contentHash(), builder.contentHash());
    EXPECT_EQ(file.filename().string(), "navmesh-" + NavMeshBuilder::hashHex(builder.contentHash()) + ".bin");
}

TEST(NavMeshCache, ChangedGeometryIsAMissAndGetsItsOwnFile) {
    TempDir dir;
    NavMeshCache cache(dir.path);
    NavMeshBuilder builder = mainMapBuilder();
    bool fromCache = true;
    ASSERT_NE(cache.getOrBuild(builder, &fromCache), nullptr);
    const std::uint64_t before = builder.contentHash();

    // The same builder grows in place, so its hash has to be worked out from the current geometry.
    builder.addBox(glm::vec3(-20, 1, 20), glm::vec3(4, 2, 4));
    EXPECT_NE(builder.contentHash(), before);
    auto changed = cache.getOrBuild(builder, &fromCache);
    ASSERT_NE(changed, nullptr);
    EXPECT_FALSE(fromCache);
    EXPECT_FALSE(changed->isOnMesh({-20, 0, 20}));
    // The older mesh's file stays beside the new one.
    EXPECT_EQ(filesIn(dir.path), 2);
}

TEST(NavMeshCache, ACorruptFileIsRebuiltAndReplaced) {
    TempDir dir;
    NavMeshCache cache(dir.path);
    const NavMeshBuilder builder = mainMapBuilder();
    auto good = cache.getOrBuild(builder);
    ASSERT_NE(good, nullptr);
    const fs::path file = cache.fileFor(builder.contentHash());
    {
        // The block closes the stream, so the junk is on disk before the cache reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "not a navmesh";
    }
    EXPECT_EQ(cache.load(builder.contentHash()), nullptr);
    bool fromCache = true;
    auto rebuilt = cache.getOrBuild(builder, &fromCache);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(fromCache);
    EXPECT_EQ(rebuilt->bytes(), good->bytes());
    EXPECT_EQ(readFile(file), good->bytes());
}

TEST(NavMeshCache, AFileUnderTheWrongHashIsAMiss) {
    TempDir dir;
    NavMeshCache cache(dir.path);
    auto mesh = mainMap();
    ASSERT_TRUE(cache.store(*mesh));
    // The copy is a whole, valid mesh whose name differs by the hash's lowest bit. Only comparing
    // the hash inside the mesh with the one asked for can turn it down.
    fs::copy_file(cache.fileFor(mesh->contentHash()), cache.fileFor(mesh->contentHash() ^ 1));
    EXPECT_NE(cache.load(mesh->contentHash()), nullptr);
    EXPECT_EQ(cache.load(mesh->contentHash() ^ 1), nullptr);
}

TEST(NavMeshCache, AnUnwritableFolderStillGivesTheMesh) {
    TempDir dir;
    // TempDir leaves the folder unmade, and the plain file below needs it. A file in the path
    // blocks the store even for root, which permission bits would not.
    fs::create_directories(dir.path);
    { std::ofstream(dir.path / "file") << "x"; }
    NavMeshCache cache(dir.path / "file" / "sub"); // a folder under a plain file cannot exist
    std::string error;
    EXPECT_FALSE(cache.store(*mainMap(), &error));
    EXPECT_FALSE(error.empty());
    bool fromCache = true;
    EXPECT_NE(cache.getOrBuild(mainMapBuilder(), &fromCache), nullptr);
    EXPECT_FALSE(fromCache);
}

TEST(NavMeshCache, AFolderInTheCacheFilesPlaceIsIgnoredWithAnError) {
    TempDir dir;
    NavMeshCache cache(dir.path);
    const NavMeshBuilder builder = mainMapBuilder();
    const fs::path file = cache.fileFor(builder.contentHash());
    // Also creates the cache folder itself, as the parent.
    fs::create_directories(file);
    LogCapture log;
    bool fromCache = true;
    EXPECT_NE(cache.getOrBuild(builder, &fromCache), nullptr);
    EXPECT_FALSE(fromCache);
    ASSERT_FALSE(log.lines().empty());
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(log.lines()[0].rfind("ERROR: navmesh cache: ignoring " + file.string() + ": ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("is a directory"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::is_directory(file)) << "never deleted in the cache's stead";
    // The one entry is the blocking folder itself.
    EXPECT_EQ(filesIn(dir.path), 1) << "no temp file left behind";
}

} // namespace tb
