/*
 * Loads the tank catalog through the shared loader, with no per-entry checks added.
 */
#include "core/TankList.h"

#include "core/CatalogFile.h"

namespace tb {

std::shared_ptr<TankList> TankList::loadAsset(const std::string& path, std::string& error) {
    return CatalogFile::load<TankList>(path, error);
}

} // namespace tb
