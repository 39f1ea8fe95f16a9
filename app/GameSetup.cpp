#include "app/GameSetup.h"

#include <iostream>
#include <stdexcept>

#include "airstrike/AirStrikeModule.h"
#include "app/ProfileCommand.h"
#include "audio/AudioServicesModule.h"
#include "battle/Autopilot.h"
#include "battle/BattleUiModule.h"
#include "battle/DirectorModule.h"
#include "battle/GameManager.h"
#include "battle/TankModule.h"
#include "core/CoreModule.h"
#include "core/GameSettings.h"
#include "enemy/EnemyModule.h"
#include "lobby/LobbyAutopilot.h"
#include "lobby/LobbyModule.h"
#include "mission_ui/MissionUiModule.h"
#include "platform/app/PlatformComponents.h"
#include "platform/core/Asset.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/storage/DataDirectory.h"
#include "profile/ProfileModule.h"

namespace tb {

void registerAllComponents() {
    registerPlatformComponents();
    registerCoreComponents();
    registerProfileComponents();
    registerDirectorComponents();
    registerBattleUiComponents();
    registerTankComponents();
    registerEnemyComponents();
    registerAirStrikeComponents();
    registerMissionUiComponents();
    registerAudioServiceComponents();
    ComponentRegistry::add<Autopilot>();
    registerLobbyComponents();
}

// Quick play: the persistent services as the lobby holds them, the mission selected through the
// holder, then its scene, as the lobby's continue button does.
static bool startMission(int mission, std::string& error) {
    Runtime& runtime = Runtime::current();
    Asset<Prefab> services = Asset<Prefab>::load("Prefabs/Services", error);
    if (!services) return false;
    runtime.instantiate(*services);
    GameSettings* settings = GameSettings::s_Instance();
    if (!settings) {
        error = "the services template holds no GameSettings";
        return false;
    }
    try {
        settings->SetMapIndex(mission - 1);
    } catch (const std::out_of_range&) {
        error = "there is no mission " + std::to_string(mission);
        return false;
    }
    std::string scene = settings->map()->scenePath();
    if (!runtime.loadSceneNow(scene)) {
        error = "cannot load " + scene;
        return false;
    }
    return true;
}

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.registerComponents = registerAllComponents;
    hooks.startMission = startMission;
    // With --autopilot every mission scene gets a bot that plays the player's tank, and the lobby
    // (with the missions it starts) one that plays the campaign.
    hooks.sceneLoaded = [](const LaunchOptions& options) {
        if (!options.autopilot) return;
        LobbyAutopilot::attachToScene();
        if (!Runtime::current().findComponent<GameManager>()) return;
        // The bot's skill is authored on its template; without one it plays with the built-in values.
        std::string error;
        Asset<Prefab> bot = Asset<Prefab>::load("Prefabs/Autopilot", error);
        if (bot && Runtime::current().instantiate(*bot)->getComponent<Autopilot>()) return;
        Log::error("Prefabs/Autopilot: " + (bot ? std::string("the template holds no Autopilot") : error));
        Runtime::current().createObject("Autopilot")->addComponent<Autopilot>();
    };
    return hooks;
}

void applyDataDirectory(const LaunchOptions& options) {
    if (!options.dataDir.empty()) DataDirectory::set(options.dataDir);
}

int runProfile(const std::vector<std::string>& args) { return runProfileCommand(args, std::cout, std::cerr); }

} // namespace tb
