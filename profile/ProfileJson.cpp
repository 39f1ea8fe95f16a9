/*
 * Turns a profile into a JSON tree and back, and is strict only on the way in. Writing copies the
 * fields one by one and cannot reject a profile for its content. Text being read passes two
 * stages: the parser callback catches repeated keys while the text is still being scanned, then
 * profileFromJson checks the member names, types and ranges of the finished tree. A caller that
 * hands profileFromJson a tree directly skips the first stage. Each helper takes the path of its
 * value in `where`, so a nested error names the exact element.
 */
#include "profile/ProfileJson.h"

#include <charconv>
#include <limits>
#include <unordered_set>
#include <vector>

namespace tb {
namespace {

using Json = nlohmann::ordered_json;

// Reading uses this list twice, to refuse unknown members and to find missing ones. It has to
// match the keys that profileToJson writes, or the program's own output would be refused.
const char* const kMembers[] = {
    "coin", "medal", "tankIndex", "currentMissionIndex", "unlockedTankList", "unlockedMapList", "mapMedalCountMap"};

// An absent list gives null and an empty one gives [], and listOf keeps the two apart again.
Json listJson(const std::optional<std::vector<int32_t>>& list) {
    if (!list) return nullptr;
    Json a = Json::array();
    for (int32_t v : *list) a.push_back(v);
    return a;
}

[[noreturn]] void fail(const std::string& message) { throw ProfileJsonError(message); }

int32_t int32Of(const Json& j, const std::string& where) {
    if (!j.is_number_integer()) fail(where + " is not an integer");
    // The library stores integers as signed or unsigned, so each kind is compared in its own type.
    // Read as int64_t, 18446744073709551615 would become -1 and pass the range check. 2147483647
    // is accepted and 2147483648 refused; 1.0 is stored as a float and has already failed above.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            fail(where + " is out of the 32-bit range");
    } else {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            fail(where + " is out of the 32-bit range");
    }
    return static_cast<int32_t>(j.get<int64_t>());
}

int32_t keyOf(const std::string& key, const std::string& where) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    // from_chars alone is too lenient: it stops at the "x" of "12x" without an error and reads
    // "007" as 7 and "-0" as 0. Comparing the end pointer refuses the first, and writing the
    // number out again refuses the other two. An empty key fails through ec.
    if (ec != std::errc() || end != key.data() + key.size() || std::to_string(v) != key)
        fail(where + " has the key \"" + key + "\", which is not a 32-bit integer in plain decimal");
    return v;
}

std::optional<std::vector<int32_t>> listOf(const Json& j, const std::string& where) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_array()) fail(where + " is neither an array nor null");
    std::vector<int32_t> list;
    list.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) list.push_back(int32Of(j[i], where + "[" + std::to_string(i) + "]"));
    return list;
}

std::optional<MedalMap> medalsOf(const Json& j, const std::string& where) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_object()) fail(where + " is neither an object nor null");
    MedalMap map;
    for (const auto& [key, value] : j.items()) {
        int32_t k = keyOf(key, where);
        if (!value.is_boolean()) fail(where + "[\"" + key + "\"] is not true or false");
        if (!map.insert(k, value.get<bool>())) fail(where + " has the key " + key + " twice");
    }
    return map;
}

} // namespace

nlohmann::ordered_json profileToJson(const PlayerInfo& info) {
    Json j = Json::object();
    j["coin"] = info.coin;
    j["medal"] = info.medal;
    j["tankIndex"] = info.tankIndex;
    j["currentMissionIndex"] = info.currentMissionIndex;
    j["unlockedTankList"] = listJson(info.unlockedTankList);
    j["unlockedMapList"] = listJson(info.unlockedMapList);
    if (!info.mapMedalCountMap) {
        j["mapMedalCountMap"] = nullptr;
    } else {
        Json outer = Json::object();
        for (const auto& [mission, medals] : *info.mapMedalCountMap) {
            // Null here means that the mission has no inner dictionary at all; an inner dictionary
            // without entries is written as {}.
            if (!medals) {
                outer[std::to_string(mission)] = nullptr;
                continue;
            }
            Json inner = Json::object();
            for (const auto& [objective, earned] : *medals) inner[std::to_string(objective)] = earned;
            outer[std::to_string(mission)] = std::move(inner);
        }
        j["mapMedalCountMap"] = std::move(outer);
    }
    return j;
}

PlayerInfo profileFromJson(const nlohmann::ordered_json& j) {
    if (!j.is_object()) fail("the profile is not a JSON object");
    // Unknown members are reported before missing ones, so a misspelt name is shown as it was
    // typed. Once both loops pass, the at() calls below cannot miss their key.
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* m : kMembers) known = known || key == m;
        if (!known) fail("unknown member \"" + key + "\"");
    }
    for (const char* m : kMembers)
        if (!j.contains(m)) fail(std::string("missing member \"") + m + "\"");
    PlayerInfo info;
    info.coin = int32Of(j.at("coin"), "coin");
    info.medal = int32Of(j.at("medal"), "medal");
    info.tankIndex = int32Of(j.at("tankIndex"), "tankIndex");
    info.currentMissionIndex = int32Of(j.at("currentMissionIndex"), "currentMissionIndex");
    info.unlockedTankList = listOf(j.at("unlockedTankList"), "unlockedTankList");
    info.unlockedMapList = listOf(j.at("unlockedMapList"), "unlockedMapList");
    const Json& outer = j.at("mapMedalCountMap");
    if (!outer.is_null()) {
        if (!outer.is_object()) fail("mapMedalCountMap is neither an object nor null");
        MissionMedalMap map;
        for (const auto& [key, value] : outer.items()) {
            int32_t k = keyOf(key, "mapMedalCountMap");
            // The outer key becomes part of the path, so a wrong medal is reported as
            // mapMedalCountMap["0"]["2"].
            if (!map.insert(k, medalsOf(value, "mapMedalCountMap[\"" + key + "\"]")))
                fail("mapMedalCountMap has the key " + key + " twice");
        }
        info.mapMedalCountMap = std::move(map);
    }
    return info;
}

std::string profileToJsonText(const PlayerInfo& info, int indent) { return profileToJson(info).dump(indent); }

PlayerInfo profileFromJsonText(std::string_view text) {
    // The parser keeps the last of two equal keys; catch them on the way instead.
    std::vector<std::unordered_set<std::string>> keys;
    // `keys` is a stack with one set for each object still open. In {"a":1,"b":{"a":2}} the inner
    // "a" goes into a second set, which is dropped when that object closes, so it does not clash.
    // In {"a":1,"a":2} the second insert fails.
    auto callback = [&keys](int, nlohmann::ordered_json::parse_event_t event, Json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        if (event == Event::object_start) keys.emplace_back();
        else if (event == Event::object_end && !keys.empty()) keys.pop_back();
        else if (event == Event::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
            fail("the key \"" + parsed.get<std::string>() + "\" appears twice in one object");
        // Returning false would make the parser discard the value.
        return true;
    };
    Json j;
    try {
        // Only the parser's own error is translated here. A ProfileJsonError thrown by the
        // callback is of another type and passes through with its message unchanged.
        j = Json::parse(text.begin(), text.end(), callback);
    } catch (const nlohmann::json::parse_error& e) {
        fail(std::string("not JSON: ") + e.what());
    }
    return profileFromJson(j);
}

} // namespace tb
