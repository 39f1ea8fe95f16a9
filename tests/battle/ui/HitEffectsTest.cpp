// What a hit and a shot look like, on the shipped mission 1: a hit flashes the tank and shows its
// damage as a rising number that goes, a hit on the player shakes the camera and the camera comes
// back to its place, and a shot flashes at the muzzle and kicks the turret back for a moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/GameSetup.h"
#include "battle/GameManager.h"
#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 0.02f;

class HitEffects : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) registerAllComponents();
        registered = true;
        Time::setTimeScale(1.0f);
        cache = fs::temp_directory_path() / ("tb_hit_effects_nav_" + std::to_string(::getpid()));
        nav.setCacheFolder(cache);
        runtime.addSystem(&nav);
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Mission1"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        ASSERT_NE(director, nullptr);
        player = director->m_Tanks.at(0).m_Instance.get();
        enemy = director->m_EnemyTanks.at(0).m_Instance.get();
        ASSERT_TRUE(player && enemy);
    }
    void TearDown() override {
        runtime.removeSystem(&nav);
        fs::remove_all(cache);
    }
    void step(float seconds) {
        for (float t = 0.0f; t < seconds; t += kDt) runtime.frame(kDt);
    }
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : runtime.rootObjects())
            if (o->name() == name) ++n;
        return n;
    }

    fs::path cache;
    Runtime runtime;
    NavigationSystem nav;
    GameManager* director = nullptr;
    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
};

TEST_F(HitEffects, AHitFlashesTheTankAndShowsItsDamage) {
    MeshRenderer* hull = enemy->transform().find("Hull")->gameObject().getComponent<MeshRenderer>();
    const glm::vec4 own = hull->color;
    enemy->getComponent<TankHealth>()->TakeDamage(40.0f);
    runtime.frame(kDt);
    EXPECT_GT(hull->color.r + hull->color.g + hull->color.b, own.r + own.g + own.b) << "the hull turns towards white";
    ASSERT_EQ(count("DamageNumber"), 1);
    Text* number = nullptr;
    for (GameObject* o : runtime.rootObjects())
        if (o->name() == "DamageNumber") number = o->transform().find("Text")->gameObject().getComponent<Text>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text, "40");
    const float startHeight = number->transform().position().y;
    step(0.5f);
    EXPECT_GT(number->transform().position().y, startHeight) << "the number rises";
    EXPECT_EQ(hull->color, own) << "the flash is over";
    step(1.0f);
    EXPECT_EQ(count("DamageNumber"), 0) << "the number is gone";
}

TEST_F(HitEffects, AHitOnThePlayerShakesTheCameraWhichComesBack) {
    GameObject* camera = runtime.find("CameraRig/Main Camera");
    ASSERT_NE(camera, nullptr);
    const glm::vec3 home = camera->transform().localPosition();
    enemy->getComponent<TankHealth>()->TakeDamage(30.0f);
    step(0.1f);
    EXPECT_EQ(camera->transform().localPosition(), home) << "a hit on an enemy does not shake";
    player->getComponent<TankHealth>()->TakeDamage(30.0f);
    step(0.06f);
    EXPECT_GT(glm::length(camera->transform().localPosition() - home), 0.01f);
    step(0.6f);
    EXPECT_EQ(camera->transform().localPosition(), home);
}

TEST_F(HitEffects, AShotFlashesAtTheMuzzleAndKicksTheTurretBack) {
    TankShooting* gun = player->getComponent<TankShooting>();
    GameObject* turret = gun->m_Tower.get();
    ASSERT_NE(turret, nullptr);
    PointerEventData click;
    director->clickStartBtn(click);
    step(director->m_StartDelay + 0.2f);
    const glm::vec3 home = turret->transform().localPosition();
    gun->Fire();
    runtime.frame(kDt);
    EXPECT_EQ(count("MuzzleFlash"), 1);
    EXPECT_GT(glm::length(turret->transform().localPosition() - home), 0.05f);
    step(0.3f);
    EXPECT_EQ(turret->transform().localPosition(), home) << "the turret is back in its place";
    step(0.6f);
    EXPECT_EQ(count("MuzzleFlash"), 0);
}

} // namespace
} // namespace tb
