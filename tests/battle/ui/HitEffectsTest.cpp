// What a hit and a shot look like, on the shipped mission 1: a hit flashes the tank and shows its
// damage as a rising number that goes, a hit on the player shakes the camera and the camera comes
// back to its place, and a shot flashes at the muzzle and kicks the turret back for a moment.
#include <gtest/gtest.h>

#include <string>

#include "MissionOne.h"
#include "battle/DamageNumbers.h"
#include "battle/TankHealth.h"
#include "battle/TankShooting.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"

namespace tb {
namespace {

class HitEffects : public MissionOne {
protected:
    void SetUp() override {
        MissionOne::SetUp();
        player = director->m_Tanks.at(0).m_Instance.get();
        enemy = director->m_EnemyTanks.at(0).m_Instance.get();
        ASSERT_TRUE(player && enemy);
    }
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : runtime.rootObjects())
            if (o->name() == name) ++n;
        return n;
    }

    GameObject* player = nullptr;
    GameObject* enemy = nullptr;
};

TEST_F(HitEffects, AHitFlashesTheTankAndShowsItsDamage) {
    MeshRenderer* hull = enemy->transform().find("Body/Hull")->gameObject().getComponent<MeshRenderer>();
    const glm::vec4 own = hull->color;
    enemy->getComponent<TankHealth>()->TakeDamage(40.0f);
    runtime.frame(kDt);
    EXPECT_GT(hull->color.r + hull->color.g + hull->color.b, own.r + own.g + own.b) << "the hull turns towards white";
    ASSERT_EQ(count("DamageNumber"), 1);
    GameObject* shown = nullptr;
    for (GameObject* o : runtime.rootObjects())
        if (o->name() == "DamageNumber") shown = o;
    ASSERT_NE(shown, nullptr);
    Text* number = shown->transform().find("Text")->gameObject().getComponent<Text>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text, "40");
    const DamageNumbers* numbers = runtime.findComponent<DamageNumbers>();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(glm::vec3(number->color), glm::vec3(numbers->enemyColor)) << "gold on an enemy";
    // The dark outline behind the face: the same characters, drawn first, fading with it.
    const std::vector<Text*> labels = shown->getComponentsInChildren<Text>();
    ASSERT_GT(labels.size(), 1u);
    ASSERT_EQ(labels.back(), number) << "the face is drawn last";
    for (size_t i = 0; i + 1 < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->text, "40");
        EXPECT_LT(labels[i]->color.r + labels[i]->color.g + labels[i]->color.b, 0.5f) << "dark";
    }
    const float outlineAlpha = labels.front()->color.a;
    const float startHeight = number->transform().position().y;
    step(0.5f);
    EXPECT_GT(number->transform().position().y, startHeight) << "the number rises";
    step(0.3f);
    EXPECT_LT(labels.front()->color.a, outlineAlpha * 0.5f) << "the outline fades with the face";
    EXPECT_LT(number->color.a, 0.5f);
    EXPECT_EQ(hull->color, own) << "the flash is over";
    step(0.2f);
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
    startRound();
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
