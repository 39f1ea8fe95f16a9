#pragma once
// Load-time check of the profile's catalog indices. A save from a build with more content (or an
// edited one) may name a tank or mission this build lacks; every screen indexes the catalogs with
// them, so they are brought into range once, when the profile is read:
//  - tankIndex outside the tank catalog: the first tank;
//  - currentMissionIndex outside the mission catalog: the last unlocked mission (the highest index
//    that is not locked in the catalog or is in unlockedMapList), the first when none is;
// each with one error-log line. Unlock-list entries outside the catalogs stay in the profile, so
// that a later build that knows them finds them again; the game only ever asks the lists about
// indices of its own catalogs, so they are ignored.
#include "profile/PlayerInfo.h"

namespace tb {

class MapList;
class TankList;

class StoredIndexCheck {
public:
    // A catalog that is none is not checked against. Returns how many values were brought into range.
    static int apply(PlayerInfo& info, const TankList* tanks, const MapList* missions);

    // The mission that an out-of-range current mission falls back to.
    static int lastUnlockedMission(const PlayerInfo& info, const MapList& missions);
};

} // namespace tb
