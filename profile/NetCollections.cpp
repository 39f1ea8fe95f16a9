/*
 * Computes collection capacities, bucket counts and versions by arithmetic alone, without building
 * the collections. The single-add rules, bucketsAfterAdd and capacityAfterAdd, take the count
 * before the add; listAfterAppends and dictionaryAfterAdds replay them once per element, and the
 * fresh states are such replays from zero. The bucket rules rely on prime, which searches past its
 * table with isPrime.
 */
#include "profile/NetCollections.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tb {
namespace {

bool isPrime(int32_t candidate) {
    if ((candidate & 1) == 0) return candidate == 2;
    // A composite number has a divisor no larger than its square root, so odd divisors up to there
    // suffice.
    auto limit = static_cast<int32_t>(std::sqrt(static_cast<double>(candidate)));
    for (int32_t divisor = 3; divisor <= limit; divisor += 2)
        if (candidate % divisor == 0) return false;
    return true;
}

} // namespace

int32_t NetCollections::prime(int32_t minimum) {
    static const int32_t primes[] = {
        3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
        131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
        1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
        12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
        108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
        968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    if (minimum < 0) minimum = 0;
    for (int32_t p : primes)
        if (p >= minimum) return p;
    // Past the table, odd numbers are tried upward; the 64-bit counter cannot overflow near
    // INT32_MAX, and when nothing qualifies minimum itself is returned.
    for (int64_t i = minimum | 1; i < INT32_MAX; i += 2)
        if (isPrime(static_cast<int32_t>(i)) && (i - 1) % 101 != 0) return static_cast<int32_t>(i);
    return minimum;
}

int32_t NetCollections::bucketsAfterAdd(int32_t hashSize, int32_t countBeforeAdd) {
    if (hashSize <= 0) return prime(0);
    if (countBeforeAdd < hashSize) return hashSize;
    constexpr int32_t kMaxPrimeArrayLength = 0x7FEFFFFD;
    // Doubles the key count, not the bucket count: 7 keys in 7 buckets give 14, which prime raises
    // to 17.
    int64_t doubled = 2 * static_cast<int64_t>(countBeforeAdd);
    if (doubled > kMaxPrimeArrayLength && kMaxPrimeArrayLength > countBeforeAdd) return kMaxPrimeArrayLength;
    return prime(static_cast<int32_t>(std::min<int64_t>(doubled, INT32_MAX)));
}

int32_t NetCollections::capacityAfterAdd(int32_t capacity, int32_t sizeBeforeAdd) {
    if (sizeBeforeAdd < capacity) return capacity;
    constexpr int64_t kMaxArrayLength = 0x7FEFFFFF;
    int64_t grown = capacity == 0 ? 4 : 2 * static_cast<int64_t>(capacity);
    if (grown > kMaxArrayLength) grown = kMaxArrayLength;
    // After the doubling and the cap the new element must still fit: capacity 4 with 10 elements
    // doubles to 8, then becomes 11.
    if (grown < sizeBeforeAdd + 1) grown = sizeBeforeAdd + 1;
    return static_cast<int32_t>(grown);
}

NetListState NetCollections::freshList(size_t size) { return listAfterAppends({}, 0, size); }

NetDictionaryState NetCollections::freshDictionary(size_t count) { return dictionaryAfterAdds({}, 0, count); }

bool NetCollections::listFits(const NetListState& s, size_t size) {
    return s.capacity >= 0 && static_cast<size_t>(s.capacity) >= size;
}

bool NetCollections::dictionaryFits(const NetDictionaryState& s, size_t count) {
    return s.hashSize >= 0 && static_cast<size_t>(s.hashSize) >= count && (s.hashSize > 0 || count == 0);
}

NetListState NetCollections::listAfterAppends(NetListState s, size_t sizeBefore, size_t sizeAfter) {
    // i is the size before each append: five appends from empty grow the capacity to 4 at i = 0
    // and to 8 at i = 4, and the version to 5.
    for (size_t i = sizeBefore; i < sizeAfter; ++i) {
        s.capacity = capacityAfterAdd(s.capacity, static_cast<int32_t>(i));
        ++s.version;
    }
    return s;
}

NetDictionaryState NetCollections::dictionaryLoaded(NetDictionaryState s) {
    // Zero stays zero, since prime(0) would give 3 buckets to a dictionary that has none.
    if (s.hashSize > 0) s.hashSize = prime(s.hashSize);
    return s;
}

NetDictionaryState NetCollections::dictionaryAfterAdds(NetDictionaryState s, size_t countBefore, size_t countAfter) {
    for (size_t i = countBefore; i < countAfter; ++i) {
        s.hashSize = bucketsAfterAdd(s.hashSize, static_cast<int32_t>(i));
        ++s.version;
    }
    return s;
}

} // namespace tb
