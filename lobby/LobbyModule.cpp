#include "lobby/LobbyModule.h"

#include "lobby/FrontDoor.h"
#include "platform/core/ComponentType.h"

namespace tb {

void registerLobbyComponents() { ComponentRegistry::add<FrontDoor>(); }

} // namespace tb
