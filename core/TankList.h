#pragma once
// The tank catalog asset, referenced from components as Asset<TankList> "Data/TankList".
#include <memory>
#include <string>

#include "core/TankDetails.h"
#include "core/TankListBase.h"

namespace tb {

class TankList : public TankListBase<TankDetails> {
public:
    static std::shared_ptr<TankList> loadAsset(const std::string& path, std::string& error);
};

} // namespace tb
