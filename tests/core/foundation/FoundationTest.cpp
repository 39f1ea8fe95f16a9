#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/GameSetup.h"
#include "core/CoreModule.h"
#include "core/GameSettings.h"
#include "core/MapList.h"
#include "core/TankList.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {

// Points the asset root at this test's small scenes and catalog, and back afterwards.
class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = assetRoot();
        setAssetRoot(std::filesystem::path(TB_FIXTURE_DIR) / "director");
        AssetCache::clear();
        registerCoreComponents();
    }
    void TearDown() override {
        setAssetRoot(savedRoot_);
        AssetCache::clear();
    }

    int liveSettingsCount() const {
        int n = 0;
        for (GameObject* root : runtime.rootObjects())
            if (root->getComponent<GameSettings>()) ++n;
        return n;
    }

    std::filesystem::path savedRoot_;
    Runtime runtime;
};

TEST_F(FoundationTest, FirstHolderSurvivesLobbyMissionLobbyWithItsSelection) {
    ASSERT_TRUE(runtime.loadSceneNow("Scenes/Lobby"));
    runtime.frame(1.0f / 60);
    GameSettings* first = GameSettings::s_Instance();
    ASSERT_NE(first, nullptr);
    first->SetMapIndex(2);

    for (const char* scene : {"Scenes/Mission", "Scenes/Lobby"}) {
        ASSERT_TRUE(runtime.loadSceneNow(scene));
        // The copy in the new scene has asked for its own destruction but still stands this frame.
        EXPECT_EQ(liveSettingsCount(), 2) << scene;
        runtime.frame(1.0f / 60);
        EXPECT_EQ(liveSettingsCount(), 1) << scene;
        EXPECT_EQ(GameSettings::s_Instance(), first) << scene;
        EXPECT_TRUE(GameSettings::s_InstanceExists());
        EXPECT_EQ(first->mapIndex(), 2);
        ASSERT_NE(first->map(), nullptr);
        EXPECT_EQ(first->map()->name(), "Three");
    }
}

TEST_F(FoundationTest, InstanceExistsFollowsTheRegisteredObjectOnly) {
    EXPECT_FALSE(GameSettings::s_InstanceExists());
    EXPECT_EQ(GameSettings::s_Instance(), nullptr);

    int raised = 0;
    int subscription = GameSettings::InstanceSet.add([&] { ++raised; });
    GameObject* a = runtime.createObject("A");
    a->addComponent<GameSettings>();
    GameObject* b = runtime.createObject("B");
    b->addComponent<GameSettings>(); // a duplicate: destroys itself
    GameSettings::InstanceSet.remove(subscription);
    EXPECT_EQ(raised, 1);

    runtime.frame(1.0f / 60);
    EXPECT_TRUE(GameSettings::s_InstanceExists()); // the duplicate's end left the first in place
    EXPECT_EQ(&GameSettings::s_Instance()->gameObject(), a);

    runtime.destroy(a);
    runtime.frame(1.0f / 60);
    EXPECT_FALSE(GameSettings::s_InstanceExists());
    EXPECT_EQ(GameSettings::s_Instance(), nullptr);
}

TEST_F(FoundationTest, SetMapIndexSelectsOrFailsWithoutChange) {
    ASSERT_TRUE(runtime.loadSceneNow("Scenes/Lobby"));
    GameSettings& settings = *GameSettings::s_Instance();
    EXPECT_EQ(settings.map(), nullptr);
    EXPECT_EQ(settings.mapIndex(), 0);

    std::vector<std::string> raised;
    settings.mapChanged.add([&](const MapDetails& map) { raised.push_back(map.name()); });
    settings.SetMapIndex(0);
    ASSERT_NE(settings.map(), nullptr);
    EXPECT_EQ(settings.map()->name(), "One");
    EXPECT_EQ(settings.mapIndex(), 0);

    settings.SetMapIndex(1);
    for (int bad : {3, -1, 100}) {
        EXPECT_THROW(settings.SetMapIndex(bad), std::out_of_range) << bad;
        EXPECT_EQ(settings.mapIndex(), 1);
        EXPECT_EQ(settings.map()->name(), "Two");
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"One", "Two"}));
}

TEST_F(FoundationTest, CatalogIndexOutOfRangeThrows) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    EXPECT_EQ(maps->Count(), 3);
    EXPECT_EQ((*maps)[2].limitSeconds(), 30);
    EXPECT_THROW((*maps)[3], std::out_of_range);
    EXPECT_THROW((*maps)[-1], std::out_of_range);
}

TEST_F(FoundationTest, BrokenCatalogFilesFailWithTheirNameAndField) {
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"Data/BadField", "m_MissionIdd"}, Case{"Data/BadType", "m_LimitSeconds"},
                          Case{"Data/Missing", "Data/Missing.json"},
                          Case{"Data/Empty", "Data/Empty.json.m_Details: the catalog holds no entries"},
                          // A scene name is a plain name: one that climbs out of Scenes/ is never loaded.
                          Case{"Data/EscapingScene", "Data/EscapingScene.json.m_Details[1].m_SceneName: "
                                                     "\"../Prefabs/EnemyTank\" is not a plain scene name"},
                          Case{"Data/Folder", "Data/Folder.json: is a directory, not a file"}}) {
        std::string error;
        EXPECT_EQ(MapList::loadAsset(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(TankList::loadAsset("Data/Empty", error), nullptr);
    EXPECT_EQ(error, "Data/Empty.json.m_Details: the catalog holds no entries");
}

TEST_F(FoundationTest, AMissingRewardReadsAsNoRewardWithAnError) {
    LogCapture log;
    std::string error;
    std::shared_ptr<MapList> maps = MapList::loadAsset("Data/OneReward", error);
    ASSERT_TRUE(maps) << error;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Data/OneReward.json.m_Details[0].m_Rewards: 1 entries "
                                                    "for 3 objectives; the missing ones pay no reward"});
    log.clear();
    const MapDetails& map = (*maps)[0];
    EXPECT_EQ(map.reward(0), 100);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(map.reward(2), 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: mission 1 has no m_Rewards entry for objective 2; it pays "
                                                    "no reward"});
}

// The catalogs the game ships.
class ShippedCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllComponents(); // the shipped catalogs name real tank templates
        savedRoot_ = assetRoot();
        setAssetRoot(TB_SOURCE_ASSET_DIR);
        AssetCache::clear();
    }
    void TearDown() override {
        setAssetRoot(savedRoot_);
        AssetCache::clear();
    }
    std::filesystem::path savedRoot_;
};

TEST_F(ShippedCatalogTest, MissionsAreNumberedByPositionWithRisingLimitsRewardsAndCosts) {
    std::string error;
    Asset<MapList> maps = Asset<MapList>::load("Data/MapList", error);
    ASSERT_TRUE(maps) << error;
    ASSERT_GT(maps->Count(), 0);
    for (int i = 0; i < maps->Count(); ++i) {
        const MapDetails& m = (*maps)[i];
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(m.missionId(), i + 1);
        EXPECT_EQ(m.sceneName(), "Mission" + n);
        EXPECT_EQ(m.description(), "map_desc_" + n);
        EXPECT_EQ(m.primaryObjective(), "map_objective_" + n);
        EXPECT_EQ(m.isLocked(), i != 0);
        ASSERT_EQ(m.rewards().size(), 3u);
        if (i > 0) {
            const MapDetails& before = (*maps)[i - 1];
            EXPECT_GT(m.limitSeconds(), before.limitSeconds());
            EXPECT_GT(m.unlockCost(), before.unlockCost());
            for (size_t r = 0; r < 3; ++r) EXPECT_GT(m.rewards()[r], before.rewards()[r]);
        }
    }
}

TEST_F(ShippedCatalogTest, TanksHaveTheirDescriptionsAndOnlyTheFirstIsFree) {
    std::string error;
    Asset<TankList> tanks = Asset<TankList>::load("Data/TankList", error);
    ASSERT_TRUE(tanks) << error;
    ASSERT_EQ(tanks->Count(), 4);
    for (int i = 0; i < tanks->Count(); ++i) {
        EXPECT_EQ((*tanks)[i].description(), "tank_desc_" + std::to_string(i + 1));
        EXPECT_EQ((*tanks)[i].isLocked(), i != 0);
    }
    EXPECT_THROW((*tanks)[4], std::out_of_range);
}

} // namespace
} // namespace tb
