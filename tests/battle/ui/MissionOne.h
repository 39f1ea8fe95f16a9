#pragma once
// A fixture with the shipped mission 1 loaded (its own navigation cache) and one frame run, for
// tests of the battle screen and its effects as they come in the real scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/GameSetup.h"
#include "battle/GameManager.h"
#include "platform/core/GameTime.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class MissionOne : public ::testing::Test {
public:
    static constexpr float kDt = 0.02f;

protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) registerAllComponents();
        registered = true;
        Time::setTimeScale(1.0f);
        cache = std::filesystem::temp_directory_path() / ("tb_mission_one_nav_" + std::to_string(::getpid()));
        nav.setCacheFolder(cache);
        runtime.addSystem(&nav);
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Mission1"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        ASSERT_NE(director, nullptr);
        ASSERT_FALSE(director->m_Tanks.empty());
        ASSERT_TRUE(director->m_Tanks[0].m_Instance);
    }
    void TearDown() override {
        runtime.removeSystem(&nav);
        std::filesystem::remove_all(cache);
    }
    void step(float seconds) {
        for (float t = 0.0f; t < seconds; t += kDt) runtime.frame(kDt);
    }
    // Start pressed, then the start phase waited out: the tanks' controls are on.
    void startRound() {
        PointerEventData click;
        director->clickStartBtn(click);
        step(director->m_StartDelay + 0.2f);
    }

    std::filesystem::path cache;
    Runtime runtime;
    NavigationSystem nav;
    GameManager* director = nullptr;
};

} // namespace tb
