#include "lobby/LobbyModule.h"

#include "lobby/BuyGoldCoinBtnManager.h"
#include "lobby/FrontDoor.h"
#include "lobby/HouseAdClip.h"
#include "lobby/HouseAdPlayer.h"
#include "lobby/SettingManager.h"
#include "lobby/VideoAdManager.h"
#include "lobby/VungleInit.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerLobbyComponents() {
    ComponentRegistry::add<FrontDoor>();
    ComponentRegistry::add<SettingManager>();
    ComponentRegistry::add<VideoAdManager>();
    ComponentRegistry::add<VungleInit>();
    ComponentRegistry::add<BuyGoldCoinBtnManager>();
    ComponentRegistry::add<HouseAdPlayer>();
    ComponentRegistry::add<HouseAdClip>();
}

} // namespace tb
