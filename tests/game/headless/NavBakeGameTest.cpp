// The navigation mesh of a mission is in place before the first frame, so no enemy's first steps wait
// for it mid-fight. The catalog's missions come with their meshes baked (assets/NavMeshes): a first
// run reads its mission's mesh and writes no cache. Without them the mesh is baked as the scene
// loads: the program run for no frames at all leaves it in its cache folder, the shipped bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb::gametest {
namespace {

const fs::path kShipped = fs::path(TB_SOURCE_ASSET_DIR) / "NavMeshes";

TEST(NavBakeGame, EveryMissionsMeshIsBakedBeforeTheFirstFrame) {
    const int missions = shipped::missionCount();
    ASSERT_GT(missions, 0);
    const fs::path dir = fs::temp_directory_path() / ("tankbattle-navbake-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The game's assets but for the shipped meshes.
    const fs::path assets = linkedAssetCopy(dir / "assets", {});
    ASSERT_TRUE(fs::is_symlink(assets / "NavMeshes"));
    fs::remove(assets / "NavMeshes");
    const fs::path data = dir / "data";
    for (int mission = 1; mission <= missions; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        fs::remove_all(data);
        const ProgramRun r = runProgram("TANKBATTLE_ASSETS=" + assets.string(),
                                        "--headless --mission " + std::to_string(mission) + " --frames 0 --data-dir " +
                                            data.string());
        ASSERT_EQ(r.status, 0) << r.output;
        int baked = 0;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(data / "navcache", ec)) {
            EXPECT_EQ(e.path().extension(), ".bin") << e.path();
            EXPECT_EQ(readText(e.path()), readText(kShipped / e.path().filename())) << "the shipped mesh's bytes";
            ++baked;
        }
        EXPECT_FALSE(ec) << ec.message();
        EXPECT_EQ(baked, 1) << "one mesh for the mission's scene, baked with no frame run";
    }
    fs::remove_all(dir);
}

TEST(NavBakeGame, AFirstRunOfAMissionReadsItsShippedMeshAndWritesNoCache) {
    const fs::path data = fs::temp_directory_path() / ("tankbattle-navread-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const fs::path log = data.string() + ".log";
    const ProgramRun r =
        run("--headless --autopilot --mission 1 --frames 400 --data-dir " + data.string() + " --log " + log.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(data / "navcache")) << "nothing baked: the mesh came with the game";
    EXPECT_EQ(readText(log).find("ERROR: "), std::string::npos) << readText(log);
    fs::remove_all(data);
    fs::remove(log);
}

} // namespace
} // namespace tb::gametest
