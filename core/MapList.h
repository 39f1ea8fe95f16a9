#pragma once
// The mission catalog asset, referenced from components as Asset<MapList> "Data/MapList".
#include <memory>
#include <string>

#include "core/MapDetails.h"
#include "core/MapListBase.h"

namespace tb {

class MapList : public MapListBase<MapDetails> {
public:
    static std::shared_ptr<MapList> loadAsset(const std::string& path, std::string& error);
};

} // namespace tb
