#pragma once
// The player profile record: plain public fields that the battle director, the mission
// dialog and the lobby change in place, then ask PlayeDataManager to save.
//
// The collections mirror the .NET types the save file holds: a List<int> is an optional vector (an
// absent optional is the null reference), the dictionaries are OrderedIntMap, which keeps entries
// in insertion order as a .NET Dictionary enumerates (and serializes) them when nothing is removed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace tb {

// A dictionary with 32-bit integer keys that iterates in insertion order, searched linearly (the
// game's maps hold a few missions and a few medals each). operator== compares entries in order.
template <class V>
class OrderedIntMap {
public:
    using value_type = std::pair<int32_t, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedIntMap() = default;
    OrderedIntMap(std::initializer_list<value_type> entries) {
        for (const auto& [k, v] : entries) set(k, v);
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool contains(int32_t key) const { return position(key) >= 0; }

    // The value under key, or nullptr.
    V* find(int32_t key) {
        auto i = position(key);
        return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
    }
    const V* find(int32_t key) const {
        auto i = position(key);
        return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
    }

    // The value under key; a new key is added at the end with a default value (C#'s dict[key] = v).
    V& operator[](int32_t key) {
        if (V* v = find(key)) return *v;
        appendNew(key, V{});
        return entries_.back().second;
    }

    // Adds or replaces; a new key goes to the end.
    void set(int32_t key, V value) { (*this)[key] = std::move(value); }

    // Adds a new key at the end; false (and no change) when the key is present (C#'s Add throws).
    bool insert(int32_t key, V value) {
        if (contains(key)) return false;
        appendNew(key, std::move(value));
        return true;
    }

    // Adds a new key at the end with a default value and returns that value to fill in place;
    // nullptr (and no change) when the key is present.
    V* tryAdd(int32_t key) {
        if (contains(key)) return nullptr;
        appendNew(key, V{});
        return &entries_.back().second;
    }

    // Removes the key, keeping the order of the others. (.NET would reuse the freed slot for the next
    // key added; the game never removes entries.)
    bool erase(int32_t key) {
        auto i = position(key);
        if (i < 0) return false;
        entries_.erase(entries_.begin() + i);
        return true;
    }

    void clear() { entries_.clear(); }

    void reserve(size_t n) { entries_.reserve(n); }

    // Adds a key the caller knows to be absent at the end, without searching for it.
    void appendNew(int32_t key, V value) { entries_.emplace_back(key, std::move(value)); }

    bool operator==(const OrderedIntMap& other) const { return entries_ == other.entries_; }

private:
    std::ptrdiff_t position(int32_t key) const {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    std::vector<value_type> entries_;
};

// Objective index (0 won, 1 within the time limit, 2 designated target undamaged) -> medal earned.
using MedalMap = OrderedIntMap<bool>;
// Mission index -> its medals; an absent optional is a null inner dictionary.
using MissionMedalMap = OrderedIntMap<std::optional<MedalMap>>;

struct PlayerInfo {
    int32_t coin = 0;
    int32_t medal = 0;
    int32_t tankIndex = 0;
    int32_t currentMissionIndex = 0;
    std::optional<std::vector<int32_t>> unlockedTankList;
    std::optional<std::vector<int32_t>> unlockedMapList;
    std::optional<MissionMedalMap> mapMedalCountMap;

    // A brand-new profile: both lists and the medal dictionary empty (not absent).
    void init();

    // Inner entries of mapMedalCountMap[missionIndex] that are true; 0 when the mission (or the map,
    // or its inner dictionary) is absent.
    int getMedalCount(int missionIndex) const;
    // True only when mapMedalCountMap[missionIndex] is present and holds true under rewardIndex.
    bool isMedalGet(int missionIndex, int rewardIndex) const;

    // coins + amount held to the 32-bit range: a balance near 2^31 stays at the largest value
    // instead of wrapping. Every change of `coin` goes through it.
    static int32_t addCoins(int32_t coins, int32_t amount);

    bool operator==(const PlayerInfo&) const = default;
};

} // namespace tb
