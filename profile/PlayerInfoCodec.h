#pragma once
// PlayerInfo <-> the save file's bytes: one MS-NRBF object graph exactly as .NET's BinaryFormatter
// (Mono 6.8) writes a [Serializable] class PlayerInfo with its seven members, its two
// List<int> (fields _items, _size, _version) and its Dictionary<int, Dictionary<int, bool>> (ISerializable:
// Version, Comparer, HashSize and, once it has buckets, KeyValuePairs).
//
// The bytes depend on .NET-internal state that PlayerInfo does not hold: each list's capacity (the
// length of _items) and version (a change counter), each dictionary's version and bucket count
// (HashSize), and whether two empty lists share List<int>'s static empty array. PlayerInfoLayout
// carries that state. Without one, encode() writes what a fresh .NET process writes for a profile
// built by appending (NetCollections::freshList, freshDictionary), empty lists sharing one array,
// entries in PlayerInfo's order.
// decode() reports the layout of a file; encode(info, &thatLayout) reproduces the file byte for byte.
// advanceLayout() moves a layout on across the in-place changes the game makes (appends to the lists,
// new and changed dictionary entries), as .NET's collections would; see its comment for the limits.
#include "platform/storage/NrbfReader.h"
#include "profile/NetCollections.h"
#include "profile/PlayerInfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tb {

// A save file whose object graph is not a profile (wrong root class, missing or mistyped members,
// inconsistent collections). The message names the member.
class ProfileFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlayerInfoLayout {
    // The library (assembly) name written with the PlayerInfo class record. A file keeps the name it
    // was read with; a fresh file gets the game's own (SaveFileSettings). Empty: none, and encode()
    // refuses to write.
    std::string libraryName;
    // nullopt (or a state that does not fit the collection): the canonical state.
    std::optional<NetListState> unlockedTankList;
    std::optional<NetListState> unlockedMapList;
    // Two lists of capacity 0 refer to one array (as fresh List<int>s do) rather than two.
    bool emptyListsShareItems = true;
    std::optional<NetDictionaryState> mapMedalCountMap;
    // Per mission key of mapMedalCountMap, the inner dictionary's state.
    std::vector<std::pair<int32_t, NetDictionaryState>> medalMaps;

    bool operator==(const PlayerInfoLayout&) const = default;
};

class PlayerInfoCodec {
public:
    // Throw ProfileFormatError when the layout (or its library name) is missing.
    static std::vector<uint8_t> encode(const PlayerInfo& info, const PlayerInfoLayout* layout = nullptr);
    static void encode(const PlayerInfo& info, const PlayerInfoLayout* layout, std::vector<uint8_t>& out);

    // encode() with the canonical layout of the profile under that library name.
    static std::vector<uint8_t> encodeCanonical(const PlayerInfo& info, const std::string& libraryName);

    // Throws NrbfError (not a valid stream) or ProfileFormatError (not a profile).
    static PlayerInfo decode(std::span<const uint8_t> bytes, PlayerInfoLayout* layout = nullptr);
    static PlayerInfo decode(const NrbfDocument& document, PlayerInfoLayout* layout = nullptr);

    // The state encode() uses for a collection without (a fitting) layout.
    static PlayerInfoLayout canonicalLayout(const PlayerInfo& info, std::string libraryName = {});

    // The layout after the game changed `before` into `after` in place, starting from the layout of
    // `before`. Exact for what the game does: appending to a list (capacity doubles when full,
    // version + 1 per element), adding a dictionary key (version + 1, buckets grown when full) and
    // changing a value (version + 1); a dictionary's bucket count is first rounded up to a prime, as
    // .NET does when it loads one. Writing a value equal to the old one cannot be seen and is not
    // counted (.NET counts it: the battle director rewrites every unearned medal on a win). A
    // collection changed otherwise (elements removed or reordered) or newly created is given the
    // canonical state, as if built afresh.
    static PlayerInfoLayout advanceLayout(const PlayerInfoLayout& layoutBefore, const PlayerInfo& before,
                                          const PlayerInfo& after);
};

// A .NET type name without its assembly qualifications:
// "List`1[[System.Int32, mscorlib, Version=4.0.0.0, ...]]" -> "List`1[[System.Int32]]".
std::string netTypeNameWithoutAssemblies(std::string_view typeName);

} // namespace tb
