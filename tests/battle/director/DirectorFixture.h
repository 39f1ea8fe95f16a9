#pragma once
// A mission scene with its persistent services in a fresh data directory: one player tank, two
// enemy tanks, the dialog and its buttons (tests/fixtures/director).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "audio/AudioServicesModule.h"
#include "battle/DirectorModule.h"
#include "battle/GameManager.h"
#include "battle/TankHealth.h"
#include "battle/TankModule.h"
#include "core/CoreModule.h"
#include "core/GameSettings.h"
#include "core/I18n.h"
#include "enemy/EnemyModule.h"
#include "mission_ui/LevelDailogManager.h"
#include "mission_ui/MissionUiModule.h"
#include "platform/audio/AudioSourceComponent.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/DataDirectory.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayeDataManager.h"
#include "profile/ProfileModule.h"

#include "tests/support/FixtureWorld.h"

namespace tb {

class DirectorFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.25f; // exact in binary, so clock sums are exact

    void SetUp() override {
        world_.emplace("director", "mission=MISSION {0}\nsecondary_obj=Win within {0} s\nthird_obj=No damage\n"
                                   "map_objective_1=Destroy all\nprimary=Primary\nsecondary=Secondary\nretry=Retry\n"
                                   "continue=Continue\nstart=Start\nquit=Quit\n");
        registerCoreComponents();
        registerProfileComponents();
        registerDirectorComponents();
        registerMissionUiComponents();
        registerAudioServiceComponents();
        registerTankComponents();
        registerEnemyComponents();
        registerUiComponents();
        ComponentRegistry::add<MeshRenderer>();
        ComponentRegistry::add<Camera>();
        ComponentRegistry::add<NavMeshAgent>();
        ComponentRegistry::add<AudioSourceComponent>("AudioSource");
        Time::setTimeScale(1.0f);
        Log::setEcho(std::getenv("DIRECTOR_LOG") != nullptr); // DIRECTOR_LOG=1 shows the game's log
    }
    void TearDown() override { world_.reset(); }

    // Loads the services (unless the scene is to run on its own), selects `missionIndex` and opens
    // the battle; the first frame runs the director's setup: briefing shown.
    void openBattle(int missionIndex = 0, bool withServices = true) {
        if (withServices) {
            ASSERT_TRUE(runtime.loadSceneNow("Scenes/Services"));
            GameSettings::s_Instance()->SetMapIndex(missionIndex);
        }
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Battle"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        ASSERT_NE(director, nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }
    void wait(float seconds) { frames(static_cast<int>(seconds / kDt + 0.5f)); }

    GameObject* object(const std::string& path) {
        GameObject* o = runtime.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    void click(const std::string& path) {
        EventTrigger* trigger = object(path)->getComponent<EventTrigger>();
        ASSERT_NE(trigger, nullptr) << path;
        PointerEventData data;
        trigger->onPointerClick(data);
    }
    void clickStart() { click("Canvas/Dialog/StartGroup/StartBtn"); }
    void clickRetry() { click("Canvas/Dialog/FinishGroup/RetryBtn"); }

    GameObject* player() { return director->m_Tanks[0].m_Instance.get(); }
    GameObject* enemy(int i) { return director->m_EnemyTanks[static_cast<size_t>(i)].m_Instance.get(); }
    void killEnemies() {
        for (auto& slot : director->m_EnemyTanks) slot.m_Instance->getComponent<TankHealth>()->TakeDamage(1000.0f);
    }
    PlayerInfo& profile() { return *PlayeDataManager::s_Instance()->getPlayerInfo(); }
    std::string message() { return object("Canvas/Message")->getComponent<Text>()->text; }
    bool tick(int i) { return object("Canvas/Dialog/Row" + std::to_string(i) + "/Tick")->getComponent<Toggle>()->isOn; }

    // Starts the round, waits out the start phase and wins after `playSeconds` more (in frames of
    // kDt), optionally with the player's tank damaged first.
    void winAfter(float playSeconds, bool damaged = false) {
        clickStart();
        playAndWin(playSeconds, damaged);
    }
    void playAndWin(float playSeconds, bool damaged = false) {
        frames(static_cast<int>((director->m_StartDelay + playSeconds) / kDt) - 1);
        if (damaged) player()->getComponent<TankHealth>()->TakeDamage(10.0f);
        killEnemies();
        frames(1);
    }

    GameManager* director = nullptr;
    std::optional<FixtureWorld> world_;
    Runtime runtime;
};

} // namespace tb
