#pragma once
// The tank a player drives in each mission of the campaign: the coin curve of a player who wins every
// medal, from the catalogs' entries ("m_Details" of MapList and TankList). Each locked mission is
// bought before it is played; after each win the next locked tank is bought as soon as the coins left
// still pay for the next mission; the newest tank bought is the one driven. The balance bench and the
// whole-game tests that play a mission as a player of the campaign meets it use this.
#include <vector>

#include <nlohmann/json.hpp>

namespace tb::campaign {

// Per mission (0-based), the catalog index of the tank driven in it.
inline std::vector<int> tanksDriven(const nlohmann::json& missions, const nlohmann::json& tanks) {
    std::vector<int> driven;
    int coins = 0, newest = 0;
    size_t next = 0;
    while (next < tanks.size() && !tanks[next].value("m_IsLocked", false)) newest = static_cast<int>(next++);
    for (size_t k = 0; k < missions.size(); ++k) {
        if (missions[k].value("m_IsLocked", false)) coins -= missions[k].value("m_UnlockCost", 0);
        driven.push_back(newest);
        for (const nlohmann::json& r : missions[k].value("m_Rewards", nlohmann::json::array())) coins += r.get<int>();
        const bool nextLocked = k + 1 < missions.size() && missions[k + 1].value("m_IsLocked", false);
        const int nextPrice = nextLocked ? missions[k + 1].value("m_UnlockCost", 0) : 0;
        while (next < tanks.size() && coins - tanks[next].value("m_UnlockCost", 0) >= nextPrice) {
            coins -= tanks[next].value("m_UnlockCost", 0);
            newest = static_cast<int>(next++);
        }
    }
    return driven;
}

// A save file's JSON (as `tankbattle profile import` takes it) that owns and drives tank `tank`.
inline std::string profileDriving(int tank) {
    return R"({"coin": 0, "medal": 0, "tankIndex": )" + std::to_string(tank) +
           R"(, "currentMissionIndex": 0, "unlockedTankList": [)" + std::to_string(tank) +
           R"(], "unlockedMapList": [], "mapMedalCountMap": {}})";
}

} // namespace tb::campaign
