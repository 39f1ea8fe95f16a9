#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "NavTestMaps.h"
#include "platform/nav/NavMeshBake.h"
#include "platform/nav/NavMeshCache.h"

namespace tb {
using namespace navtest;
namespace fs = std::filesystem;

namespace {
fs::path freshFolder() {
    fs::path p = fs::temp_directory_path() / ("tb-navbake-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(p);
    return p;
}

std::vector<std::uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

// A bake on the worker gives the bytes of a bake on this thread, and the cache holds those bytes.
TEST(NavMeshBake, ABakeOnTheWorkerGivesTheBytesOfABakeHereAndStoresThem) {
    const fs::path folder = freshFolder();
    const std::uint64_t hash = mainMapBuilder().contentHash();
    NavMeshBake bake(mainMapBuilder(), folder / "navcache");
    EXPECT_TRUE(bake.pending());

    NavMeshBake::Result r = bake.take();
    EXPECT_FALSE(bake.pending());
    ASSERT_NE(r.mesh, nullptr) << r.error;
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.storeError.empty()) << r.storeError;
    EXPECT_EQ(r.mesh->contentHash(), hash);
    EXPECT_EQ(r.mesh->bytes(), mainMap()->bytes());
    EXPECT_EQ(readFile(NavMeshCache(folder / "navcache").fileFor(hash)), r.mesh->bytes());
    fs::remove_all(folder);
}

// What goes wrong comes back with the result rather than in the log (the worker never logs): a bake
// that fails, and a mesh that bakes but cannot be stored, which is still handed over.
TEST(NavMeshBake, AFailedBakeOrStoreComesBackWithTheResult) {
    struct Case {
        const char* what;
        std::function<NavMeshBuilder()> input;
        std::function<void(const fs::path& cache)> prepare;
        bool baked;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"nothing to bake", [] { return NavMeshBuilder(); }, [](const fs::path&) {}, false, false},
        {"nothing walkable",
         [] {
             NavMeshBuilder b;
             b.addBox(glm::vec3(0, 1, 0), glm::vec3(4, 2, 4));
             return b;
         },
         [](const fs::path&) {}, false, false},
        {"a file in the cache folder's place", [] { return mainMapBuilder(); },
         [](const fs::path& cache) {
             fs::create_directories(cache.parent_path());
             std::ofstream(cache) << "not a folder";
         },
         true, false},
        {"a folder in the cache file's place", [] { return mainMapBuilder(); },
         [](const fs::path& cache) {
             fs::create_directories(NavMeshCache(cache).fileFor(mainMapBuilder().contentHash()) / "inside");
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFolder();
        const fs::path cache = folder / "navcache";
        c.prepare(cache);
        NavMeshBake::Result r = NavMeshBake(c.input(), cache).take();
        EXPECT_EQ(r.mesh != nullptr, c.baked);
        EXPECT_EQ(r.error.empty(), c.baked) << r.error;
        EXPECT_EQ(r.storeError.empty(), c.stored || !c.baked) << r.storeError;
        if (r.mesh) {
            EXPECT_EQ(r.mesh->bytes(), mainMap()->bytes());
        }
        EXPECT_FALSE(fs::is_regular_file(NavMeshCache(cache).fileFor(c.input().contentHash())));
        fs::remove_all(folder);
    }
}

// A bake dropped while it runs (the scene left, the game quit) is waited for: two bakes of one input
// into one folder, both dropped, leave one whole file that loads and no temporary beside it.
TEST(NavMeshBake, ABakeDroppedWhileRunningLeavesNoHalfWrittenFile) {
    const fs::path folder = freshFolder();
    const NavMeshBuilder builder = mainMapBuilder();
    {
        NavMeshBake dropped(builder, folder);
        NavMeshBake replaced(builder, folder);
        replaced = NavMeshBake(); // waits for the first of the two, then holds none
        EXPECT_FALSE(replaced.pending());
    }
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(e.path(), NavMeshCache(folder).fileFor(builder.contentHash()));
    }
    EXPECT_EQ(files, 1);
    std::shared_ptr<NavMesh> stored = NavMeshCache(folder).load(builder.contentHash());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bytes(), mainMap()->bytes());
    fs::remove_all(folder);
}

} // namespace tb
