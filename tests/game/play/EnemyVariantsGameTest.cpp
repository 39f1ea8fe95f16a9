// The light and heavy enemy tanks in a real battle: mission 1 played from a copy of the assets whose
// two enemy slots name Prefabs/EnemyTankLight and Prefabs/EnemyTankHeavy.
#include <cmath>
#include <string>

#include "tests/game/GameProgram.h"

namespace tb::gametest {
namespace {

class EnemyVariantsGameTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        assets = dir / "assets";
        fs::copy(TB_SOURCE_ASSET_DIR, assets, fs::copy_options::recursive);
        const fs::path scene = assets / "Scenes" / "Mission1.json";
        std::string text = readText(scene);
        // The first two enemy tank slots, whichever enemy tank they name.
        size_t from = 0;
        for (const char* variant : {"Prefabs/EnemyTankLight", "Prefabs/EnemyTankHeavy"}) {
            const std::string slot = "\"m_TankPrefab\": \"Prefabs/EnemyTank";
            const size_t at = text.find(slot, from);
            ASSERT_NE(at, std::string::npos) << "mission 1 has fewer than two enemy slots";
            const size_t end = text.find('"', at + slot.size());
            text.replace(at, end + 1 - at, std::string("\"m_TankPrefab\": \"") + variant + "\"");
            from = at + 1;
        }
        std::ofstream(scene) << text;
    }
    GameRun playFor(double seconds, const std::string& options = "", Data data = Data::fresh) {
        GameRun game = play("--mission 1 --seconds " + std::to_string(seconds) + " " + options, kStartLine, "game",
                            data, "TANKBATTLE_ASSETS=" + assets.string());
        EXPECT_EQ(game.status, 0) << output("game");
        EXPECT_TRUE(game.dump.loaded());
        return game;
    }
    static double field(const nlohmann::json* object, const char* type, const char* name) {
        if (!object) return NAN;
        const nlohmann::json* c = Dump::component(*object, type);
        return c ? (*c)[name].get<double>() : NAN;
    }
    fs::path assets;
};

TEST_F(EnemyVariantsGameTest, TheLightOneOutrunsTheHeavyOneWhichTakesMoreHits) {
    GameRun start = playFor(3.0);
    const nlohmann::json* light = start.object("EnemyTankLight");
    const nlohmann::json* heavy = start.object("EnemyTankHeavy");
    ASSERT_TRUE(light && heavy) << "both slots spawn their own template";
    EXPECT_EQ(start.dump.objects("EnemyTank").size(), 0u);
    EXPECT_FALSE(start.logged("ERROR"));
    // Hit points and their bars, each bar spanning its own tank's health.
    EXPECT_LT(field(light, "TankHealth", "m_StartingHealth"), field(heavy, "TankHealth", "m_StartingHealth"));
    for (const char* tank : {"EnemyTankLight", "EnemyTankHeavy"}) {
        const nlohmann::json* bar = start.object(std::string(tank) + "/Canvas/HealthSlider");
        EXPECT_EQ(field(bar, "Slider", "maxValue"), field(start.object(tank), "TankHealth", "m_StartingHealth"))
            << tank;
    }
    // The heavy one fires the harder shell, the light one more often.
    EXPECT_LT(field(light, "TankShooting", "m_ShellDamage"), field(heavy, "TankShooting", "m_ShellDamage"));
    EXPECT_LT(field(light, "TankShooting", "fireGap"), field(heavy, "TankShooting", "fireGap"));

    // The ground each covers while both patrol: sampled every half second of the round's start.
    auto where = [](const GameRun& run, const char* tank) {
        const nlohmann::json& p = (*run.object(tank))["position"];
        return std::make_pair(p[0].get<double>(), p[2].get<double>());
    };
    double lightPath = 0, heavyPath = 0;
    auto lastLight = where(start, "EnemyTankLight"), lastHeavy = where(start, "EnemyTankHeavy");
    for (double t = 3.5; t <= 6.01; t += 0.5) {
        GameRun run = playFor(t);
        ASSERT_TRUE(run.object("EnemyTankLight") && run.object("EnemyTankHeavy"));
        auto l = where(run, "EnemyTankLight"), h = where(run, "EnemyTankHeavy");
        lightPath += std::hypot(l.first - lastLight.first, l.second - lastLight.second);
        heavyPath += std::hypot(h.first - lastHeavy.first, h.second - lastHeavy.second);
        lastLight = l;
        lastHeavy = h;
    }
    EXPECT_GT(heavyPath, 1.0) << "the heavy tank moves too";
    EXPECT_GT(lightPath, 1.6 * heavyPath) << "light " << lightPath << " m, heavy " << heavyPath << " m in 3 s";
}

// The first catalog mission whose roster sends a heavy tank (1-based; 0 when none does).
int firstMissionWithAHeavy() {
    const nlohmann::json catalog = missionCatalog();
    const nlohmann::json& missions = catalog["m_Details"];
    for (size_t i = 0; i < missions.size(); ++i) {
        const fs::path scene =
            fs::path(TB_SOURCE_ASSET_DIR) / "Scenes" / (missions[i]["m_SceneName"].get<std::string>() + ".json");
        if (readText(scene).find("\"Prefabs/EnemyTankHeavy\"") != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST_F(EnemyVariantsGameTest, TheAutopilotBeatsBoth) {
    // In the tank a player of the campaign drives by the time heavy tanks come: the free scout is
    // no match for a heavy's armour, and is not meant to be.
    const int mission = firstMissionWithAHeavy();
    ASSERT_GT(mission, 0) << "no mission sends a heavy tank";
    driveTheCampaignTank(mission);
    GameRun game = playFor(200, "--autopilot", Data::kept);
    const nlohmann::json* banner = game.object("BattleCanvas/Hud/ResultBanner/Text");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ((*banner)["text"], "VICTORY");
    EXPECT_FALSE(game.logged("ERROR"));
}

} // namespace
} // namespace tb::gametest
