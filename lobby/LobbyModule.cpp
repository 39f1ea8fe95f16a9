/*
 * Adds the lobby's component types to the registry through which scene files name them. It has to
 * run before a lobby scene is loaded, and a new component that a scene names needs a line of its
 * own here.
 */
#include "lobby/LobbyModule.h"

#include "lobby/BuyGoldCoinBtnManager.h"
#include "lobby/HouseAdClip.h"
#include "lobby/HouseAdPlayer.h"
#include "lobby/LobbyAutopilot.h"
#include "lobby/LobbyDialogManager.h"
#include "lobby/LobbyI18NManager.h"
#include "lobby/LobbyKeyControls.h"
#include "lobby/LobbyManager.h"
#include "lobby/MapPreViewManager.h"
#include "lobby/SettingManager.h"
#include "lobby/TankPreViewManager.h"
#include "lobby/TankRotator.h"
#include "lobby/VideoAdManager.h"
#include "lobby/VungleInit.h"
#include "lobby/WatchVideoHint.h"
#include "platform/core/ComponentType.h"

namespace tb {

// Each type is passed as a template argument and has to be complete for the registry to create it,
// which is why every class's full header is included above.
void registerLobbyComponents() {
    ComponentRegistry::add<LobbyManager>();
    ComponentRegistry::add<LobbyDialogManager>();
    ComponentRegistry::add<LobbyI18NManager>();
    ComponentRegistry::add<TankPreViewManager>();
    ComponentRegistry::add<TankRotator>();
    ComponentRegistry::add<MapPreViewManager>();
    ComponentRegistry::add<LobbyKeyControls>();
    ComponentRegistry::add<WatchVideoHint>();
    ComponentRegistry::add<LobbyAutopilot>();
    ComponentRegistry::add<SettingManager>();
    ComponentRegistry::add<VideoAdManager>();
    ComponentRegistry::add<VungleInit>();
    ComponentRegistry::add<BuyGoldCoinBtnManager>();
    ComponentRegistry::add<HouseAdPlayer>();
    ComponentRegistry::add<HouseAdClip>();
}

} // namespace tb
