#include "lobby/LobbyModule.h"

#include "lobby/FrontDoor.h"
#include "lobby/SettingManager.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerLobbyComponents() {
    ComponentRegistry::add<FrontDoor>();
    ComponentRegistry::add<SettingManager>();
}

} // namespace tb
