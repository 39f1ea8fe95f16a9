#pragma once
// The player profile record: plain public fields that the battle director, the mission
// dialog and the lobby change in place, then ask PlayeDataManager to save.
//
// The collections mirror the .NET types the save file holds: a List<int> is an optional vector (an
// absent optional is the null reference), the dictionaries are OrderedIntMap, which keeps entries
// in insertion order as a .NET Dictionary enumerates (and serializes) them when nothing is removed.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace tb {

// A dictionary with 32-bit integer keys that iterates in insertion order. Small maps are searched
// linearly; from 16 entries on a flat hash index is kept. operator== compares entries in order.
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
        append(key, V{});
        return entries_.back().second;
    }

    // Adds or replaces; a new key goes to the end.
    void set(int32_t key, V value) { (*this)[key] = std::move(value); }

    // Adds a new key at the end; false (and no change) when the key is present (C#'s Add throws).
    bool insert(int32_t key, V value) {
        if (contains(key)) return false;
        append(key, std::move(value));
        return true;
    }

    // Adds a new key at the end with a default value and returns that value to fill in place;
    // nullptr (and no change) when the key is present.
    V* tryAdd(int32_t key) {
        if (contains(key)) return nullptr;
        append(key, V{});
        return &entries_.back().second;
    }

    // Removes the key, keeping the order of the others. (.NET would reuse the freed slot for the next
    // key added; the game never removes entries.)
    bool erase(int32_t key) {
        auto i = position(key);
        if (i < 0) return false;
        entries_.erase(entries_.begin() + i);
        index_.clear();
        indexed_ = 0;
        return true;
    }

    void clear() {
        entries_.clear();
        index_.clear();
        indexed_ = 0;
    }

    // Room for n entries; a map that will be indexed gets its index at that size at once, so that
    // filling it rebuilds nothing.
    void reserve(size_t n) {
        entries_.reserve(n);
        if (n >= kIndexFrom && indexed_ == entries_.size() && index_.size() < indexCapacity(n)) rebuild(n);
    }

    bool operator==(const OrderedIntMap& other) const { return entries_ == other.entries_; }

private:
    static constexpr size_t kIndexFrom = 16;

    // Fibonacci hashing: the top bits of key * 2^32/phi, which spread runs of keys (mission
    // indices) evenly. The index never has 2^32 slots.
    static size_t slotOf(int32_t key, size_t mask) {
        uint32_t h = static_cast<uint32_t>(key) * 0x9E3779B1u;
        return (h >> std::countl_zero(static_cast<uint32_t>(mask))) & mask;
    }

    // Small maps: a linear search. From kIndexFrom entries: an open-addressing table of entry
    // positions + 1 (0 empty), at most half full, rebuilt when it has to grow or after an erase.
    std::ptrdiff_t position(int32_t key) const {
        if (entries_.size() < kIndexFrom) {
            for (size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
            return -1;
        }
        if (indexed_ != entries_.size()) rebuild();
        const size_t mask = index_.size() - 1;
        for (size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
            uint32_t p = index_[s];
            if (p == 0) return -1;
            if (entries_[p - 1].first == key) return static_cast<std::ptrdiff_t>(p - 1);
        }
    }

    static size_t indexCapacity(size_t entries) {
        size_t capacity = 32;
        while (capacity < 2 * entries + 2) capacity *= 2;
        return capacity;
    }

    void rebuild(size_t forEntries = 0) const {
        index_.assign(indexCapacity(std::max(forEntries, entries_.size())), 0);
        indexed_ = 0;
        while (indexed_ < entries_.size()) place(indexed_++);
    }

    void place(size_t i) const {
        const size_t mask = index_.size() - 1;
        size_t s = slotOf(entries_[i].first, mask);
        while (index_[s] != 0) s = (s + 1) & mask;
        index_[s] = static_cast<uint32_t>(i + 1);
    }

    void append(int32_t key, V value) {
        entries_.emplace_back(key, std::move(value));
        // Keep a current index current while it stays at most half full.
        if (indexed_ + 1 == entries_.size() && 2 * entries_.size() + 2 <= index_.size()) place(indexed_++);
    }

    std::vector<value_type> entries_;
    mutable std::vector<uint32_t> index_;
    mutable size_t indexed_ = 0; // entries placed in index_; the index is current when == size()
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
