/*
 * Answers medal queries on a profile and holds coin sums to range; only init changes the profile
 * it is called on.
 */
#include "profile/PlayerInfo.h"

#include <limits>

namespace tb {

void PlayerInfo::init() {
    unlockedMapList.emplace();
    unlockedTankList.emplace();
    mapMedalCountMap.emplace();
}

int PlayerInfo::getMedalCount(int missionIndex) const {
    if (!mapMedalCountMap) return 0;
    const std::optional<MedalMap>* inner = mapMedalCountMap->find(missionIndex);
    // Two separate misses: no entry for the mission, or an entry whose inner dictionary is null.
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

int32_t PlayerInfo::addCoins(int32_t coins, int32_t amount) {
    // Summed in 64 bits so that the clamp sees the true value: 2147483000 + 1000 gives 2147483647.
    const int64_t sum = static_cast<int64_t>(coins) + amount;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace tb
