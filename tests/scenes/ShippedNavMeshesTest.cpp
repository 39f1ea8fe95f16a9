// The navigation meshes that come with the game (assets/NavMeshes, written by tools/bake_navmeshes)
// are what a fresh bake of each catalog mission gives, there is one for each mission and nothing else,
// and a mission whose mesh is shipped starts with it at once, baking nothing and writing no cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavigationSystem.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
const fs::path kShipped = fs::path(TB_SOURCE_ASSET_DIR) / "NavMeshes";
const char* const kRegenerate = "run build/tools/bake_navmeshes/bake_navmeshes after a mission's layout changes";

// The mesh input of a catalog mission's scene, as the game bakes it.
NavMeshBuilder missionInput(int mission) {
    Runtime runtime;
    NavigationSystem nav;
    runtime.addSystem(&nav);
    EXPECT_TRUE(runtime.loadSceneNow(shipped::missionScene(mission)));
    NavMeshBuilder input = nav.sceneInput();
    runtime.removeSystem(&nav);
    return input;
}

class ShippedNavMesh : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { registerAllComponents(); }
};

TEST_P(ShippedNavMesh, IsWhatAFreshBakeOfTheMissionGives) {
    const NavMeshBuilder input = missionInput(GetParam());
    ASSERT_FALSE(input.empty());
    const fs::path file = NavMeshCache(kShipped).fileFor(input.contentHash());
    ASSERT_TRUE(fs::is_regular_file(file)) << file << " is missing: " << kRegenerate;
    std::shared_ptr<NavMesh> shippedMesh = NavMeshCache(kShipped).load(input.contentHash());
    ASSERT_NE(shippedMesh, nullptr) << file;
    EXPECT_EQ(shippedMesh->bytes(), input.buildBytes()) << file << ": " << kRegenerate;
}

TEST_P(ShippedNavMesh, IsReadAsTheSceneLoadsWithNothingBakedOrCached) {
    const fs::path cache = fs::temp_directory_path() / ("tb_shipped_nav_" + std::to_string(::getpid()));
    fs::remove_all(cache);
    Runtime runtime;
    NavigationSystem nav;
    nav.setShippedFolder(kShipped);
    nav.setCacheFolder(cache);
    runtime.addSystem(&nav);
    ASSERT_TRUE(runtime.loadSceneNow(shipped::missionScene(GetParam())));
    EXPECT_FALSE(nav.meshBaking());
    EXPECT_TRUE(nav.meshReady()) << "read from the shipped meshes as the scene loaded";
    ASSERT_NE(nav.mesh(), nullptr);
    EXPECT_EQ(nav.mesh()->contentHash(), nav.sceneInput().contentHash());
    EXPECT_FALSE(fs::exists(cache)) << "nothing written to the data folder";
    runtime.removeSystem(&nav);
    fs::remove_all(cache);
}

INSTANTIATE_TEST_SUITE_P(AllMissions, ShippedNavMesh, ::testing::Range(1, shipped::missionCount() + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mission" + std::to_string(info.param);
                         });

// A shipped mesh that does not belong to the scene's input (another mission's under its name, or a
// file cut short) is not used: the scene bakes its own mesh and caches it.
TEST(ShippedNavMeshes, AShippedMeshThatDoesNotMatchItsInputIsNotUsed) {
    ASSERT_GE(shipped::missionCount(), 2);
    registerAllComponents();
    const NavMeshBuilder input = missionInput(1);
    const fs::path other = NavMeshCache(kShipped).fileFor(missionInput(2).contentHash());
    const fs::path own = NavMeshCache(kShipped).fileFor(input.contentHash());
    const fs::path dir = fs::temp_directory_path() / ("tb_shipped_bad_" + std::to_string(::getpid()));
    struct Fault {
        const char* what;
        std::function<void(const fs::path& file)> make;
    };
    const std::vector<Fault> faults = {
        {"another mission's mesh", [&](const fs::path& file) { fs::copy_file(other, file); }},
        {"the mission's own mesh cut short",
         [&](const fs::path& file) {
             fs::copy_file(own, file);
             fs::resize_file(file, fs::file_size(file) - 100);
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fs::remove_all(dir);
        fs::create_directories(dir / "shipped");
        const fs::path planted = NavMeshCache(dir / "shipped").fileFor(input.contentHash());
        fault.make(planted);
        Runtime runtime;
        NavigationSystem nav;
        nav.setShippedFolder(dir / "shipped");
        nav.setCacheFolder(dir / "cache");
        runtime.addSystem(&nav);
        ASSERT_TRUE(runtime.loadSceneNow(shipped::missionScene(1)));
        EXPECT_TRUE(nav.meshBaking());
        ASSERT_NE(nav.mesh(), nullptr);
        EXPECT_EQ(nav.mesh()->bytes(), input.buildBytes());
        EXPECT_TRUE(fs::is_regular_file(NavMeshCache(dir / "cache").fileFor(input.contentHash())));
        runtime.removeSystem(&nav);
    }
    fs::remove_all(dir);
}

TEST(ShippedNavMeshes, HoldOneMeshForEachMissionAndNothingElse) {
    registerAllComponents();
    std::set<fs::path> wanted;
    for (int mission = 1; mission <= shipped::missionCount(); ++mission)
        wanted.insert(NavMeshCache(kShipped).fileFor(missionInput(mission).contentHash()));
    std::set<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(kShipped)) found.insert(e.path());
    EXPECT_EQ(found, wanted) << kRegenerate;
}

} // namespace
} // namespace tb
