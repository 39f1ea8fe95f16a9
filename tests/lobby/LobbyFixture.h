#pragma once
// A small lobby (tests/fixtures/lobby): the services, a turntable, the two panels, the buttons and
// the dialog, with catalogs of 1, 3 and 5 entries to swap in, in a fresh data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/GameSetup.h"
#include "core/GameSettings.h"
#include "core/I18n.h"
#include "lobby/LobbyDialogManager.h"
#include "lobby/LobbyManager.h"
#include "lobby/MapPreViewManager.h"
#include "lobby/TankPreViewManager.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/storage/DataDirectory.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"
#include "profile/ProfileSaveFile.h"

#include "tests/support/FixtureWorld.h"
#include "tests/support/SavedFiles.h"

namespace tb {

class LobbyFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.25f;

    void SetUp() override {
        world_.emplace(
            "lobby",
            "mission=Mission {0}\nquit=Quit\nback=Back\ncontinue=Continue\nsettings=Settings\nhint=Notice\n"
            "watch_video=Watch\nget=Get {0}\nnot_enough_coin=Too few coins\nunlock_tank_success=Tank unlocked\n"
            "map_unlocked=Mission unlocked\nvideo_not_ready=No video\n"
            "tank_desc_1=Scout\ntank_desc_2=Medium\ntank_desc_3=Heavy\ntank_desc_4=Hunter\ntank_desc_5=Giant\n"
            "map_desc_1=Field\nmap_desc_2=Town\nmap_desc_3=Road\nmap_desc_4=Desert\nmap_desc_5=Hills\n");
        registerAllComponents();
        Input::reset();
        Time::setTimeScale(1.0f);
    }
    void TearDown() override { world_.reset(); }

    std::filesystem::path saveFile() const { return world_->dataDir() / "Data" / "data.bin"; }
    // A save file as a returning player has it.
    void storeProfile(const PlayerInfo& info) {
        std::filesystem::create_directories(saveFile().parent_path());
        ProfileSaveFile::saveFile(saveFile().string(), info);
    }
    PlayerInfo savedProfile() const { return tb::savedProfile(saveFile()); }

    // Loads the lobby; `tanks`/`maps` name fixture catalogs ("Data/Tanks3") put in before the
    // panels set up. The first frame runs their set-up.
    void openLobby(const std::string& tanks = "Data/Tanks3", const std::string& maps = "Data/Maps5",
                   const std::string& scene = "Scenes/Lobby") {
        ASSERT_TRUE(runtime.loadSceneNow(scene));
        std::string error;
        garage()->tankList = Asset<TankList>::load(tanks, error);
        ASSERT_TRUE(garage()->tankList) << error;
        missionSelect()->mapList = Asset<MapList>::load(maps, error);
        ASSERT_TRUE(missionSelect()->mapList) << error;
        runtime.frame(kDt);
        finishSaves(); // the first displays' saves are on disk
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }
    GameObject* object(const std::string& path) {
        GameObject* o = runtime.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A click as the event system delivers it to the button's trigger.
    void click(const std::string& path) {
        EventTrigger* trigger = object(path)->getComponent<EventTrigger>();
        ASSERT_NE(trigger, nullptr) << path;
        PointerEventData data;
        trigger->onPointerClick(data);
    }
    // Clicks, then lets the frame end (destructions take effect).
    void clickAndFrame(const std::string& path) {
        click(path);
        runtime.frame(kDt);
    }
    std::string textOf(const std::string& path) { return object(path)->getComponent<Text>()->text; }
    bool active(const std::string& path) { return object(path)->activeInHierarchy(); }

    TankPreViewManager* garage() { return runtime.findComponent<TankPreViewManager>(true); }
    MapPreViewManager* missionSelect() { return runtime.findComponent<MapPreViewManager>(true); }
    LobbyManager* hub() { return runtime.findComponent<LobbyManager>(true); }
    PlayerInfo& profile() { return *PlayeDataManager::s_Instance()->getPlayerInfo(); }
    Transform& spawn() { return object("Turntable/Spawn")->transform(); }

    std::optional<FixtureWorld> world_;
    Runtime runtime;
};

} // namespace tb
