/*
 * Loads the fixture pairs from disk, the binary as raw bytes and the text as a PlayerInfo, so
 * tests can compare the codec's work with a known profile in either direction. Map order matters
 * when bytes are compared, so fixtureProfile keeps the order of the text, while sortedProfile
 * removes order from the comparison. A file that can't be opened throws, with the fixture's name
 * in the message.
 */
#pragma once
// The save-file fixtures of tests/fixtures/nrbf: NAME.bin written by Mono's BinaryFormatter from the
// profile in NAME.txt (see its README.md).
#include "profile/PlayerInfo.h"
#include "profile/PlayerInfoCodec.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tb::testing {

// The library name the fixtures carry: the assembly of the program that wrote them.
inline const std::string kFixtureLibrary = "oracle, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A profile encoded as the fixtures' writer would: its canonical layout under their library name.
inline std::vector<uint8_t> encodeAsFixtures(const PlayerInfo& p) {
    return PlayerInfoCodec::encodeCanonical(p, kFixtureLibrary);
}

inline const std::vector<std::string>& fixtureNames() {
    static const std::vector<std::string> names = {"fresh",   "typical", "nulls",   "random1",
                                                   "random2", "random3", "random4", "random5"};
    return names;
}

// The extension includes its dot. TB_FIXTURE_DIR is a macro that has to be defined when this
// header is compiled.
inline std::filesystem::path fixturePath(const std::string& name, const std::string& extension) {
    return std::filesystem::path(TB_FIXTURE_DIR) / "nrbf" / (name + extension);
}

inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
    // Binary mode stops the stream from translating line endings, which would alter the bytes on
    // Windows.
    std::ifstream in(fixturePath(name, ".bin"), std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The profile of NAME.txt. Dictionaries come in the order the text lists them (ascending keys).
inline PlayerInfo fixtureProfile(const std::string& name) {
    std::ifstream in(fixturePath(name, ".txt"));
    if (!in) throw std::runtime_error("missing fixture " + name);
    PlayerInfo p;
    std::string line;
    // Reads the rest of a line as numbers. The word null gives an empty optional, while a line
    // with nothing after its name gives a list with no elements; the two stay distinct. A word
    // that doesn't start with a number makes stol throw.
    auto list = [](std::istringstream& rest) -> std::optional<std::vector<int32_t>> {
        std::vector<int32_t> v;
        std::string word;
        while (rest >> word) {
            if (word == "null") return std::nullopt;
            v.push_back(static_cast<int32_t>(std::stol(word)));
        }
        return v;
    };
    // The first word of each line picks the member. Unknown names are skipped, and members without
    // a line keep the value PlayerInfo starts with.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string member;
        words >> member;
        if (member == "coin") words >> p.coin;
        else if (member == "medal") words >> p.medal;
        else if (member == "tankIndex") words >> p.tankIndex;
        else if (member == "currentMissionIndex") words >> p.currentMissionIndex;
        else if (member == "unlockedTankList") p.unlockedTankList = list(words);
        else if (member == "unlockedMapList") p.unlockedMapList = list(words);
        else if (member == "mapMedalCountMap") {
            std::string text;
            words >> text;
            // Leaves the map unset, which is different from setting one without entries.
            if (text == "null") continue;
            MissionMedalMap map;
            std::istringstream missions(text);
            std::string mission;
            // Missions are separated by semicolons and medals by commas. "3:0=True,1=False;5:"
            // gives mission 3 with medal 0 true and medal 1 false, then mission 5 with an empty
            // medal map. The value is read as one word, so it can't contain spaces.
            while (std::getline(missions, mission, ';')) {
                auto colon = mission.find(':');
                MedalMap medals;
                std::istringstream pairs(mission.substr(colon + 1));
                std::string pair;
                while (std::getline(pairs, pair, ',')) {
                    auto eq = pair.find('=');
                    // Only the exact spelling True counts as true; any other text after the equals
                    // sign reads as false.
                    medals.set(std::stoi(pair.substr(0, eq)), pair.substr(eq + 1) == "True");
                }
                map.set(std::stoi(mission.substr(0, colon)), medals);
            }
            p.mapMedalCountMap = map;
        }
    }
    return p;
}

// The same profile with every dictionary sorted by key, to compare regardless of insertion order.
inline PlayerInfo sortedProfile(PlayerInfo p) {
    // The parameter is a copy, so the caller's profile keeps its order. A profile without a map
    // has nothing to sort.
    if (!p.mapMedalCountMap) return p;
    std::vector<std::pair<int32_t, std::optional<MedalMap>>> outer(p.mapMedalCountMap->begin(),
                                                                   p.mapMedalCountMap->end());
    // Compares keys only, because the values are optional maps.
    std::sort(outer.begin(), outer.end(), [](auto& a, auto& b) { return a.first < b.first; });
    MissionMedalMap sorted;
    for (auto& [k, inner] : outer) {
        // A mission whose medal map is null stays null and is still added below, so sorting
        // doesn't hide the difference between null and empty.
        if (inner) {
            std::vector<std::pair<int32_t, bool>> entries(inner->begin(), inner->end());
            // Pairs compare by key first, so the entries come out in ascending key order.
            std::sort(entries.begin(), entries.end());
            MedalMap m;
            for (auto& [o, e] : entries) m.set(o, e);
            inner = m;
        }
        sorted.set(k, inner);
    }
    p.mapMedalCountMap = sorted;
    return p;
}

} // namespace tb::testing
