#pragma once
// The shipped catalogs (assets/Data/MapList.json, TankList.json) read as plain JSON, for tests that take
// their counts and names from them. Parameterised suites are made before any asset loads, so these
// read the files directly rather than through the asset cache.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb::shipped {

// A catalog's entries ("m_Details"); empty when the file is missing or not a catalog.
inline nlohmann::json catalogEntries(const std::string& name) {
    std::ifstream in(std::filesystem::path(TB_SOURCE_ASSET_DIR) / "Data" / (name + ".json"));
    nlohmann::json catalog = nlohmann::json::parse(in, nullptr, false);
    if (!catalog.is_object() || !catalog.contains("m_Details") || !catalog["m_Details"].is_array())
        return nlohmann::json::array();
    return catalog["m_Details"];
}

inline int missionCount() { return static_cast<int>(catalogEntries("MapList").size()); }

// "Scenes/<m_SceneName>" of the mission at this 1-based position in the catalog; empty past its end.
inline std::string missionScene(int mission) {
    nlohmann::json missions = catalogEntries("MapList");
    if (mission < 1 || mission > static_cast<int>(missions.size())) return {};
    return "Scenes/" + missions[static_cast<size_t>(mission - 1)].value("m_SceneName", std::string());
}

// The language keys the catalogs name: every mission's description and main objective and every
// tank's description. Each language file must define them besides the interface keys (kI18nKeys).
inline std::vector<std::string> catalogTextKeys() {
    struct KeyFields {
        const char* catalog;
        std::vector<const char*> fields;
    };
    const KeyFields named[] = {{"MapList", {"m_Description", "m_PrimaryObjective"}}, {"TankList", {"m_Description"}}};
    std::vector<std::string> keys;
    for (const KeyFields& k : named)
        for (const nlohmann::json& entry : catalogEntries(k.catalog))
            for (const char* field : k.fields)
                if (entry.contains(field) && entry[field].is_string()) keys.push_back(entry[field].get<std::string>());
    return keys;
}

// The 1-based number of the first catalog mission whose scene file holds this text (a component type
// such as "EnemyTargetReachedScript", or an object's "name"); 0 when none does.
inline int firstMissionWhoseSceneHolds(const std::string& text) {
    nlohmann::json missions = catalogEntries("MapList");
    for (size_t i = 0; i < missions.size(); ++i) {
        std::ifstream in(std::filesystem::path(TB_SOURCE_ASSET_DIR) / "Scenes" /
                         (missions[i].value("m_SceneName", std::string()) + ".json"));
        std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (scene.find(text) != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
}

} // namespace tb::shipped
