// A tank driving at full speed is drawn a little further on every frame, at 60 and at 144 frames a
// second, and the camera follows it just as smoothly; the dump's own position stays the simulated
// pose, which moves only in physics steps.
#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class DrawnMotion : public ProgramTest {};

struct Track {
    std::vector<float> drawnTank, drawnRig, steppedTank;
};

TEST_F(DrawnMotion, TheDrivingTankAndTheCameraMoveOnEveryFrame) {
    const std::string script = std::string(kStartLine) + "4.0 key down W\n";
    for (int frameRate : {60, 144}) {
        SCOPED_TRACE(std::to_string(frameRate) + " frames a second");
        const double dt = 1.0 / frameRate;
        const long first = long(4.5 / dt);
        Track t;
        for (long frames = first; frames < first + 8; ++frames) {
            char dtText[32];
            std::snprintf(dtText, sizeof dtText, "%.10f", dt);
            GameRun r = play("--mission 1 --dt " + std::string(dtText) + " --frames " + std::to_string(frames), script);
            ASSERT_EQ(r.status, 0);
            const nlohmann::json* tank = r.object("PlayerTank1");
            const nlohmann::json* rig = r.object("CameraRig");
            ASSERT_TRUE(tank && rig);
            ASSERT_TRUE(tank->contains("drawnPosition") && rig->contains("drawnPosition"));
            t.drawnTank.push_back((*tank)["drawnPosition"][2].get<float>());
            t.drawnRig.push_back((*rig)["drawnPosition"][2].get<float>());
            t.steppedTank.push_back((*tank)["position"][2].get<float>());
        }
        const float step = float(16.0 * dt); // the player's tank drives at 16 units a second
        int steppedStill = 0;
        for (size_t i = 1; i < t.drawnTank.size(); ++i) {
            EXPECT_NEAR(t.drawnTank[i] - t.drawnTank[i - 1], step, 0.1f * step) << "frame " << i;
            EXPECT_GT(t.drawnRig[i] - t.drawnRig[i - 1], 0.2f * step) << "frame " << i << ": the camera stood still";
            if (t.steppedTank[i] == t.steppedTank[i - 1]) ++steppedStill;
        }
        // Steps come 50 times a second: at higher frame rates some frames see no new step.
        EXPECT_GT(steppedStill, 0);
    }
}

} // namespace
} // namespace tb::gametest
