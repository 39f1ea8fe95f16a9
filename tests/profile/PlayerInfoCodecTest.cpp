/*
 * Checks the translation between NRBF streams, the format of .NET's BinaryFormatter, and
 * PlayerInfo in both directions. Decoding yields the profile and, on request, a PlayerInfoLayout
 * with the capacities, versions and library name that the profile itself does not carry; encoding
 * with that layout must give the same bytes again. Fixture files drive the parameterized tests, a
 * table of patched bytes drives the error tests, and small graphs built with the writer cover
 * streams that no fixture contains. Damaged input has to end in one of two exception types, which
 * tryDecode turns into a value that can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/storage/NrbfReader.h"
#include "platform/storage/NrbfWriter.h"
#include "profile/PlayerInfoCodec.h"
#include "tests/profile/Fixtures.h"

namespace tb {
namespace {

using testing::fixtureBytes;
using testing::fixtureNames;
using testing::fixtureProfile;
using testing::sortedProfile;

// decode() either succeeds or throws one of the two documented errors; anything else fails the test.
enum class Outcome { Profile, NrbfError, FormatError };
// The message is written in the two catch branches alone, so after a successful decode it keeps
// its earlier text. Exceptions of other types pass through and make GoogleTest fail the running
// test.
Outcome tryDecode(std::span<const uint8_t> bytes, std::string* message = nullptr) {
    try {
        PlayerInfoCodec::decode(bytes);
        return Outcome::Profile;
    } catch (const NrbfError& e) {
        if (message) *message = e.what();
        return Outcome::NrbfError;
    } catch (const ProfileFormatError& e) {
        if (message) *message = e.what();
        return Outcome::FormatError;
    }
}

// The parameter is a fixture's name, from which the helpers find both the binary file and its text
// form.
class Fixture : public ::testing::TestWithParam<std::string> {};

TEST_P(Fixture, ReadsToTheProfileOfItsText) {
    PlayerInfo decoded = PlayerInfoCodec::decode(fixtureBytes(GetParam()));
    // Map equality depends on entry order, and the text lists its keys in ascending order, so the
    // decoded profile is sorted before the comparison.
    EXPECT_EQ(sortedProfile(decoded), fixtureProfile(GetParam()));
}

TEST_P(Fixture, EncodingTheDecodedProfileGivesTheFileBack) {
    auto bytes = fixtureBytes(GetParam());
    PlayerInfo decoded = PlayerInfoCodec::decode(bytes);
    // Every fixture was grown by appending in a fresh process: the canonical layout is its layout.
    EXPECT_EQ(testing::encodeAsFixtures(decoded), bytes);
    // The layout read from the file must equal the one computed from the profile alone, and
    // handing it back to encode must reproduce the file. A field lost on either side would show up
    // here.
    PlayerInfoLayout layout;
    PlayerInfoCodec::decode(bytes, &layout);
    EXPECT_EQ(layout, PlayerInfoCodec::canonicalLayout(decoded, testing::kFixtureLibrary));
    EXPECT_EQ(PlayerInfoCodec::encode(decoded, &layout), bytes);
}

TEST_P(Fixture, EncodingTheTextProfileGivesTheFileWhenItsOrderIsTheFilesOrder) {
    // The text lists dictionary entries by ascending key; the file keeps .NET's insertion order,
    // which the text does not give. Where the two agree the bytes must be the fixture's.
    auto bytes = fixtureBytes(GetParam());
    PlayerInfo fromText = fixtureProfile(GetParam());
    PlayerInfo decoded = PlayerInfoCodec::decode(bytes);
    // Both branches test something: if the orders differ, the bytes must differ too, which shows
    // that the order of entries reaches the stream instead of being normalized on the way.
    if (decoded == fromText) EXPECT_EQ(testing::encodeAsFixtures(fromText), bytes);
    else EXPECT_NE(testing::encodeAsFixtures(fromText), bytes);
}

TEST_P(Fixture, EveryTruncationIsAnError) {
    auto bytes = fixtureBytes(GetParam());
    // The prefixes run from the empty stream to the file without its last byte. All must give
    // NrbfError, since an incomplete stream has to be noticed while its records are read, before
    // the profile is judged.
    for (size_t n = 0; n < bytes.size(); ++n)
        ASSERT_EQ(tryDecode(std::span(bytes).first(n)), Outcome::NrbfError) << "prefix of " << n << " bytes";
}

TEST_P(Fixture, BytesAfterMessageEndAreIgnored) {
    auto bytes = fixtureBytes(GetParam());
    PlayerInfo expected = PlayerInfoCodec::decode(bytes);
    // 0x00 and 0x0b are themselves record types, the header and MessageEnd, so a reader that went
    // on past the end would try to parse them; 0xff is no record type.
    for (uint8_t junk : {0x00, 0x0b, 0xff}) {
        auto longer = bytes;
        longer.insert(longer.end(), 37, junk);
        EXPECT_EQ(PlayerInfoCodec::decode(longer), expected);
    }
}

TEST_P(Fixture, EverySingleByteChangeIsAProfileOrAnErrorNeverACrash) {
    auto bytes = fixtureBytes(GetParam());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The masks invert the whole byte, its lowest bit and its highest bit: 0x01 becomes 0xfe,
        // 0x00 and 0x81. In the last byte of a little-endian integer the highest bit is the sign,
        // so lengths and counts also turn negative.
        for (uint8_t flip : {0xff, 0x01, 0x80}) {
            auto copy = bytes;
            copy[i] ^= flip;
            tryDecode(copy); // returns or throws a documented error; a crash or another exception fails
        }
    }
}

// Runs each TEST_P above once for each name that fixtureNames() returns, so a new fixture is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(Nrbf, Fixture, ::testing::ValuesIn(fixtureNames()));

// One row replaces a single byte of typical.bin and says how decoding must then fail.
struct Corruption {
    size_t offset;
    // Compared with the fixture before the patch, because the offsets hold for one exact file.
    // After a change to the fixture the row reports that, not a puzzling outcome.
    uint8_t original;
    uint8_t value;
    // NrbfError means that the stream breaks the format's own rules, FormatError that it parses
    // but does not describe a PlayerInfo. A root id of 0x63 names no object and gives the first;
    // 0x03 names a list, which exists but is the wrong object, and gives the second.
    Outcome outcome;
    const char* what;
};

// Offsets in typical.bin, from a dump of its records: 0 header (root id at 1, version at 9 and 13),
// 17 BinaryLibrary (id at 18, name length at 22), 84 the PlayerInfo record (id 85, name 89, member
// count 100, member types 195, primitive types 202, values 904: references to 3, 4, 5 at 920, 925,
// 930), 935 the first list (member types 1093, _items reference 1099, _size 1104), 1112 the second
// list (ClassWithId, metadata id at 1117), 2238 its int[] (length 2243, type 2247), 2446 the pair
// BinaryArray (array type 2451, rank 2452, length 2456, element type 2460), 2903 the first pair,
// 3604 a pair's ClassWithId (metadata id at 3609), 5479 MessageEnd. The row checks the original byte.
const Corruption kCorruptions[] = {
    {0, 0x00, 0x01, Outcome::NrbfError, "header record type"},
    {1, 0x01, 0x63, Outcome::NrbfError, "root id names no object"},
    {1, 0x01, 0x09, Outcome::FormatError, "root id names the pair array"},
    {1, 0x01, 0x03, Outcome::FormatError, "root id names a list"},
    {9, 0x01, 0x02, Outcome::NrbfError, "format major version"},
    {13, 0x00, 0x01, Outcome::NrbfError, "format minor version"},
    {17, 0x0c, 0x63, Outcome::NrbfError, "unknown record type"},
    {17, 0x0c, 0x15, Outcome::NrbfError, "MethodCall record"},
    {18, 0x02, 0x07, Outcome::NrbfError, "class names an undeclared library"},
    {22, 0x3d, 0xff, Outcome::NrbfError, "library name length"},
    {84, 0x05, 0x0e, Outcome::NrbfError, "ObjectNullMultiple at the top level"},
    {84, 0x05, 0x09, Outcome::NrbfError, "MemberReference at the top level"},
    {85, 0x01, 0x03, Outcome::NrbfError, "root record takes the id of a list: duplicate id"},
    {85, 0x01, 0x00, Outcome::NrbfError, "object id 0"},
    {89, 0x0a, 0x7f, Outcome::NrbfError, "class name length"},
    {100, 0x07, 0x08, Outcome::NrbfError, "member count one too many"},
    {103, 0x00, 0x80, Outcome::NrbfError, "negative member count"},
    {195, 0x00, 0x09, Outcome::NrbfError, "unknown binary type"},
    {202, 0x08, 0x12, Outcome::NrbfError, "String is no member primitive type"},
    {202, 0x08, 0x04, Outcome::NrbfError, "primitive type 4"},
    {202, 0x08, 0x00, Outcome::NrbfError, "primitive type 0"},
    {921, 0x03, 0x63, Outcome::NrbfError, "dangling member reference"},
    {921, 0x03, 0x01, Outcome::FormatError, "unlockedTankList refers to the root"},
    {921, 0x03, 0x05, Outcome::FormatError, "unlockedTankList refers to the dictionary"},
    {931, 0x05, 0x03, Outcome::FormatError, "mapMedalCountMap refers to a list"},
    {935, 0x04, 0x63, Outcome::NrbfError, "list record type"},
    {936, 0x03, 0x04, Outcome::NrbfError, "list takes the id of the other list: duplicate id"},
    {1093, 0x07, 0x00, Outcome::NrbfError, "_items typed as a primitive"},
    {1100, 0x06, 0x08, Outcome::FormatError, "_items refers to the comparer"},
    {1104, 0x01, 0x10, Outcome::FormatError, "_size beyond the capacity"},
    {1107, 0x00, 0x80, Outcome::FormatError, "negative _size"},
    {1117, 0x03, 0x63, Outcome::NrbfError, "ClassWithId names unknown metadata"},
    {1117, 0x03, 0x06, Outcome::NrbfError, "ClassWithId names an array as metadata"},
    {2246, 0x00, 0x80, Outcome::NrbfError, "negative array length"},
    {2243, 0x04, 0xff, Outcome::NrbfError, "array length overruns the records after it"},
    {2247, 0x08, 0x11, Outcome::NrbfError, "array of primitive type Null"},
    {2451, 0x00, 0x09, Outcome::NrbfError, "unknown BinaryArray type"},
    {2452, 0x01, 0x02, Outcome::NrbfError, "rank 2 for a single-dimension array"},
    {2456, 0x03, 0x63, Outcome::NrbfError, "BinaryArray length"},
    {2460, 0x03, 0x0b, Outcome::NrbfError, "BinaryArray element type"},
    {2903, 0x04, 0x0b, Outcome::NrbfError, "MessageEnd as an array element"},
    {2903, 0x04, 0x00, Outcome::NrbfError, "header as an array element"},
    {3609, 0xf6, 0xf5, Outcome::NrbfError, "struct names unknown metadata"},
    {5479, 0x0b, 0x0a, Outcome::NrbfError, "ObjectNull instead of MessageEnd"},
    {5479, 0x0b, 0x0d, Outcome::NrbfError, "null run instead of MessageEnd"},
};

TEST(PlayerInfoCodec, ATableOfSingleByteCorruptionsGivesErrors) {
    const auto bytes = fixtureBytes("typical");
    for (const Corruption& c : kCorruptions) {
        // This check and the next are ASSERTs: the first guards the index used by the second, and
        // once a byte is not the expected one the remaining rows mean nothing either.
        ASSERT_LT(c.offset, bytes.size());
        ASSERT_EQ(bytes[c.offset], c.original) << c.what << ": the fixture changed";
        auto copy = bytes;
        copy[c.offset] = c.value;
        std::string message;
        EXPECT_EQ(tryDecode(copy, &message), c.outcome) << c.what << " (" << message << ")";
        // The rows all expect an error, so an empty message means that decoding succeeded or that
        // the exception carried no text.
        EXPECT_FALSE(message.empty()) << c.what;
    }
}

TEST(PlayerInfoCodec, ErrorsNameTheProblem) {
    auto bytes = fixtureBytes("typical");
    std::string message;
    // This is the low byte of the tank list's _size, so the size becomes 16 while the array behind
    // it still has 4 items.
    bytes[1104] = 0x10;
    tryDecode(bytes, &message);
    EXPECT_EQ(message, "unlockedTankList._size 16 does not fit its 4 items");
    bytes = fixtureBytes("typical");
    // The reference record starts at 920 and its id at 921, so 0x63 turns the target into id 99.
    bytes[921] = 0x63;
    tryDecode(bytes, &message);
    EXPECT_NE(message.find("reference to missing object id 99"), std::string::npos) << message;
}

// A stream of another root class: build one with the writer.
TEST(PlayerInfoCodec, ARootOfAnotherClassIsRejected) {
    NrbfGraph g;
    NrbfClassDef def;
    def.name = "SomethingElse";
    def.library = testing::kFixtureLibrary;
    // Coin has the right name and type, but the other members are missing. The exact message below
    // shows that the class name is checked before the members, or the complaint would be about a
    // missing member.
    def.members = {{"coin", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)}};
    auto root = g.addObject(g.defineClass(def));
    auto bytes = NrbfWriter::write(g, root);
    std::string message;
    EXPECT_EQ(tryDecode(bytes, &message), Outcome::FormatError);
    EXPECT_EQ(message, "the root object is a SomethingElse, not a PlayerInfo");
}

TEST(PlayerInfoCodec, MembersAreMatchedByNameAndTypeChecked) {
    // Builds a stream with a single PlayerInfo object. Values go to members by position, and there
    // may be fewer of them than members, but not more; the rest stay as addObject left them. Cases
    // that must fail on the member list itself pass no values.
    auto build = [](std::vector<NrbfMemberDef> members, std::vector<NrbfGraph::Value> values) {
        NrbfGraph g;
        NrbfClassDef def;
        def.name = "PlayerInfo";
        def.library = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
        def.members = std::move(members);
        auto root = g.addObject(g.defineClass(def));
        for (size_t i = 0; i < values.size(); ++i) g.set(root, i, values[i]);
        return NrbfWriter::write(g, root);
    };
    using V = NrbfGraph::Value;
    auto i32 = NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32);
    auto obj = NrbfTypeRef::object();
    // Reordered members, a foreign library name and an extra member: still a profile.
    auto bytes =
        build({{"mapMedalCountMap", obj},
               {"extra", i32},
               {"currentMissionIndex", i32},
               {"tankIndex", i32},
               {"medal", i32},
               {"coin", i32},
               {"unlockedMapList", obj},
               {"unlockedTankList", obj}},
              {V::null(), V::int32(9), V::int32(4), V::int32(3), V::int32(2), V::int32(1), V::null(), V::null()});
    PlayerInfoLayout layout;
    PlayerInfo p = PlayerInfoCodec::decode(bytes, &layout);
    // Coin is the sixth member of this stream and holds the sixth value, 1. Reading by position
    // would have taken the null of mapMedalCountMap instead.
    EXPECT_EQ(p.coin, 1);
    EXPECT_EQ(p.medal, 2);
    EXPECT_EQ(p.tankIndex, 3);
    EXPECT_EQ(p.currentMissionIndex, 4);
    // Null references decode to absent optionals, which are not the same as empty collections.
    EXPECT_FALSE(p.unlockedTankList || p.unlockedMapList || p.mapMedalCountMap);
    // The library name is not compared with an expected one but kept in the layout, so that
    // encoding can write the same name again.
    EXPECT_EQ(layout.libraryName, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");

    std::string message;
    bytes = build({{"coin", i32},
                   {"medal", i32},
                   {"tankIndex", i32},
                   {"unlockedTankList", obj},
                   {"unlockedMapList", obj},
                   {"mapMedalCountMap", obj}},
                  {});
    EXPECT_EQ(tryDecode(bytes, &message), Outcome::FormatError);
    EXPECT_EQ(message, "PlayerInfo has no member currentMissionIndex");

    // A wider integer type is refused for its declared type, whatever value it holds.
    bytes = build({{"coin", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int64)},
                   {"medal", i32},
                   {"tankIndex", i32},
                   {"currentMissionIndex", i32},
                   {"unlockedTankList", obj},
                   {"unlockedMapList", obj},
                   {"mapMedalCountMap", obj}},
                  {});
    EXPECT_EQ(tryDecode(bytes, &message), Outcome::FormatError);
    EXPECT_EQ(message, "PlayerInfo.coin is not a 32-bit integer");

    // A boxed integer (Object-typed member, MemberPrimitiveTyped record) is an integer all the same.
    bytes = build({{"coin", obj},
                   {"medal", i32},
                   {"tankIndex", i32},
                   {"currentMissionIndex", i32},
                   {"unlockedTankList", obj},
                   {"unlockedMapList", obj},
                   {"mapMedalCountMap", obj}},
                  {V::int32(77)});
    // The one value given fills coin, the first member. The others were never set, and decoding
    // accepts that.
    EXPECT_EQ(PlayerInfoCodec::decode(bytes).coin, 77);

    // A string where a list belongs.
    NrbfGraph g;
    NrbfClassDef def;
    def.name = "PlayerInfo";
    def.library = "x";
    def.members = {{"coin", i32},
                   {"medal", i32},
                   {"tankIndex", i32},
                   {"currentMissionIndex", i32},
                   {"unlockedTankList", NrbfTypeRef::string()},
                   {"unlockedMapList", obj},
                   {"mapMedalCountMap", obj}};
    // Assembled without the helper, because the string must be added to the same graph as the root
    // that refers to it, and the helper keeps its graph to itself.
    auto root = g.addObject(g.defineClass(def));
    // Index 4 is unlockedTankList in the member list above.
    g.set(root, 4, V::ref(g.addString("1,2,3")));
    EXPECT_EQ(tryDecode(NrbfWriter::write(g, root), &message), Outcome::FormatError);
    EXPECT_EQ(message, "unlockedTankList is not an object of a class");
}

// Builds a profile the way play would, by appending to initialized collections, with mission keys
// ascending from 0. The tank list gets one item whatever the count, so with 0 missions the map and
// the map list stay empty while the tank list does not.
PlayerInfo grownProfile(int missions) {
    PlayerInfo p;
    p.init();
    for (int k = 0; k < missions; ++k) {
        auto& medals = (*p.mapMedalCountMap)[k];
        medals.emplace();
        // The medals alternate: mission 0 gets true, false, true and mission 1 gets false, true,
        // false, so neighbouring missions differ and a mix-up between them would be noticed.
        for (int j = 0; j < 3; ++j) medals->set(j, (k + j) % 2 == 0);
        p.unlockedMapList->push_back(k + 1);
        p.coin += 100;
    }
    p.unlockedTankList->push_back(2);
    return p;
}

TEST(PlayerInfoCodec, EncodeDecodeRoundTrips) {
    // The counts sit on both sides of the growth steps: 3, 7 and 17 entries just fill their
    // buckets, while 4, 8 and 18 force the next prime. The map list meets its own steps, filling
    // capacity 4 at 4 and 8 at 8.
    for (int missions : {0, 1, 3, 4, 7, 8, 17, 18, 50, 120}) {
        PlayerInfo p = grownProfile(missions);
        PlayerInfoLayout layout;
        EXPECT_EQ(PlayerInfoCodec::decode(testing::encodeAsFixtures(p), &layout), p);
        EXPECT_EQ(layout, PlayerInfoCodec::canonicalLayout(p, testing::kFixtureLibrary));
    }
    // Three kinds of nothing must stay distinct through the round trip: the absent lists, the null
    // inner map under key 5 and the empty inner map under key -3. The negative coin and key also
    // check the sign, and 5 before -3 checks that keys are not sorted.
    PlayerInfo nulls;
    nulls.coin = -1;
    nulls.mapMedalCountMap.emplace();
    (*nulls.mapMedalCountMap)[5] = std::nullopt;
    (*nulls.mapMedalCountMap)[-3] = MedalMap{};
    EXPECT_EQ(PlayerInfoCodec::decode(testing::encodeAsFixtures(nulls)), nulls);
}

// A key written twice is refused whether the map is small (searched) or as large as only a damaged
// or hostile file makes it (checked with a set).
TEST(PlayerInfoCodec, AMissionKeyWrittenTwiceIsRefusedInSmallAndLargeMaps) {
    constexpr int32_t kBase = 0x3A5C0000; // keys no id, count or version of the stream equals
    for (int missions : {10, 64, 65, 300}) {
        PlayerInfo p;
        p.mapMedalCountMap.emplace();
        for (int k = 0; k < missions; ++k) (*p.mapMedalCountMap)[kBase + k] = MedalMap{{0, true}};
        std::vector<uint8_t> bytes = testing::encodeAsFixtures(p);
        // The key inserted last is the one to overwrite, so the repetition shows up at the very
        // end, after all the other keys have been taken in.
        const int32_t last = kBase + missions - 1;
        uint8_t pattern[4];
        // The copy takes the machine's byte order, which matches the stream's little-endian
        // integers on a little-endian machine.
        std::memcpy(pattern, &last, 4);
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
        ASSERT_NE(at, bytes.end()) << missions;
        // The pattern must occur exactly once, or the patch could hit something other than the
        // key.
        ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(pattern), std::end(pattern)), bytes.end()) << missions;
        const int32_t repeated = kBase + 3;
        // The map cannot hold a key twice, so the repetition is patched into the encoded bytes.
        // Old and new key are both four bytes long, so nothing else in the stream moves.
        std::memcpy(&*at, &repeated, 4);
        std::string message;
        EXPECT_EQ(tryDecode(bytes, &message), Outcome::FormatError) << missions;
        EXPECT_EQ(message, "mapMedalCountMap holds the key " + std::to_string(repeated) + " twice") << missions;
    }
}

TEST(PlayerInfoCodec, CanonicalStateFollowsDotNetGrowth) {
    PlayerInfo p;
    // These vectors are created at full size, not grown, yet the canonical state is the one that
    // appending gives: it depends on the number of items, not on the vector's own capacity.
    p.unlockedTankList = std::vector<int32_t>(5, 1);
    p.unlockedMapList = std::vector<int32_t>(16, 1);
    p.mapMedalCountMap.emplace();
    for (int k = 0; k < 18; ++k) (*p.mapMedalCountMap)[k] = MedalMap{{0, true}};
    PlayerInfoLayout l = PlayerInfoCodec::canonicalLayout(p);
    // Five appends go from capacity 4 to 8 and count as version 5. The eighteenth key below takes
    // the buckets through 3, 7 and 17 to 37.
    EXPECT_EQ(l.unlockedTankList, (NetListState{8, 5}));
    EXPECT_EQ(l.unlockedMapList, (NetListState{16, 16}));
    EXPECT_EQ(l.mapMedalCountMap, (NetDictionaryState{18, 37}));
    EXPECT_EQ(l.medalMaps.at(0).second, (NetDictionaryState{1, 3}));
}

TEST(PlayerInfoCodec, ALayoutThatDoesNotFitFallsBackToTheCanonicalState) {
    PlayerInfo p = grownProfile(2);
    // The states set below are each too small for the two missions of the profile. The tank list's
    // state and mission 1's are not filled in at all, and the output must still be canonical
    // throughout.
    PlayerInfoLayout bad;
    bad.unlockedMapList = NetListState{1, 99};       // capacity below the size
    bad.mapMedalCountMap = NetDictionaryState{5, 0}; // no buckets for two entries
    bad.medalMaps = {{0, NetDictionaryState{4, 2}}}; // fewer buckets than entries
    // The name is taken from the layout even though its states are refused, so it has to be the
    // fixtures' name for the bytes to match.
    bad.libraryName = testing::kFixtureLibrary;
    EXPECT_EQ(PlayerInfoCodec::encode(p, &bad), testing::encodeAsFixtures(p));
}

TEST(PlayerInfoCodec, AdvanceLayoutFollowsAppendsAndNewEntries) {
    auto bytes = fixtureBytes("typical");
    PlayerInfoLayout layout;
    PlayerInfo before = PlayerInfoCodec::decode(bytes, &layout);
    PlayerInfo after = before;
    after.coin += 5;
    // Coins live outside the collections, so the whole layout, versions included, stays as it was.
    EXPECT_EQ(PlayerInfoCodec::advanceLayout(layout, before, after), layout); // no collection changed

    after.unlockedMapList->push_back(4); // 4 of capacity 4
    after.unlockedMapList->push_back(5); // grows to 8
    after.unlockedTankList->push_back(3);
    (*after.mapMedalCountMap)[0]->set(2, true);                                // a changed value
    (*after.mapMedalCountMap)[3] = MedalMap{{0, true}, {1, false}, {2, true}}; // a new mission
    PlayerInfoLayout next = PlayerInfoCodec::advanceLayout(layout, before, after);
    // The file's map list has 3 items, capacity 4 and version 3. The two appends bring the version
    // to 5, and the second one doubles the capacity.
    EXPECT_EQ(next.unlockedMapList, (NetListState{8, 5}));
    EXPECT_EQ(next.unlockedTankList, (NetListState{4, 2}));
    // The fourth mission moves the version from 3 to 4 and the buckets from 3 to 7. The medal
    // changed inside mission 0 does not count here, but in that mission's own state.
    EXPECT_EQ(next.mapMedalCountMap, (NetDictionaryState{4, 7}));
    ASSERT_EQ(next.medalMaps.size(), 4u);
    // Replacing a value raises the version, 3 to 4, but needs no bucket. The new mission below
    // starts from nothing, and its three additions give version 3 and 3 buckets.
    EXPECT_EQ(next.medalMaps[0], (std::pair<int32_t, NetDictionaryState>{0, {4, 3}}));
    EXPECT_EQ(next.medalMaps[3], (std::pair<int32_t, NetDictionaryState>{3, {3, 3}}));

    // A list that was not appended to (an element replaced) gets the canonical state.
    PlayerInfo replaced = before;
    (*replaced.unlockedMapList)[0] = 9;
    // Three items appended in a fresh process give capacity 4 and version 3.
    EXPECT_EQ(PlayerInfoCodec::advanceLayout(layout, before, replaced).unlockedMapList, (NetListState{4, 3}));
}

} // namespace
} // namespace tb

namespace tb {

// Decoding keeps nothing from one file to the next: a failed read in between must leave nothing
// behind that changes what the next file reads to.
TEST(PlayerInfoCodecReuse, AFailedDecodeBetweenTwoFilesChangesNothing) {
    for (const std::string& first : fixtureNames()) {
        // A whole file is read first, so that leftovers from a successful decode would be caught
        // as well as those from the failed one.
        PlayerInfoCodec::decode(fixtureBytes(first));
        std::vector<uint8_t> broken = fixtureBytes(first);
        // Half a file gets the reader well into the records before it fails, so there is partial
        // work that could be left behind.
        broken.resize(broken.size() / 2);
        EXPECT_ANY_THROW(PlayerInfoCodec::decode(broken));
        for (const std::string& next : fixtureNames())
            EXPECT_EQ(sortedProfile(PlayerInfoCodec::decode(fixtureBytes(next))), fixtureProfile(next))
                << first << " then " << next;
    }
}

} // namespace tb
