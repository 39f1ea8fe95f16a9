#pragma once
// How .NET's (Mono 6.8) List<int> and Dictionary<K, V> grow and count their changes: state the save
// file holds (a list's capacity and version, a dictionary's version and bucket count) that the
// game's own collections do not keep. PlayerInfoCodec writes and advances it with these rules so
// that a saved file matches what the original runtime would write, byte for byte.
#include <cstddef>
#include <cstdint>

namespace tb {

struct NetListState {
    int32_t capacity = 0; // length of _items
    int32_t version = 0;
    bool operator==(const NetListState&) const = default;
};

struct NetDictionaryState {
    int32_t version = 0;
    int32_t hashSize = 0; // 0: no buckets yet (no KeyValuePairs member)
    bool operator==(const NetDictionaryState&) const = default;
};

class NetCollections {
public:
    // HashHelpers.GetPrime: the first bucket count at or above minimum.
    static int32_t prime(int32_t minimum);
    // A dictionary's bucket count after adding a key to one holding countBeforeAdd keys.
    static int32_t bucketsAfterAdd(int32_t hashSize, int32_t countBeforeAdd);
    // A list's capacity after adding one element to a list of that size and capacity.
    static int32_t capacityAfterAdd(int32_t capacity, int32_t sizeBeforeAdd);

    // The state of a collection a fresh process built by appending that many elements or keys:
    // capacity grown 0, 4, 8, 16, ..., buckets grown 3, 7, 17, 37, 89, ..., version = the count.
    static NetListState freshList(size_t size);
    static NetDictionaryState freshDictionary(size_t count);

    // Whether a stored state can belong to a collection of that many elements (room for them all;
    // a dictionary with keys has buckets).
    static bool listFits(const NetListState& state, size_t size);
    static bool dictionaryFits(const NetDictionaryState& state, size_t count);

    // The list after appending elements until it holds sizeAfter (one version per element).
    static NetListState listAfterAppends(NetListState state, size_t sizeBefore, size_t sizeAfter);
    // A dictionary as it is once loaded: the buckets rounded up to a prime (measured: 4 -> 7).
    static NetDictionaryState dictionaryLoaded(NetDictionaryState state);
    // The dictionary after adding keys until it holds countAfter (one version per key).
    static NetDictionaryState dictionaryAfterAdds(NetDictionaryState state, size_t countBefore, size_t countAfter);
};

} // namespace tb
