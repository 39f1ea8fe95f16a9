// The authored content as the game loads it: every scene and template under assets/ builds with all
// the game's components registered, and the templates and catalogs hold what the battle relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "battle/ShellExplosion.h"
#include "battle/TankHealth.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "battle/UIDirectionControl.h"
#include "core/MapList.h"
#include "core/TankList.h"
#include "enemy/EnemyNavScript.h"
#include "enemy/EnemyTargetReachedScript.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/FieldJson.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneFile.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"

namespace tb {
namespace {

constexpr int kPlayersLayer = 8;
constexpr int kShellsLayer = 9;

// "Scenes/X" for every assets/Scenes/X.json (and likewise for other folders), sorted.
std::vector<std::string> assetPaths(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(assetRoot() / folder))
        if (entry.path().extension() == ".json") out.push_back(folder + "/" + entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerPhysicsComponents();
        registerUiComponents();
        registerAllComponents();
    }
    Runtime runtime;

    Asset<Prefab> prefab(const std::string& path) {
        std::string error;
        Asset<Prefab> loaded = Asset<Prefab>::load(path, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }
};

TEST_F(ContentTest, EverySceneFileBuilds) {
    auto scenes = assetPaths("Scenes");
    ASSERT_FALSE(scenes.empty());
    for (const std::string& path : scenes) {
        SceneFile::Loaded loaded;
        std::string error;
        EXPECT_TRUE(SceneFile::load(path, loaded, error)) << error;
        EXPECT_FALSE(loaded.roots.empty()) << path;
    }
}

TEST_F(ContentTest, EveryTemplateLoadsWithOneRoot) {
    auto templates = assetPaths("Prefabs");
    ASSERT_FALSE(templates.empty());
    for (const std::string& path : templates) {
        SceneFile::Loaded loaded;
        std::string error;
        ASSERT_TRUE(SceneFile::load(path, loaded, error)) << error;
        EXPECT_EQ(loaded.roots.size(), 1u) << path;
        EXPECT_TRUE(prefab(path)) << path;
    }
}

// What the tank slot, the driving, the gun, the hit points and the garage need of every tank.
struct TankCase {
    const char* path;
    const char* tag;
};

class TankTemplateTest : public ContentTest, public ::testing::WithParamInterface<TankCase> {};

TEST_P(TankTemplateTest, CarriesWhatTheBattleLooksUp) {
    const TankCase& c = GetParam();
    Asset<Prefab> tank = prefab(c.path);
    ASSERT_TRUE(tank);
    GameObject& root = tank->root();
    EXPECT_EQ(root.tag(), c.tag);
    EXPECT_EQ(root.layer(), kPlayersLayer);

    // One collider on the tank layer, so a blast counts the tank once, and the pivot at ground level.
    auto* body = root.getComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->freezeRotationX && body->freezeRotationZ);
    EXPECT_GT(body->mass, 0.0f);
    auto colliders = root.getComponentsInChildren<Collider>(true);
    ASSERT_EQ(colliders.size(), 1u);
    auto* box = dynamic_cast<BoxCollider*>(colliders[0]);
    ASSERT_TRUE(box);
    EXPECT_EQ(&box->gameObject(), &root);
    EXPECT_FALSE(box->isTrigger);
    float bottom = box->center.get().y - box->size.get().y * 0.5f, top = box->center.get().y + box->size.get().y * 0.5f;
    EXPECT_GE(bottom, 0.0f);
    EXPECT_LT(bottom, 0.2f);

    // The gun: shell template, turret, three muzzles pitched upwards and clear of the own hull, so a
    // shot neither blows up inside the tank nor ploughs into the ground in front of it.
    auto* gun = root.getComponent<TankShooting>();
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->enemy, std::string(c.tag) != "Player");
    ASSERT_TRUE(gun->m_Shell);
    ASSERT_TRUE(gun->m_Tower);
    ASSERT_TRUE(gun->m_AimSlider);
    ASSERT_TRUE(gun->m_ShootingAudio);
    EXPECT_TRUE(gun->m_ChargingClip && gun->m_FireClip);
    EXPECT_LT(gun->m_MinLaunchForce, gun->m_MaxLaunchForce);
    for (const Ref<GameObject>& muzzle :
         {gun->m_FireTransform, gun->m_FireTransform_HalfSpeed, gun->m_FireTransform_FullSpeed}) {
        ASSERT_TRUE(muzzle);
        EXPECT_TRUE(muzzle->transform().isChildOf(gun->m_Tower->transform()));
        glm::vec3 forward = muzzle->transform().forward();
        EXPECT_GT(forward.y, 0.05f) << muzzle->name();
        EXPECT_LT(forward.y, 0.25f) << muzzle->name();
        glm::vec3 p = muzzle->transform().position();
        bool insideHull = std::abs(p.x - box->center.get().x) < box->size.get().x * 0.5f + 0.2f &&
                          std::abs(p.z - box->center.get().z) < box->size.get().z * 0.5f + 0.2f && p.y < top + 0.2f;
        EXPECT_FALSE(insideHull) << c.path << " " << muzzle->name();
    }
    // The garage's firepower stars read m_ShellDamage: it must be what the gun's shell really does.
    auto* shell = gun->m_Shell->root().getComponent<ShellExplosion>();
    ASSERT_TRUE(shell);
    EXPECT_FLOAT_EQ(gun->m_ShellDamage, shell->m_MaxDamage) << c.path;

    // Hit points on a world-space status display named "Canvas", a direct child, kept upright.
    auto* health = root.getComponent<TankHealth>();
    ASSERT_TRUE(health);
    EXPECT_GT(health->m_StartingHealth, 0.0f);
    ASSERT_TRUE(health->m_Slider);
    ASSERT_TRUE(health->m_FillImage);
    ASSERT_TRUE(health->m_ExplosionPrefab);
    GameObject& explosion = health->m_ExplosionPrefab->root();
    EXPECT_TRUE(explosion.getComponent<ParticleSystem>());
    EXPECT_TRUE(explosion.getComponent<AudioSourceComponent>());
    Transform* canvasChild = root.transform().find("Canvas");
    ASSERT_TRUE(canvasChild);
    EXPECT_EQ(canvasChild->parent(), &root.transform());
    auto* canvas = canvasChild->gameObject().getComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->isWorldSpace());
    EXPECT_TRUE(canvasChild->gameObject().getComponent<UIDirectionControl>());
    EXPECT_TRUE(health->m_Slider->transform().isChildOf(*canvasChild));
    EXPECT_TRUE(gun->m_AimSlider->transform().isChildOf(*canvasChild));
    EXPECT_EQ(root.getComponentsInChildren<Canvas>(true).front(), canvas);

    // Something to see: several primitives.
    EXPECT_GE(root.getComponentsInChildren<MeshRenderer>(true).size(), 6u);

    // A live tank's bar spans its hit points and starts full, whatever the template's slider says.
    GameObject* live = runtime.instantiate(*tank, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    const Slider* bar = live->getComponent<TankHealth>()->m_Slider.get();
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->minValue, 0.0f);
    EXPECT_FLOAT_EQ(bar->maxValue, health->m_StartingHealth);
    EXPECT_FLOAT_EQ(bar->value(), health->m_StartingHealth);

    if (std::string(c.tag) == "Player") {
        auto* drive = root.getComponent<TankMovement>();
        ASSERT_TRUE(drive);
        ASSERT_TRUE(drive->m_MovementAudio);
        EXPECT_EQ(drive->m_MovementAudio->output, "Driving");
        EXPECT_TRUE(drive->m_EngineIdling && drive->m_EngineDriving);
        // The engine sound switches only when the source starts on one of the two clips.
        EXPECT_TRUE(drive->m_MovementAudio->clip == drive->m_EngineIdling);
        EXPECT_GE(root.getComponentsInChildren<ParticleSystem>(true).size(), 2u); // track dust
        EXPECT_FALSE(root.getComponent<NavMeshAgent>());
    } else {
        EXPECT_TRUE(root.getComponent<NavMeshAgent>());
        EXPECT_TRUE(root.getComponent<EnemyNavScript>());
        EXPECT_FALSE(root.getComponent<TankMovement>());
        // Parts named "Cylinder" keep their colour when the slot tints the tank.
        bool keepsColour = false;
        for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true))
            keepsColour = keepsColour || r->gameObject().name() == "Cylinder";
        EXPECT_TRUE(keepsColour) << c.path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tanks, TankTemplateTest,
    ::testing::Values(TankCase{"Prefabs/PlayerTank1", "Player"}, TankCase{"Prefabs/PlayerTank2", "Player"},
                      TankCase{"Prefabs/PlayerTank3", "Player"}, TankCase{"Prefabs/PlayerTank4", "Player"},
                      TankCase{"Prefabs/EnemyTankLight", "Enemy"}, TankCase{"Prefabs/EnemyTank", "Enemy"},
                      TankCase{"Prefabs/EnemyTankHeavy", "Enemy"}, TankCase{"Prefabs/EnemyCar", "EnemyCar"}));

// Every tank, the catalog's and the enemies', is a variant of the one base template: following each
// file's "template" leads to Prefabs/TankBase.
TEST_F(ContentTest, EveryTankIsAVariantOfTheTankBase) {
    std::string error;
    Asset<TankList> tanks = Asset<TankList>::load("Data/TankList", error);
    ASSERT_TRUE(tanks) << error;
    std::set<std::string> paths;
    for (int i = 0; i < tanks->Count(); ++i) paths.insert((*tanks)[i].tankPrefab().path());
    for (const std::string& path : assetPaths("Prefabs")) {
        Asset<Prefab> p = prefab(path);
        if (p && p->root().tag() == "Enemy" && p->root().getComponent<TankShooting>()) paths.insert(path);
    }
    EXPECT_GE(paths.size(), tanks->Count() + 3u) << "the three enemy tanks";
    for (const std::string& path : paths) {
        std::string at = path;
        for (int depth = 0; depth < 4 && !at.empty() && at != "Prefabs/TankBase"; ++depth) {
            nlohmann::json doc;
            ASSERT_TRUE(readJsonFile(assetFile(at, ".json"), at, doc, error)) << error;
            const nlohmann::json& root = doc["objects"][0];
            at = root.is_object() && root.contains("template") ? root["template"].get<std::string>() : "";
        }
        EXPECT_EQ(at, "Prefabs/TankBase") << path;
    }
}

TEST_F(ContentTest, ShellsBlastTanksOnlyAndCarryTheirEffect) {
    for (const std::string& path : assetPaths("Prefabs")) {
        Asset<Prefab> p = prefab(path);
        ASSERT_TRUE(p);
        auto* blast = p->root().getComponent<ShellExplosion>();
        if (!blast) continue;
        SCOPED_TRACE(path);
        EXPECT_EQ(p->root().layer(), kShellsLayer);
        EXPECT_EQ(blast->m_TankMask, 1 << kPlayersLayer);
        EXPECT_GT(blast->m_ExplosionRadius, 0.0f);
        EXPECT_GT(blast->m_MaxDamage, 0.0f);
        EXPECT_GT(blast->m_MaxLifeTime, 1.5f); // long enough for a full-force shot to land
        auto* trigger = p->root().getComponent<SphereCollider>();
        ASSERT_TRUE(trigger);
        EXPECT_TRUE(trigger->isTrigger);
        EXPECT_TRUE(p->root().getComponent<Rigidbody>());
        ASSERT_TRUE(blast->m_ExplosionParticles);
        ASSERT_TRUE(blast->m_ExplosionAudio);
        EXPECT_EQ(&blast->m_ExplosionParticles->gameObject(), &blast->m_ExplosionAudio->gameObject());
        EXPECT_TRUE(blast->m_ExplosionParticles->transform().isChildOf(p->root().transform()));
        EXPECT_TRUE(blast->m_ExplosionAudio->clip);
        EXPECT_FALSE(blast->m_ExplosionParticles->loop); // the effect is removed after its duration
        bool glows = false;
        for (MeshRenderer* r : p->root().getComponentsInChildren<MeshRenderer>(true))
            glows = glows || r->emissive > 0.0f;
        EXPECT_TRUE(glows);
    }
}

TEST_F(ContentTest, TankCatalogPointsAtPlayerTanksWithRisingPrices) {
    std::string error;
    Asset<TankList> tanks = Asset<TankList>::load("Data/TankList", error);
    ASSERT_TRUE(tanks) << error;
    ASSERT_EQ(tanks->Count(), 4);
    EXPECT_FALSE((*tanks)[0].isLocked());
    std::set<std::string> templates;
    for (int i = 0; i < tanks->Count(); ++i) {
        const TankDetails& t = (*tanks)[i];
        ASSERT_TRUE(t.tankPrefab()) << i;
        EXPECT_EQ(t.tankPrefab()->root().tag(), "Player");
        templates.insert(t.tankPrefab().get()->path());
        if (i > 0) {
            EXPECT_TRUE(t.isLocked()) << i;
            EXPECT_GT(t.unlockCost(), (*tanks)[i - 1].unlockCost()) << i;
        }
    }
    EXPECT_EQ(templates.size(), 4u);
}

TEST_F(ContentTest, MissionCatalogRisesInDifficultyAndNamesExistingScenes) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    ASSERT_GT(maps->Count(), 0);
    EXPECT_FALSE((*maps)[0].isLocked());
    for (int i = 0; i < maps->Count(); ++i) {
        const MapDetails& m = (*maps)[i];
        SCOPED_TRACE(m.sceneName());
        EXPECT_EQ(m.missionId(), i + 1);
        EXPECT_EQ(m.sceneName(), "Mission" + std::to_string(i + 1));
        EXPECT_TRUE(std::filesystem::exists(assetFile("Scenes/" + m.sceneName(), ".json")));
        EXPECT_TRUE(m.levelMusic());
        EXPECT_GT(m.limitSeconds(), 0);
        ASSERT_EQ(m.rewards().size(), 3u);
        if (i > 0) {
            const MapDetails& before = (*maps)[i - 1];
            EXPECT_TRUE(m.isLocked());
            EXPECT_GT(m.unlockCost(), before.unlockCost());
            EXPECT_GE(m.limitSeconds(), before.limitSeconds());
            EXPECT_GT(m.rewards()[0], before.rewards()[0]);
        }
    } // Every mission scene is reachable from the catalog.
    int missionScenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assetRoot() / "Scenes"))
        if (entry.path().filename().string().rfind("Mission", 0) == 0) ++missionScenes;
    EXPECT_EQ(missionScenes, maps->Count());
}

// Mission select shows each mission's picture: tools/render_previews draws it from the mission's own
// scene into Sprites/Preview<scene>; a mission added without running the tool has none.
TEST_F(ContentTest, EveryMissionHasItsPreviewPicture) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    for (int i = 0; i < maps->Count(); ++i) {
        const MapDetails& m = (*maps)[i];
        SCOPED_TRACE(m.sceneName());
        ASSERT_TRUE(m.image()) << "no preview picture: run render_previews";
        EXPECT_EQ(m.image().path(), "Sprites/Preview" + m.sceneName());
        EXPECT_GT(m.image()->width(), m.image()->height()); // a wide picture for the preview frame
    }
}

// Every mission has a map of its own: its own ground colour, and at most a third of its scenery (an
// object's name and place) found in any other mission's map. A layout copied for a second mission
// fails here.
TEST_F(ContentTest, EveryMissionHasAMapOfItsOwn) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    struct Map {
        std::string scene;
        std::string ground;
        std::set<std::string> pieces; // "name@x,z" of each object under Scenery
    };
    std::vector<Map> all;
    for (int i = 0; i < maps->Count(); ++i) {
        Map map{(*maps)[i].sceneName(), {}, {}};
        std::ifstream in(assetRoot() / "Scenes" / (map.scene + ".json"));
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << map.scene;
        for (const nlohmann::json& root : doc["objects"]) {
            if (root.value("name", "") != "Scenery") continue;
            for (const nlohmann::json& piece : root.value("children", nlohmann::json::array())) {
                const nlohmann::json at = piece.value("position", nlohmann::json::array({0, 0, 0}));
                map.pieces.insert(piece.value("name", "") + "@" + at[0].dump() + "," + at[2].dump());
                if (piece.value("name", "") == "Ground")
                    for (const nlohmann::json& c : piece.value("components", nlohmann::json::array()))
                        if (c.value("type", "") == "MeshRenderer") map.ground = c.value("color", "");
            }
        }
        EXPECT_FALSE(map.ground.empty()) << map.scene << " has no Scenery/Ground";
        EXPECT_GE(map.pieces.size(), 10u) << map.scene << " is nearly empty";
        all.push_back(std::move(map));
    }
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            SCOPED_TRACE(all[a].scene + " and " + all[b].scene);
            EXPECT_NE(all[a].ground, all[b].ground) << "the same ground colour";
            size_t shared = 0;
            for (const std::string& piece : all[a].pieces) shared += all[b].pieces.count(piece);
            EXPECT_LE(3 * shared, std::min(all[a].pieces.size(), all[b].pieces.size())) << shared << " pieces shared";
        }
}

// The defend missions: an enemy vehicle tagged "EnemyCar" must not reach a defended volume; every
// catalog mission whose scene holds one names its own mission, and the catalog holds at least one.
TEST_F(ContentTest, DefendMissionsHoldADefendedVolumeOfTheirOwn) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    int defended = 0;
    for (int i = 0; i < maps->Count(); ++i) {
        const MapDetails& m = (*maps)[i];
        SCOPED_TRACE(m.sceneName());
        SceneFile::Loaded loaded;
        ASSERT_TRUE(SceneFile::load("Scenes/" + m.sceneName(), loaded, error)) << error;
        int volumes = 0;
        for (const auto& object : loaded.objects) {
            if (auto* volume = object->getComponent<EnemyTargetReachedScript>()) {
                ++volumes;
                EXPECT_EQ(volume->mapId, m.missionId());
                auto* trigger = object->getComponent<Collider>();
                ASSERT_TRUE(trigger);
                EXPECT_TRUE(trigger->isTrigger);
            }
        }
        EXPECT_LE(volumes, 1);
        defended += volumes;
    }
    EXPECT_GE(defended, 1) << "no defence mission in the catalog";
}

} // namespace
} // namespace tb
