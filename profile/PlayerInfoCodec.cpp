/*
 * Converts a PlayerInfo to and from .NET's binary serialization format (NRBF), together with a
 * PlayerInfoLayout holding what the data alone does not tell: the library name, list capacities,
 * version counters and hash sizes. Decoding walks a parsed NrbfDocument down from its root, checks
 * types and members on the way and fills both structures. Encoding builds an NrbfGraph from both
 * and hands it to NrbfWriter; a state in the layout that does not fit its collection is replaced
 * by a canonical one worked out from the element count. advanceLayout() links the two directions:
 * after the data was changed, it derives the layout to encode next from the old layout and the
 * data before and after. Malformed input ends in a ProfileFormatError.
 */
#include "profile/PlayerInfoCodec.h"

#include "platform/storage/NrbfWriter.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace tb {
namespace {

// ---- .NET type names as Mono's mscorlib writes them ----

const std::string kCorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// Wraps a type argument in its own brackets together with its assembly. The strings below are
// initialized in the order they are defined, so kCorlib must stay above the first call, and
// kInnerName above the names that embed it.
std::string qualified(const std::string& type) { return "[" + type + ", " + kCorlib + "]"; }

const std::string kInt32 = "System.Int32";
const std::string kBoolean = "System.Boolean";
// The outer brackets hold the argument list and the inner ones a single argument, which gives
// List`1[[System.Int32, mscorlib, ...]]. The decoder also compares against this exact text,
// spacing included.
const std::string kListName = "System.Collections.Generic.List`1[" + qualified(kInt32) + "]";
const std::string kInnerName =
    "System.Collections.Generic.Dictionary`2[" + qualified(kInt32) + "," + qualified(kBoolean) + "]";
const std::string kOuterName =
    "System.Collections.Generic.Dictionary`2[" + qualified(kInt32) + "," + qualified(kInnerName) + "]";
// There is no short form of this name below, because the decoder requires a Comparer member but
// does not look at the class of its value.
const std::string kComparerName = "System.Collections.Generic.GenericEqualityComparer`1[" + qualified(kInt32) + "]";
const std::string kInnerPairName =
    "System.Collections.Generic.KeyValuePair`2[" + qualified(kInt32) + "," + qualified(kBoolean) + "]";
const std::string kOuterPairName =
    "System.Collections.Generic.KeyValuePair`2[" + qualified(kInt32) + "," + qualified(kInnerName) + "]";

// The same without assembly qualifications, for checking what a file holds.
const std::string kListSimple = "System.Collections.Generic.List`1[[System.Int32]]";
// The short names must equal, character for character, what netTypeNameWithoutAssemblies() makes
// of the full ones: no space after the comma between arguments, and the brackets around each
// argument kept.
const std::string kInnerSimple = "System.Collections.Generic.Dictionary`2[[System.Int32],[System.Boolean]]";
const std::string kOuterSimple = "System.Collections.Generic.Dictionary`2[[System.Int32],[" + kInnerSimple + "]]";
const std::string kInnerPairSimple = "System.Collections.Generic.KeyValuePair`2[[System.Int32],[System.Boolean]]";
const std::string kOuterPairSimple = "System.Collections.Generic.KeyValuePair`2[[System.Int32],[" + kInnerSimple + "]]";

// The order counts in three places: these become members 0 to 3 of the written class,
// GraphBuilder::build() sets them by those numbers, and Decoder::run() pairs them with its array
// of field pointers.
const char* const kIntMembers[] = {"coin", "medal", "tankIndex", "currentMissionIndex"};

// Describes the root class for one library name. The push order fixes the member positions 4, 5
// and 6 that build() uses for the two lists and the map.
std::shared_ptr<const NrbfClassDef> playerInfoClass(const std::string& library) {
    auto def = std::make_shared<NrbfClassDef>();
    def->name = "PlayerInfo";
    def->library = library;
    for (const char* name : kIntMembers)
        def->members.push_back({name, NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)});
    def->members.push_back({"unlockedTankList", NrbfTypeRef::systemClass(kListName)});
    def->members.push_back({"unlockedMapList", NrbfTypeRef::systemClass(kListName)});
    def->members.push_back({"mapMedalCountMap", NrbfTypeRef::systemClass(kOuterName)});
    return def;
}

// Makes one of the two shapes a serialized Dictionary can have. .NET writes KeyValuePairs only
// when the dictionary has buckets, so without pairs the class has three members and pairName goes
// unused.
std::shared_ptr<const NrbfClassDef> dictionaryClass(const std::string& name, const std::string& pairName,
                                                    bool withPairs) {
    auto def = std::make_shared<NrbfClassDef>();
    def->name = name;
    def->members = {{"Version", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)},
                    {"Comparer", NrbfTypeRef::systemClass(kComparerName)},
                    {"HashSize", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)}};
    if (withPairs) def->members.push_back({"KeyValuePairs", NrbfTypeRef::systemClass(pairName + "[]")});
    return def;
}

// Definitions of the system classes, which do not depend on the profile and so can be shared by
// all encodings. Each dictionary type appears twice because a class definition fixes its member
// list, and the list differs with and without pairs.
struct Classes {
    std::shared_ptr<const NrbfClassDef> list, comparer, outer, outerWithPairs, inner, innerWithPairs, outerPair,
        innerPair;
    // Element types for the KeyValuePairs arrays, made once here so that each dictionary written
    // can share the pointer.
    std::shared_ptr<const NrbfTypeRef> outerPairType =
        std::make_shared<const NrbfTypeRef>(NrbfTypeRef::systemClass(kOuterPairName));
    std::shared_ptr<const NrbfTypeRef> innerPairType =
        std::make_shared<const NrbfTypeRef>(NrbfTypeRef::systemClass(kInnerPairName));

    Classes() {
        auto l = std::make_shared<NrbfClassDef>();
        l->name = kListName;
        l->members = {{"_items", NrbfTypeRef::primitiveArray(NrbfPrimitiveType::Int32)},
                      {"_size", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)},
                      {"_version", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)}};
        list = l;
        // The comparer has no members: its object is written for its type alone, and no value is
        // set on it.
        auto c = std::make_shared<NrbfClassDef>();
        c->name = kComparerName;
        comparer = c;
        outer = dictionaryClass(kOuterName, kOuterPairName, false);
        outerWithPairs = dictionaryClass(kOuterName, kOuterPairName, true);
        inner = dictionaryClass(kInnerName, kInnerPairName, false);
        innerWithPairs = dictionaryClass(kInnerName, kInnerPairName, true);
        auto op = std::make_shared<NrbfClassDef>();
        op->name = kOuterPairName;
        // KeyValuePair is a struct in .NET, unlike the list, comparer and dictionary classes
        // above.
        op->valueType = true;
        op->members = {{"key", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)},
                       {"value", NrbfTypeRef::systemClass(kInnerName)}};
        outerPair = op;
        auto ip = std::make_shared<NrbfClassDef>();
        ip->name = kInnerPairName;
        ip->valueType = true;
        ip->members = {{"key", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)},
                       {"value", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Boolean)}};
        innerPair = ip;
    }
};

// Built on the first call and constant afterwards. C++ guarantees that a local static is
// initialized once even when several threads arrive together.
const Classes& classes() {
    static const Classes c;
    return c;
}

// A file keeps one library name for the run: the last class made is kept for the next save.
std::shared_ptr<const NrbfClassDef> playerClassOf(const std::string& library) {
    // One cached definition per thread needs no lock. Saving under the names A, A, B builds two
    // definitions, the second call reusing the first. Callers get their own shared_ptr, so
    // replacing the cached one does not invalidate a definition still in use.
    thread_local std::shared_ptr<const NrbfClassDef> last;
    if (!last || last->library != library) last = playerInfoClass(library);
    return last;
}

// ---- canonical .NET state ----

NetListState canonicalList(const std::vector<int32_t>& list) { return NetCollections::freshList(list.size()); }

// Depends on the number of entries alone; keys and values play no part. Used wherever no recorded
// state applies.
template <class V>
NetDictionaryState canonicalDictionary(const OrderedIntMap<V>& map) {
    return NetCollections::freshDictionary(map.size());
}

// An absent state never fits, so a caller that gets true may dereference it without a further
// check.
bool fits(const std::optional<NetListState>& s, const std::vector<int32_t>& list) {
    return s && NetCollections::listFits(*s, list.size());
}

// Takes a pointer because the state may lie in an optional or in the medalMaps vector; nullptr
// stands for none.
template <class V>
bool fits(const NetDictionaryState* s, const OrderedIntMap<V>& map) {
    return s && NetCollections::dictionaryFits(*s, map.size());
}

// Finds the recorded state of the inner dictionary under key. hint is only a guess at its index
// and is verified against the key, so a wrong one costs a search and not a wrong result. With
// medalMaps for keys 10 and 20 and a null inner map under 15 between them, the encoder asks for 20
// with hint 2, which is out of range, and the loop finds it at index 1. The pointer leads into the
// layout and lasts only while medalMaps is unchanged.
const NetDictionaryState* innerState(const PlayerInfoLayout* layout, int32_t key, size_t hint) {
    if (!layout) return nullptr;
    const auto& v = layout->medalMaps;
    if (hint < v.size() && v[hint].first == key) return &v[hint].second;
    for (const auto& [k, s] : v)
        if (k == key) return &s;
    return nullptr;
}

// ---- encoding ----

class GraphBuilder {
public:
    // Keeps a reference and a pointer, not copies, so both arguments must outlive the builder.
    GraphBuilder(const PlayerInfo& info, const PlayerInfoLayout* layout) : info_(info), layout_(layout) {}

    // Defines the classes, then adds the objects from the root down. Meant to run once per
    // builder, since the graph, the shared comparer and the shared empty array all build up in it.
    NrbfGraph::Node build() {
        const Classes& c = classes();
        // A layout is required here even though single states in it may be absent: the library
        // name has no canonical substitute.
        if (!layout_ || layout_->libraryName.empty())
            throw ProfileFormatError("no library name to write with the PlayerInfo class");
        // Objects are added by class reference, so every class is defined before the first
        // addObject().
        playerClass_ = g_.defineClass(playerClassOf(layout_->libraryName));
        listClass_ = g_.defineClass(c.list);
        comparerClass_ = g_.defineClass(c.comparer);
        outerClass_ = g_.defineClass(c.outer);
        outerPairsClass_ = g_.defineClass(c.outerWithPairs);
        innerClass_ = g_.defineClass(c.inner);
        innerPairsClass_ = g_.defineClass(c.innerWithPairs);
        outerPairClass_ = g_.defineClass(c.outerPair);
        innerPairClass_ = g_.defineClass(c.innerPair);

        // Counts one for each outer pair plus one for each pair inside it; a null inner map adds
        // nothing beyond its outer pair.
        size_t entries = 0;
        if (info_.mapMedalCountMap)
            for (const auto& [key, inner] : *info_.mapMedalCountMap) entries += 1 + (inner ? inner->size() : 0);
        // An estimate that spares regrowth while the graph is filled. Two outer keys with three
        // inner keys each give entries = 2 * (1 + 3) = 8, hence 8 + 24 = 32 for the first argument
        // and 32 + 32 = 64 plus twice the list lengths for the second.
        g_.reserve(8 + 3 * entries, 32 + 4 * entries +
                                        (info_.unlockedTankList ? info_.unlockedTankList->size() * 2 : 0) +
                                        (info_.unlockedMapList ? info_.unlockedMapList->size() * 2 : 0));
        NrbfGraph::Node root = g_.addObject(playerClass_);
        g_.set(root, 0, NrbfGraph::Value::int32(info_.coin));
        g_.set(root, 1, NrbfGraph::Value::int32(info_.medal));
        g_.set(root, 2, NrbfGraph::Value::int32(info_.tankIndex));
        g_.set(root, 3, NrbfGraph::Value::int32(info_.currentMissionIndex));
        g_.set(root, 4, list(info_.unlockedTankList, layout_ ? layout_->unlockedTankList : std::nullopt));
        g_.set(root, 5, list(info_.unlockedMapList, layout_ ? layout_->unlockedMapList : std::nullopt));
        g_.set(root, 6, outer());
        return root;
    }

    const NrbfGraph& graph() const { return g_; }

private:
    NrbfGraph::Value list(const std::optional<std::vector<int32_t>>& list, const std::optional<NetListState>& layout) {
        // A null list and an empty one are different values in .NET: null is written as null,
        // while an empty list still gets an object.
        if (!list) return NrbfGraph::Value::null();
        // A recorded state is used only if it matches the present length, so a layout left over
        // from other contents cannot give the list an unsuitable capacity.
        NetListState s = fits(layout, *list) ? *layout : canonicalList(*list);
        NrbfGraph::Node items;
        // In .NET, empty lists without capacity point to one static array, which serializes as a
        // single object with two references to it. The first such list creates it here and the
        // second reuses it. When the layout says they were separate, each list gets its own array.
        if (s.capacity == 0 && (!layout_ || layout_->emptyListsShareItems)) {
            if (!sharedEmpty_) sharedEmpty_ = g_.addInt32Array({}, 0);
            items = *sharedEmpty_;
        } else {
            // The array is as long as the capacity, not the list: five numbers with capacity 8
            // make an eight-element _items, and _size below says that five of them count.
            items = g_.addInt32Array(*list, static_cast<size_t>(s.capacity));
        }
        NrbfGraph::Node node = g_.addObject(listClass_);
        g_.set(node, 0, NrbfGraph::Value::ref(items));
        g_.set(node, 1, NrbfGraph::Value::int32(static_cast<int32_t>(list->size())));
        g_.set(node, 2, NrbfGraph::Value::int32(s.version));
        return NrbfGraph::Value::ref(node);
    }

    // The default comparer for a type is a single object in .NET, so every dictionary refers to
    // the same node. It is created with the first dictionary and does not exist when there is
    // none.
    NrbfGraph::Node comparer() {
        if (!comparer_) comparer_ = g_.addObject(comparerClass_);
        return *comparer_;
    }

    // A dictionary object; returns it and (when it has buckets) its pair array.
    std::pair<NrbfGraph::Node, std::optional<NrbfGraph::Node>> dictionary(NetDictionaryState s, size_t count,
                                                                          bool outerType) {
        // The hash size decides the class and whether pairs exist at all. At 0 nothing of the
        // map's contents is written, which is why both callers pass only a state that passed
        // fits() or came from canonicalDictionary().
        const bool withPairs = s.hashSize != 0;
        NrbfGraph::Node node = g_.addObject(outerType ? (withPairs ? outerPairsClass_ : outerClass_)
                                                      : (withPairs ? innerPairsClass_ : innerClass_));
        g_.set(node, 0, NrbfGraph::Value::int32(s.version));
        g_.set(node, 1, NrbfGraph::Value::ref(comparer()));
        g_.set(node, 2, NrbfGraph::Value::int32(s.hashSize));
        if (!withPairs) return {node, std::nullopt};
        // The array gets one slot per entry, and the caller must fill all count of them.
        NrbfGraph::Node pairs = g_.addArray(outerType ? classes().outerPairType : classes().innerPairType, count);
        g_.set(node, 3, NrbfGraph::Value::ref(pairs));
        return {node, pairs};
    }

    NrbfGraph::Value outer() {
        if (!info_.mapMedalCountMap) return NrbfGraph::Value::null();
        const MissionMedalMap& map = *info_.mapMedalCountMap;
        // Turns the optional into a pointer for fits(); it stays nullptr when the layout has no
        // state for the outer map.
        const NetDictionaryState* given = layout_ && layout_->mapMedalCountMap ? &*layout_->mapMedalCountMap : nullptr;
        NetDictionaryState s = fits(given, map) ? *given : canonicalDictionary(map);
        auto [node, pairs] = dictionary(s, map.size(), true);
        if (pairs) {
            size_t i = 0;
            for (const auto& [key, inner] : map) {
                NrbfGraph::Node pair = g_.addObject(outerPairClass_);
                g_.set(pair, 0, NrbfGraph::Value::int32(key));
                // i is still the position of this pair, as it is advanced only in the next
                // statement. It serves as the hint for innerState().
                g_.set(pair, 1, inner ? innerDictionary(key, *inner, i) : NrbfGraph::Value::null());
                g_.set(*pairs, i++, NrbfGraph::Value::ref(pair));
            }
        }
        return NrbfGraph::Value::ref(node);
    }

    NrbfGraph::Value innerDictionary(int32_t key, const MedalMap& map, size_t position) {
        const NetDictionaryState* given = innerState(layout_, key, position);
        // Each inner map is judged by itself, so one that has outgrown its state falls back to
        // canonical while its neighbours keep theirs.
        NetDictionaryState s = fits(given, map) ? *given : canonicalDictionary(map);
        auto [node, pairs] = dictionary(s, map.size(), false);
        if (pairs) {
            size_t i = 0;
            for (const auto& [objective, earned] : map) {
                NrbfGraph::Node pair = g_.addObject(innerPairClass_);
                g_.set(pair, 0, NrbfGraph::Value::int32(objective));
                g_.set(pair, 1, NrbfGraph::Value::boolean(earned));
                g_.set(*pairs, i++, NrbfGraph::Value::ref(pair));
            }
        }
        return NrbfGraph::Value::ref(node);
    }

    const PlayerInfo& info_;
    const PlayerInfoLayout* layout_;
    NrbfGraph g_;
    NrbfGraph::ClassRef playerClass_ = 0, listClass_ = 0, comparerClass_ = 0, outerClass_ = 0, outerPairsClass_ = 0,
                        innerClass_ = 0, innerPairsClass_ = 0, outerPairClass_ = 0, innerPairClass_ = 0;
    // Both nodes below are made on first use and then shared, so they belong to this one graph.
    std::optional<NrbfGraph::Node> sharedEmpty_;
    std::optional<NrbfGraph::Node> comparer_;
};

// ---- decoding ----

// Where a problem is, as text, built only for an error message.
auto named(const char* text) {
    // Captures the pointer and not the text, so it is meant for string literals or names that
    // outlive the callable. The string itself is built only when an error needs it.
    return [text] { return std::string(text); };
}
// For key 3 the text is mapMedalCountMap[3]. The key is captured by value, so the callable may
// outlive the caller's variable.
auto entryOf(int32_t key) {
    return [key] { return "mapMedalCountMap[" + std::to_string(key) + "]"; };
}

// Repeated keys of one dictionary in a file. The game's maps are small enough to search, but a
// damaged or hostile file may claim millions of entries, which searching would check in quadratic
// time: those get a set.
class DistinctKeys {
public:
    // Must come before the first fresh(), because keys seen earlier would not be in the set. A
    // count of 64 still searches; 65 uses the set.
    void expect(size_t count) { useSet_ = count > kSearchUpTo; }

    // False when key was seen before in map.
    template <class Map>
    bool fresh(const Map& map, int32_t key) {
        // With the set, asking also records the key, so ask once per key. Without it nothing is
        // recorded, and the caller must append the key to map before asking about the next one.
        return useSet_ ? seen_.insert(key).second : !map.contains(key);
    }

private:
    static constexpr size_t kSearchUpTo = 64;
    bool useSet_ = false;
    std::unordered_set<int32_t> seen_;
};

// Reads one document into a PlayerInfo and, if a layout pointer was given, that layout. Both
// vectors are indexed by an object's class number, so work on names is done per class and not per
// object. The document must outlive the decoder.
class Decoder {
public:
    Decoder(const NrbfDocument& doc, PlayerInfoLayout* layout)
            : doc_(doc), layout_(layout), checked_(doc.classCount(), kUnchecked),
              positions_(doc.classCount() * kSlots, kUnknown) {}

    PlayerInfo run() {
        const NrbfObject& root = doc_.root();
        if (root.kind != NrbfObjectKind::Class) throw ProfileFormatError("the root object is not a class instance");
        if (doc_.className(root) != "PlayerInfo")
            throw ProfileFormatError("the root object is a " + doc_.className(root) + ", not a PlayerInfo");
        PlayerInfo info;
        // Same order as kIntMembers, with which it is walked in step.
        int32_t* ints[] = {&info.coin, &info.medal, &info.tankIndex, &info.currentMissionIndex};
        for (size_t i = 0; i < 4; ++i) *ints[i] = int32Member(root, kIntMembers[i], named("PlayerInfo"));
        // Starts from a blank layout because inner() appends to medalMaps, where entries of an
        // earlier decode would otherwise remain. Until this point the caller's layout is
        // untouched; an error further on leaves it partly filled.
        if (layout_) {
            *layout_ = PlayerInfoLayout{};
            // The view is copied into a string so that the layout does not depend on the
            // document's lifetime.
            std::string_view library = doc_.libraryName(doc_.classOf(root).libraryId);
            if (!library.empty()) layout_->libraryName = std::string(library);
        }
        int32_t tankItems = 0, mapItems = 0;
        info.unlockedTankList = list(member(root, "unlockedTankList", named("PlayerInfo")), "unlockedTankList",
                                     layout_ ? &layout_->unlockedTankList : nullptr, tankItems);
        info.unlockedMapList = list(member(root, "unlockedMapList", named("PlayerInfo")), "unlockedMapList",
                                    layout_ ? &layout_->unlockedMapList : nullptr, mapItems);
        // Sharing can be told only when both lists are present and have no capacity. Then equal
        // object ids mean that both refer to the same array. In all other cases the flag keeps its
        // default.
        if (layout_ && info.unlockedTankList && info.unlockedMapList && layout_->unlockedTankList->capacity == 0 &&
            layout_->unlockedMapList->capacity == 0)
            layout_->emptyListsShareItems = tankItems == mapItems;
        info.mapMedalCountMap = outer(member(root, "mapMedalCountMap", named("PlayerInfo")));
        return info;
    }

private:
    // The marks lie outside the results they stand for: a verdict is 0 or 1, and a position is -1
    // or higher. Were kUnknown -1, a member known to be absent would be looked up again for each
    // object.
    static constexpr int8_t kUnchecked = -1;
    static constexpr int32_t kUnknown = -2;

    // Members the decoder looks up in many objects; their positions are found once per class.
    enum Slot : uint8_t { Items, Size, ListVersion, Version, Comparer, HashSize, Pairs, Key, Value, kSlots, kNoSlot };

    // The member of that name, or nullptr. Inlined with member() and int32Member(): the decoder
    // calls them for every member of every entry; their error messages are built out of line.
    [[gnu::always_inline]] const NrbfValue* findMember(const NrbfObject& object, const char* name, Slot slot) {
        // Members of the root are read once, so they skip the table.
        if (slot == kNoSlot) return doc_.member(object, name);
        // One row of nine slots per class: slot Size (1) of class 3 is at 3 * 9 + 1 = 28. Outer
        // and inner pairs can share Key and Value because their classes have different rows.
        int32_t position = positions_[object.info * kSlots + slot];
        if (position == kUnknown) [[unlikely]]
            position = positions_[object.info * kSlots + slot] = doc_.classOf(object).find(name);
        return position < 0 ? nullptr : doc_.values(object).data() + position;
    }

    template <class Where>
    [[noreturn, gnu::cold, gnu::noinline]] static void fail(Where where, const char* name, const char* problem) {
        // Reads as place, problem, name, for example "PlayerInfo has no member coin".
        // int32Member() puts the name into the place instead and passes none, giving
        // "PlayerInfo.coin is not a 32-bit integer".
        throw ProfileFormatError(where() + problem + name);
    }

    template <class Where>
    [[gnu::always_inline]] const NrbfValue& member(const NrbfObject& object, const char* name, Where where,
                                                   Slot slot = kNoSlot) {
        const NrbfValue* v = findMember(object, name, slot);
        if (!v) [[unlikely]]
            fail(where, name, " has no member ");
        return *v;
    }

    template <class Where>
    [[gnu::always_inline]] int32_t int32Member(const NrbfObject& object, const char* name, Where where,
                                               Slot slot = kNoSlot) {
        // An absent member is reported by member(), so only the type remains to be checked.
        const NrbfValue& v = member(object, name, where, slot);
        if (!v.is(NrbfPrimitiveType::Int32)) [[unlikely]]
            fail([&] { return where() + "." + name; }, "", " is not a 32-bit integer");
        return static_cast<int32_t>(v.signedValue());
    }

    // The class object a value refers to, checked against the expected type; nullptr for null.
    // expected: the name without assemblies; usual: the name as .NET Framework and Mono write it.
    template <class Where>
    const NrbfObject* classObject(const NrbfValue& v, const std::string& expected, const std::string& usual,
                                  Where what) {
        // Null is not an error at this level: list(), outer() and inner() turn it into an absent
        // value, while pairs() rejects it.
        if (v.isNull()) return nullptr;
        const NrbfObject* o = doc_.resolve(v);
        if (!o || o->kind != NrbfObjectKind::Class) throw ProfileFormatError(what() + " is not an object of a class");
        int8_t& ok = checked_[o->info];
        if (ok == kUnchecked) {
            // The plain comparison settles files with the usual names without building a string.
            // Stripping the assemblies is needed for names that differ only there, such as those
            // of a runtime whose core library is System.Private.CoreLib.
            const std::string& name = doc_.className(*o);
            ok = name == usual || netTypeNameWithoutAssemblies(name) == expected;
        }
        if (!ok) throw ProfileFormatError(what() + " is a " + doc_.className(*o) + ", expected " + expected);
        return o;
    }

    std::optional<std::vector<int32_t>> list(const NrbfValue& v, const char* name, std::optional<NetListState>* state,
                                             int32_t& itemsId) {
        const NrbfObject* o = classObject(v, kListSimple, kListName, named(name));
        if (!o) return std::nullopt;
        const NrbfValue& itemsValue = member(*o, "_items", named(name), Items);
        int32_t size = int32Member(*o, "_size", named(name), Size);
        int32_t version = int32Member(*o, "_version", named(name), ListVersion);
        const NrbfObject* items = doc_.resolve(itemsValue);
        if (!items) throw ProfileFormatError(std::string(name) + "._items is not an array");
        // A one-dimensional array of integers can be stored under two record kinds. The general
        // one is accepted when it has a single dimension, Int32 elements and a lower bound of 0,
        // since then its values read the same way.
        bool intArray = items->kind == NrbfObjectKind::PrimitiveArray && items->elementType == NrbfPrimitiveType::Int32;
        if (items->kind == NrbfObjectKind::BinaryArray) {
            const NrbfArrayInfo& a = doc_.arrayInfo(*items);
            intArray = a.lengths.size() == 1 && a.element.binaryType == NrbfBinaryType::Primitive &&
                       a.element.primitive == NrbfPrimitiveType::Int32 &&
                       (a.lowerBounds.empty() || a.lowerBounds[0] == 0);
        }
        if (!intArray) throw ProfileFormatError(std::string(name) + "._items is not an array of 32-bit integers");
        auto elements = doc_.values(*items);
        // The negative test comes first, because the cast would turn -1 into a huge number. A
        // _size below the array length is normal: the rest is spare capacity.
        if (size < 0 || static_cast<size_t>(size) > elements.size())
            throw ProfileFormatError(std::string(name) + "._size " + std::to_string(size) + " does not fit its " +
                                     std::to_string(elements.size()) + " items");
        // Only the first _size elements are list contents. With eight items and a _size of 5, the
        // result has five numbers and the recorded capacity is 8.
        std::vector<int32_t> out(static_cast<size_t>(size));
        for (int32_t i = 0; i < size; ++i)
            out[static_cast<size_t>(i)] = static_cast<int32_t>(elements[i].signedValue());
        if (state) *state = NetListState{static_cast<int32_t>(elements.size()), version};
        itemsId = items->id;
        return out;
    }

    // Calls visit(pair) for each KeyValuePair object of a dictionary (none when it has no buckets:
    // .NET then ignores its pairs) and returns the dictionary's state.
    template <class Where, class Visit>
    NetDictionaryState pairs(const NrbfObject& dict, Where where, const std::string& pairType,
                             const std::string& pairUsual, size_t& count, Visit visit) {
        NetDictionaryState state;
        state.version = int32Member(dict, "Version", where, Version);
        state.hashSize = int32Member(dict, "HashSize", where, HashSize);
        // Checks only that the member exists; the value is not used.
        member(dict, "Comparer", where, Comparer);
        if (state.hashSize < 0) throw ProfileFormatError(where() + ".HashSize is negative");
        // count goes back to the caller by reference, and 0 is the answer for a dictionary without
        // buckets.
        count = 0;
        if (state.hashSize == 0) return state;
        // Looked up without member(), because its absence is legal at hash size 0 and otherwise
        // gets the clearer message below.
        const NrbfValue* pairsValue = findMember(dict, "KeyValuePairs", Pairs);
        const NrbfObject* array = pairsValue ? doc_.resolve(*pairsValue) : nullptr;
        if (!array) throw ProfileFormatError(where() + " has buckets but no KeyValuePairs array");
        bool isArray = array->kind == NrbfObjectKind::ObjectArray ||
                       (array->kind == NrbfObjectKind::BinaryArray && doc_.arrayInfo(*array).lengths.size() == 1);
        if (!isArray) throw ProfileFormatError(where() + ".KeyValuePairs is not a one-dimensional array");
        auto elements = doc_.values(*array);
        // Set before the first visit, since the visitors read it to reserve space and to choose
        // how repeated keys are found.
        count = elements.size();
        auto element = [&where] { return where() + ".KeyValuePairs element"; };
        for (const NrbfValue& e : elements) {
            const NrbfObject* pair = classObject(e, pairType, pairUsual, element);
            if (!pair) throw ProfileFormatError(where() + ".KeyValuePairs holds a null entry");
            visit(*pair);
        }
        return state;
    }

    std::optional<MissionMedalMap> outer(const NrbfValue& v) {
        const NrbfObject* o = classObject(v, kOuterSimple, kOuterName, named("mapMedalCountMap"));
        if (!o) return std::nullopt;
        MissionMedalMap map;
        DistinctKeys keys;
        size_t count = 0;
        NetDictionaryState state =
            pairs(*o, named("mapMedalCountMap"), kOuterPairSimple, kOuterPairName, count, [&](const NrbfObject& pair) {
                int32_t key = int32Member(pair, "key", named("mapMedalCountMap entry"), Key);
                // True only for the first pair, as each visit appends an entry or throws. The
                // setup waits until here because count is known only once pairs() has found the
                // array.
                if (map.size() == 0) {
                    map.reserve(count);
                    keys.expect(count);
                }
                if (!keys.fresh(map, key))
                    throw ProfileFormatError("mapMedalCountMap holds the key " + std::to_string(key) + " twice");
                // appendNew() relies on the key being new, which fresh() has just established. The
                // entry goes in as null first, and inner() then fills it in place; a null
                // dictionary in the file leaves it that way.
                map.appendNew(key, std::nullopt);
                inner(member(pair, "value", entryOf(key), Value), key, (map.end() - 1)->second);
            });
        if (layout_) layout_->mapMedalCountMap = state;
        return map;
    }

    // Fills `out` (built in place: the map holds 50 and more of these) from an inner dictionary.
    void inner(const NrbfValue& v, int32_t missionKey, std::optional<MedalMap>& out) {
        auto where = entryOf(missionKey);
        const NrbfObject* o = classObject(v, kInnerSimple, kInnerName, where);
        if (!o) return;
        // Made before the pairs are read, so a dictionary without entries becomes an empty map and
        // stays distinct from a null one.
        MedalMap& map = out.emplace();
        DistinctKeys keys;
        size_t count = 0;
        NetDictionaryState state =
            pairs(*o, where, kInnerPairSimple, kInnerPairName, count, [&](const NrbfObject& pair) {
                auto entry = [&where] { return where() + " entry"; };
                int32_t key = int32Member(pair, "key", entry, Key);
                const NrbfValue& value = member(pair, "value", entry, Value);
                if (!value.is(NrbfPrimitiveType::Boolean))
                    throw ProfileFormatError(where() + "[" + std::to_string(key) + "] is not a boolean");
                if (map.size() == 0) {
                    map.reserve(count);
                    keys.expect(count);
                }
                if (!keys.fresh(map, key))
                    throw ProfileFormatError(where() + " holds the key " + std::to_string(key) + " twice");
                map.appendNew(key, value.boolValue());
            });
        // Null inner dictionaries returned early, so medalMaps holds only the present ones, in
        // file order, and its indexes can lag behind those of the outer map.
        if (layout_) layout_->medalMaps.emplace_back(missionKey, state);
    }

    const NrbfDocument& doc_;
    PlayerInfoLayout* layout_;
    std::vector<int8_t> checked_;    // per class of the document: its name was the expected one (1), not (0)
    std::vector<int32_t> positions_; // per class and Slot: the member's position, -1 none, kUnknown
};

// ---- layout advance ----

std::optional<NetListState> advanceList(const std::optional<NetListState>& layout,
                                        const std::optional<std::vector<int32_t>>& before,
                                        const std::optional<std::vector<int32_t>>& after) {
    // Appending is the only edit whose effect on the state can be derived. From {1, 2} to {1, 2,
    // 5} the state advances from length 2 to 3; {2, 1, 5} does not start with the old contents and
    // gets a canonical state. The length test must precede std::equal, which would otherwise read
    // past the end of the shorter list.
    if (!after) return std::nullopt;
    if (!before || !fits(layout, *before) || after->size() < before->size() ||
        !std::equal(before->begin(), before->end(), after->begin()))
        return canonicalList(*after);
    return NetCollections::listAfterAppends(*layout, before->size(), after->size());
}

// Dictionary state after `before` became `after` in place; nullopt when that was not by adding
// keys and changing values.
template <class V, class Changed>
std::optional<NetDictionaryState> advanceDictionary(NetDictionaryState s, const OrderedIntMap<V>& before,
                                                    const OrderedIntMap<V>& after, Changed changed) {
    // Rules out removals and also keeps the loop below within after, which it walks by the length
    // of before.
    if (after.size() < before.size()) return std::nullopt;
    // Comes first so that the version increments below add to the state it returns.
    s = NetCollections::dictionaryLoaded(s);
    auto b = before.begin();
    auto a = after.begin();
    for (; b != before.end(); ++b, ++a) {
        // Keys are compared position by position, so a removed or moved key shows up here and the
        // caller falls back to a canonical state.
        if (a->first != b->first) return std::nullopt;
        // One increment per changed value. From {1: false, 2: true} to {1: true, 2: true, 3:
        // false} the version rises by one here, and the new key is accounted for by
        // dictionaryAfterAdds(s, 2, 3).
        if (changed(b->second, a->second)) ++s.version;
    }
    return NetCollections::dictionaryAfterAdds(s, before.size(), after.size());
}

} // namespace

// ---- public ----

std::string netTypeNameWithoutAssemblies(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == ',') {
            // What follows the comma, after any spaces, tells its meaning: a bracket starts the
            // next type argument, so the comma is kept, and anything else starts an assembly name.
            size_t j = i + 1;
            while (j < s.size() && s[j] == ' ') ++j;
            if (depth == 0) break; // "Type, Assembly": drop the assembly
            if (j >= s.size() || s[j] != '[') {
                // An assembly qualification: skip to the bracket that closes this level.
                int d = 0;
                // d counts brackets opened inside the skipped part, so that only the one closing
                // the current level ends the skip.
                size_t k = j;
                for (; k < s.size(); ++k) {
                    if (s[k] == '[') ++d;
                    else if (s[k] == ']') {
                        if (d == 0) break;
                        --d;
                    }
                }
                // Steps back by one because the loop's ++i then lands on the closing bracket,
                // which must still be copied and lower depth. Without a closing bracket the scan
                // simply ends.
                i = k - 1;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// Throws ProfileFormatError when layout is null or has no library name. The root node is
// meaningful only with the builder's graph, so the builder has to live until the write is done.
void PlayerInfoCodec::encode(const PlayerInfo& info, const PlayerInfoLayout* layout, std::vector<uint8_t>& out) {
    GraphBuilder builder(info, layout);
    NrbfGraph::Node root = builder.build();
    NrbfWriter::write(builder.graph(), root, out);
}

std::vector<uint8_t> PlayerInfoCodec::encode(const PlayerInfo& info, const PlayerInfoLayout* layout) {
    std::vector<uint8_t> out;
    encode(info, layout, out);
    return out;
}

// layout may be null when only the data is wanted; nothing is recorded then.
PlayerInfo PlayerInfoCodec::decode(const NrbfDocument& document, PlayerInfoLayout* layout) {
    return Decoder(document, layout).run();
}

PlayerInfo PlayerInfoCodec::decode(std::span<const uint8_t> bytes, PlayerInfoLayout* layout) {
    // The document is local, which works because the PlayerInfo and the layout hold copies of what
    // they take from it.
    NrbfDocument doc = NrbfReader::read(bytes);
    return decode(doc, layout);
}

// For data without a recorded layout. The library name must not be empty, or encode() throws.
std::vector<uint8_t> PlayerInfoCodec::encodeCanonical(const PlayerInfo& info, const std::string& libraryName) {
    PlayerInfoLayout layout = canonicalLayout(info, libraryName);
    return encode(info, &layout);
}

// Absent lists and maps get no state, and null inner maps no medalMaps entry, which matches what
// decoding records.
PlayerInfoLayout PlayerInfoCodec::canonicalLayout(const PlayerInfo& info, std::string libraryName) {
    PlayerInfoLayout layout;
    layout.libraryName = std::move(libraryName);
    if (info.unlockedTankList) layout.unlockedTankList = canonicalList(*info.unlockedTankList);
    if (info.unlockedMapList) layout.unlockedMapList = canonicalList(*info.unlockedMapList);
    if (info.mapMedalCountMap) {
        layout.mapMedalCountMap = canonicalDictionary(*info.mapMedalCountMap);
        for (const auto& [key, inner] : *info.mapMedalCountMap)
            if (inner) layout.medalMaps.emplace_back(key, canonicalDictionary(*inner));
    }
    return layout;
}

// Gives the layout to write after before became after. Lists, the outer map and each inner map are
// advanced separately, and a part whose change cannot be followed gets a canonical state. old must
// describe before, which fits() checks by size only.
PlayerInfoLayout PlayerInfoCodec::advanceLayout(const PlayerInfoLayout& old, const PlayerInfo& before,
                                                const PlayerInfo& after) {
    PlayerInfoLayout layout;
    layout.libraryName = old.libraryName;
    layout.emptyListsShareItems = old.emptyListsShareItems;
    layout.unlockedTankList = advanceList(old.unlockedTankList, before.unlockedTankList, after.unlockedTankList);
    layout.unlockedMapList = advanceList(old.unlockedMapList, before.unlockedMapList, after.unlockedMapList);
    if (!after.mapMedalCountMap) return layout;
    const MissionMedalMap& a = *after.mapMedalCountMap;

    std::optional<NetDictionaryState> outer;
    const NetDictionaryState* oldOuter = old.mapMedalCountMap ? &*old.mapMedalCountMap : nullptr;
    if (before.mapMedalCountMap && fits(oldOuter, *before.mapMedalCountMap)) {
        // A new inner dictionary object under a key is a change of the outer value; edits inside
        // the same inner dictionary are not.
        outer = advanceDictionary(*oldOuter, *before.mapMedalCountMap, a,
                                  [](const std::optional<MedalMap>& x, const std::optional<MedalMap>& y) {
                                      return x.has_value() != y.has_value();
                                  });
    }
    // If the outer map was not edited in place, its inner maps count as new too, and all of them
    // get canonical states.
    bool outerInPlace = outer.has_value();
    layout.mapMedalCountMap = outer ? *outer : canonicalDictionary(a);

    // Counts only the inner maps that are present, as medalMaps does, so the hint usually hits at
    // once.
    size_t position = 0;
    for (const auto& [key, inner] : a) {
        if (!inner) continue;
        std::optional<NetDictionaryState> s;
        // outerInPlace implies that before has a map, so the dereference holds. A key added since
        // then finds nothing, and one whose map was null has nothing to advance; both end in a
        // canonical state.
        const std::optional<MedalMap>* was = outerInPlace ? before.mapMedalCountMap->find(key) : nullptr;
        const NetDictionaryState* oldInner = innerState(&old, key, position++);
        if (was && *was && fits(oldInner, **was))
            s = advanceDictionary(*oldInner, **was, *inner, [](bool x, bool y) { return x != y; });
        layout.medalMaps.emplace_back(key, s ? *s : canonicalDictionary(*inner));
    }
    return layout;
}

} // namespace tb
