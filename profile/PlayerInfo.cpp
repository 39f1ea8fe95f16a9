#include "profile/PlayerInfo.h"

namespace tb {

void PlayerInfo::init() {
    unlockedMapList.emplace();
    unlockedTankList.emplace();
    mapMedalCountMap.emplace();
}

int PlayerInfo::getMedalCount(int missionIndex) const {
    if (!mapMedalCountMap) return 0;
    const std::optional<MedalMap>* inner = mapMedalCountMap->find(missionIndex);
    if (!inner || !*inner) return 0;
    int n = 0;
    for (const auto& [objective, earned] : **inner)
        if (earned) ++n;
    return n;
}

bool PlayerInfo::isMedalGet(int missionIndex, int rewardIndex) const {
    if (!mapMedalCountMap) return false;
    const std::optional<MedalMap>* inner = mapMedalCountMap->find(missionIndex);
    if (!inner || !*inner) return false;
    const bool* earned = (*inner)->find(rewardIndex);
    return earned && *earned;
}

} // namespace tb
