// Quick play (a mission number, or the launch without arguments) plays the mission's own track,
// not the menu music.
#include "GameProgram.h"

namespace gametest {
namespace {

class QuickPlayMusic : public GameProgramTest {
protected:
    nlohmann::json missions() {
        std::ifstream in(fs::path(TB_SOURCE_ASSET_DIR) / "Data" / "MapList.json");
        return nlohmann::json::parse(in, nullptr, false)["m_Details"];
    }
    static std::string musicClip(const GameRun& r) {
        const nlohmann::json* music = r.object("Services/Music");
        if (!music) return "(no music service)";
        for (const auto& c : (*music)["components"])
            if (c.value("type", "") == "AudioSource") return c["clip"].is_string() ? c["clip"].get<std::string>() : "";
        return "(no music source)";
    }
};

TEST_F(QuickPlayMusic, EachMissionPlaysItsOwnTrack) {
    const nlohmann::json catalog = missions();
    ASSERT_TRUE(catalog.is_array() && !catalog.empty());
    for (size_t i = 0; i < catalog.size(); ++i) {
        SCOPED_TRACE("mission " + std::to_string(i + 1));
        GameRun r = run("--mission " + std::to_string(i + 1) + " --seconds 1");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(musicClip(r), catalog[i]["m_LevelMusic"].get<std::string>());
    }
    // Without arguments the game opens on quick play of the first mission.
    GameRun first = run("--seconds 1");
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(musicClip(first), catalog[0]["m_LevelMusic"].get<std::string>());
}

} // namespace
} // namespace gametest
