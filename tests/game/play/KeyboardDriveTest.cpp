// Without a touch screen the keyboard and a gamepad drive the player's tank: the on-screen stick,
// left alone, does not hold it at its spawn.
#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class KeyboardDrive : public ProgramTest {};

struct DriveCase {
    const char* input; // from 4 s on, when the round has started
    const char* until; // seconds of the run
    float forward;     // least progress along the tank's spawn heading (+z)
    float turn;        // least change of heading, degrees (a turn runs at 240 degrees a second)
};

TEST_F(KeyboardDrive, KeysAndAxesMoveThePlayersTank) {
    const DriveCase cases[] = {
        {"4.0 key down W\n", "5.5", 10.0f, 0.0f},
        {"4.0 key down Up\n", "5.5", 10.0f, 0.0f},
        {"4.0 axis Vertical1 1.0\n", "5.5", 10.0f, 0.0f},
        {"4.0 key down D\n", "4.4", 0.0f, 45.0f},
        {"4.0 axis Horizontal1 -1.0\n", "4.4", 0.0f, 45.0f},
    };
    GameRun before = play("--mission 1 --seconds 3.9", kStartLine, "before");
    const nlohmann::json* start = before.object("PlayerTank1");
    ASSERT_NE(start, nullptr) << before.dumpText.substr(0, 200);
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string args = std::string("--mission 1 --seconds ") + c.until;
        GameRun after = play(args, std::string(kStartLine) + c.input, "after");
        EXPECT_EQ(after.status, 0);
        const nlohmann::json* tank = after.object("PlayerTank1");
        ASSERT_NE(tank, nullptr);
        const float moved = (*tank)["position"][2].get<float>() - (*start)["position"][2].get<float>();
        float heading = std::fabs((*tank)["rotation"][1].get<float>() - (*start)["rotation"][1].get<float>());
        heading = std::fmod(heading, 360.0f);
        if (heading > 180.0f) heading = 360.0f - heading;
        if (c.forward > 0.0f) {
            EXPECT_GT(moved, c.forward);
        }
        if (c.turn > 0.0f) {
            EXPECT_GT(heading, c.turn);
        }
        EXPECT_FALSE(after.logged("ERROR:"));
    }
}

} // namespace
} // namespace tb::gametest
