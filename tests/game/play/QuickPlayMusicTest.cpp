// Quick play (a mission number, or the launch without arguments) plays the mission's own track,
// not the menu music.
#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class QuickPlayMusic : public ProgramTest {
protected:
    static nlohmann::json missions() { return missionCatalog()["m_Details"]; }
    static std::string musicClip(const GameRun& r) {
        const nlohmann::json* music = r.object("Services/Music");
        if (!music) return "(no music service)";
        const nlohmann::json* source = Dump::component(*music, "AudioSource");
        if (!source) return "(no music source)";
        return (*source)["clip"].is_string() ? (*source)["clip"].get<std::string>() : "";
    }
};

TEST_F(QuickPlayMusic, EachMissionPlaysItsOwnTrack) {
    const nlohmann::json catalog = missions();
    ASSERT_TRUE(catalog.is_array() && !catalog.empty());
    for (size_t i = 0; i < catalog.size(); ++i) {
        SCOPED_TRACE("mission " + std::to_string(i + 1));
        GameRun r = play("--mission " + std::to_string(i + 1) + " --seconds 1");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(musicClip(r), catalog[i]["m_LevelMusic"].get<std::string>());
    }
    // Without arguments the game opens on quick play of the first mission.
    GameRun first = play("--seconds 1");
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(musicClip(first), catalog[0]["m_LevelMusic"].get<std::string>());
}

} // namespace
} // namespace tb::gametest
