#pragma once
// What both defended volumes do when something enters them.
#include <string>

#include "core/MapList.h"
#include "platform/core/Asset.h"

namespace tb {

class Collider;

// When the entering collider's object carries `tag`, the battle freezes and the mission dialog
// opens as lost with no objective met. The battle director is not told.
void loseMissionOnArrival(const Asset<MapList>& mapList, int mapId, Collider* other, const std::string& tag);

} // namespace tb
