// The navigation mesh of a mission is baked as its scene loads, before the first frame, so no
// enemy's first steps wait for it mid-fight. The program run for no frames at all leaves the baked
// mesh in its cache folder for every catalog mission.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/game/GameProgram.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb::gametest {
namespace {

TEST(NavBakeGame, EveryMissionsMeshIsBakedBeforeTheFirstFrame) {
    const int missions = shipped::missionCount();
    ASSERT_GT(missions, 0);
    const fs::path dir = fs::temp_directory_path() / ("tankbattle-navbake-" + std::to_string(::getpid()));
    for (int mission = 1; mission <= missions; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        fs::remove_all(dir);
        const ProgramRun r = run("--headless --mission " + std::to_string(mission) + " --frames 0 --data-dir " +
                                 dir.string());
        ASSERT_EQ(r.status, 0) << r.output;
        int baked = 0;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(dir / "navcache", ec)) {
            EXPECT_EQ(e.path().extension(), ".bin") << e.path();
            EXPECT_GT(e.file_size(), 0u) << e.path();
            ++baked;
        }
        EXPECT_FALSE(ec) << ec.message();
        EXPECT_EQ(baked, 1) << "one mesh for the mission's scene, baked with no frame run";
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace tb::gametest
