/*
 * Loads the mission catalog and then checks its entries in order: a bad scene name rejects the
 * whole catalog, while a short reward list is only logged.
 */
#include "core/MapList.h"

#include "core/CatalogFile.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"

namespace tb {

std::shared_ptr<MapList> MapList::loadAsset(const std::string& path, std::string& error) {
    std::shared_ptr<MapList> catalog = CatalogFile::load<MapList>(path, error);
    if (!catalog) return nullptr;
    for (int i = 0; i < catalog->Count(); ++i) {
        const MapDetails& map = (*catalog)[i];
        // Positions count from 0, so the second mission is reported as m_Details[1].
        const std::string where = path + ".json.m_Details[" + std::to_string(i) + "]";
        // The scene name becomes a path under Scenes/: a name that leaves the folder is refused.
        if (!isPlainName(map.sceneName())) {
            error = where + ".m_SceneName: \"" + shortened(map.sceneName()) + "\" is not a plain scene name";
            return nullptr;
        }
        // Not fatal, because MapDetails::reward returns 0 for a missing entry. Two entries are
        // logged, four pass silently.
        if (map.rewards().size() < static_cast<size_t>(MapDetails::kObjectiveCount))
            Log::error(where + ".m_Rewards: " + std::to_string(map.rewards().size()) + " entries for " +
                       std::to_string(MapDetails::kObjectiveCount) + " objectives; the missing ones pay no reward");
    }
    return catalog;
}

} // namespace tb
