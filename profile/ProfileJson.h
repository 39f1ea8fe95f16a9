#pragma once
// PlayerInfo <-> the JSON of "tankbattle profile show" (DESIGN.md):
//   {"coin": 1620, "medal": 0, "tankIndex": 1, "currentMissionIndex": 3, "unlockedTankList": [1],
//    "unlockedMapList": [1, 2, 3], "mapMedalCountMap": {"0": {"0": true, "1": true, "2": false}}}
// Members in PlayerInfo's order; an absent collection (or inner dictionary) is null; dictionary keys
// are the decimal integers as strings, in the dictionary's order. Reading wants exactly these seven
// members, integers in the 32-bit range, canonical decimal keys and no key twice; anything else is a
// ProfileJsonError naming the member.
#include "profile/PlayerInfo.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tb {

class ProfileJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

nlohmann::ordered_json profileToJson(const PlayerInfo& info);
PlayerInfo profileFromJson(const nlohmann::ordered_json& json);

// indent < 0: one line.
std::string profileToJsonText(const PlayerInfo& info, int indent = -1);
// Throws ProfileJsonError, also for text that is not JSON.
PlayerInfo profileFromJsonText(std::string_view text);

} // namespace tb
