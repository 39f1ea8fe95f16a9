// Quick play of a mission plays the mission's own track, not the menu music; the lobby plays the
// menu music.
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
}

// Without arguments the game opens on the lobby, with the menu music of the music service.
TEST_F(QuickPlayMusic, TheLobbyPlaysTheMenuMusic) {
    const nlohmann::json services = readJson(fs::path(TB_SOURCE_ASSET_DIR) / "Prefabs" / "Services.json");
    std::string menuMusic;
    for (const auto& child : services["objects"][0]["children"])
        for (const auto& c : child.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "MusicManager") menuMusic = c.value("m_MenuMusic", "");
    ASSERT_FALSE(menuMusic.empty());
    GameRun lobby = play("--seconds 1");
    ASSERT_EQ(lobby.status, 0);
    EXPECT_EQ(musicClip(lobby), menuMusic);
}

} // namespace
} // namespace tb::gametest
