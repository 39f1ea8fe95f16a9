#include "enemy/DefendedVolume.h"

#include <stdexcept>
#include <vector>

#include "battle/GameManager.h"
#include "battle/ResultBanner.h"
#include "mission_ui/LevelDailogManager.h"
#include "platform/core/GameTime.h"
#include "platform/physics/Collider.h"

namespace tb {

void loseMissionOnArrival(const Asset<MapList>& mapList, int mapId, Collider* other, const std::string& tag) {
    // The entry is looked up first: a wrong mission number fails at the first contact of anything.
    if (!mapList) throw std::runtime_error("defended volume without a mission catalog");
    const MapDetails& map = (*mapList)[mapId - 1];
    if (!other || !other->gameObject().compareTag(tag)) return;
    Time::setTimeScale(0.0f);
    ResultBanner::noteArrival(tag); // the debriefing names what got through
    if (GameManager* director = GameManager::instance.get()) director->logMissionEnd(false);
    if (LevelDailogManager::instance) LevelDailogManager::instance->onMissionEnd(map, std::vector<bool>{}, false);
}

} // namespace tb
