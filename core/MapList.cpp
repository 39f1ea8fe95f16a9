#include "core/MapList.h"

#include "core/CatalogFile.h"

namespace tb {

std::shared_ptr<MapList> MapList::loadAsset(const std::string& path, std::string& error) {
    return CatalogFile::load<MapList>(path, error);
}

} // namespace tb
