/*
 * Brings the profile's two stored indices into the range of the loaded catalogs, changing the
 * profile in place. The tank and mission checks are independent, so apply() returns 0, 1 or 2.
 */
#include "profile/StoredIndexCheck.h"

#include <algorithm>
#include <string>

#include "core/MapList.h"
#include "core/TankList.h"
#include "platform/core/Log.h"

namespace tb {

namespace {

bool inList(const std::optional<std::vector<int32_t>>& list, int index) {
    return list && std::find(list->begin(), list->end(), index) != list->end();
}

} // namespace

int StoredIndexCheck::lastUnlockedMission(const PlayerInfo& info, const MapList& missions) {
    // Index 0 is not tested because it is the answer anyway. With five missions, all locked, and
    // [1, 2] unlocked, 4 and 3 fail and 2 is returned.
    for (int i = missions.Count() - 1; i > 0; --i)
        if (!missions[i].isLocked() || inList(info.unlockedMapList, i)) return i;
    return 0;
}

int StoredIndexCheck::apply(PlayerInfo& info, const TankList* tanks, const MapList* missions) {
    int changed = 0;
    // An empty catalog is skipped like a missing one, since even index 0 would be outside it.
    if (tanks && tanks->Count() > 0 && (info.tankIndex < 0 || info.tankIndex >= tanks->Count())) {
        Log::error("profile: tankIndex " + std::to_string(info.tankIndex) + " is outside the tank catalog (0.." +
                   std::to_string(tanks->Count() - 1) + "); using the first tank");
        info.tankIndex = 0;
        ++changed;
    }
    if (missions && missions->Count() > 0 &&
        (info.currentMissionIndex < 0 || info.currentMissionIndex >= missions->Count())) {
        const int fallback = lastUnlockedMission(info, *missions);
        Log::error("profile: currentMissionIndex " + std::to_string(info.currentMissionIndex) +
                   " is outside the mission catalog (0.." + std::to_string(missions->Count() - 1) +
                   "); using the last unlocked mission, " + std::to_string(fallback));
        info.currentMissionIndex = fallback;
        ++changed;
    }
    return changed;
}

} // namespace tb
