/*
 * Feeds hand-made streams to NrbfReader and checks the document that comes out, or the error text.
 * Bytes writes the records in stream order, and tests then walk from the root object through
 * members, array elements and references. Malformed streams sit in one table, each paired with a
 * part of the message it must cause. The last tests cover the limits on depth and on the number of
 * values, which keep a small stream from claiming huge resources.
 */
#include <gtest/gtest.h>

#include "platform/storage/NrbfReader.h"
#include "tests/platform/storage/Bytes.h"

namespace tb {
namespace {

using testing::Bytes;

// The document is dropped, since only the outcome counts. Exceptions other than NrbfError escape
// and fail the test.
std::string errorOf(const std::vector<uint8_t>& bytes, const NrbfLimits& limits = {}) {
    try {
        NrbfReader::read(bytes, limits);
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "no error";
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A user class "Box" of library 2 with members a (Int32), s (String), o (Object).
Bytes boxRecord(int32_t id) {
    Bytes b;
    // After the member names come one type byte per member (0 primitive, 1 string, 2 object), then
    // extra type data for the primitive alone: 8, Int32. The last number is the library id, so
    // library 2 must be declared earlier. The record stops before its values; the caller has to
    // append a, s and o in that order.
    b.u8(5).i32(id).str("Box").i32(3).str("a").str("s").str("o").raw({0, 1, 2}).u8(8).i32(2);
    return b;
}

TEST(NrbfReader, ReadsAClassWithMembersAndTypes) {
    Bytes b;
    b.header().library(2, "Lib, Version=1.0").append(boxRecord(1));
    // The Int32 is written bare because the class already gives its type. The string and the null
    // are full records, as they stand in for object members.
    b.i32(-7).string(3, "hello").null().end();
    NrbfDocument doc = NrbfReader::read(b.data);
    const NrbfObject& root = doc.root();
    ASSERT_EQ(root.kind, NrbfObjectKind::Class);
    EXPECT_EQ(doc.className(root), "Box");
    EXPECT_EQ(doc.libraryName(doc.classOf(root).libraryId), "Lib, Version=1.0");
    EXPECT_TRUE(doc.classOf(root).hasMemberTypes);
    const NrbfValue* a = doc.member(root, "a");
    ASSERT_TRUE(a && a->is(NrbfPrimitiveType::Int32));
    EXPECT_EQ(a->signedValue(), -7);
    const NrbfObject* s = doc.resolve(*doc.member(root, "s"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, NrbfObjectKind::String);
    EXPECT_EQ(doc.text(*s), "hello");
    EXPECT_TRUE(doc.member(root, "o")->isNull());
    EXPECT_EQ(doc.member(root, "missing"), nullptr);
    EXPECT_EQ(doc.size(), b.data.size());
}

TEST(NrbfReader, ClassWithIdReusesMetadataAndReferencesResolveForwards) {
    Bytes b;
    b.header().library(2, "L");
    // Object array holding two Boxes; the second is a ClassWithId, the third element a forward ref.
    b.u8(16).i32(1).i32(3);
    b.append(boxRecord(3));
    // Values of the first box, object 3. Its o points to object 5, which has not been read yet, so
    // references can only be resolved once the stream is complete.
    b.i32(10).string(4, "x").ref(5);
    // Record type 1 holds its own id, 5, and the id of an object whose class it shares, 3. No
    // names or types follow, only the values: 11, the string of the first box, and the first box
    // itself.
    b.u8(1).i32(5).i32(3).i32(11).ref(4).ref(3);
    b.ref(6);
    // Object 6 comes after the array as a record of its own, and the third element finds it by id.
    b.string(6, "later").end();
    NrbfDocument doc = NrbfReader::read(b.data);
    const NrbfObject& array = doc.root();
    ASSERT_EQ(array.kind, NrbfObjectKind::ObjectArray);
    auto elements = doc.values(array);
    ASSERT_EQ(elements.size(), 3u);
    const NrbfObject* second = doc.resolve(elements[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(doc.className(*second), "Box");
    EXPECT_EQ(doc.member(*second, "a")->signedValue(), 11);
    EXPECT_EQ(doc.text(*doc.resolve(*doc.member(*second, "s"))), "x"); // shared string
    EXPECT_EQ(doc.resolve(*doc.member(*second, "o")), doc.object(3));  // a cycle back to the first box
    EXPECT_EQ(doc.text(*doc.resolve(elements[2])), "later");
}

TEST(NrbfReader, ReadsSystemClassesWithoutMemberTypes) {
    Bytes b;
    b.header();
    // This record carries neither a library id nor member types. The reader reports library -1,
    // and a primitive value has to bring its own type tag.
    b.u8(2).i32(1).str("System.Thing").i32(2).str("n").str("t");
    b.u8(8).u8(9).i64(1234567890123LL); // MemberPrimitiveTyped Int64
    b.string(2, "txt").end();
    NrbfDocument doc = NrbfReader::read(b.data);
    EXPECT_FALSE(doc.classOf(doc.root()).hasMemberTypes);
    EXPECT_EQ(doc.classOf(doc.root()).libraryId, -1);
    EXPECT_TRUE(doc.member(doc.root(), "n")->is(NrbfPrimitiveType::Int64));
    EXPECT_EQ(doc.member(doc.root(), "n")->signedValue(), 1234567890123LL);
}

TEST(NrbfReader, ReadsEveryPrimitiveType) {
    Bytes b;
    b.header();
    b.u8(4).i32(1).str("P").i32(14);
    for (int i = 0; i < 14; ++i) b.str("m" + std::to_string(i));
    for (int i = 0; i < 14; ++i) b.u8(0);
    // One primitive type code per member. Code 4 is not used by the format, so from v[3] on the
    // code is the index plus 2.
    for (uint8_t t : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) b.u8(t);
    // Boolean, Byte, a Char as three bytes of UTF-8, a Decimal as text, Double, Int16 (fe ff is
    // -2), Int32, Int64 and SByte (fb is -5).
    b.u8(1).u8(200).raw({0xE2, 0x82, 0xAC}).str("-1.5").f64(2.25).raw({0xfe, 0xff}).i32(-3).i64(-4).u8(0xfb);
    float f = 0.5f;
    uint32_t fb;
    std::memcpy(&fb, &f, 4);
    // Single goes in by its bit pattern, then TimeSpan, DateTime, UInt16 (34 12 is 0x1234) and
    // UInt32, where -1 has the bits of 0xffffffff.
    b.i32(static_cast<int32_t>(fb)).i64(600000000).i64(637000000000000000LL).raw({0x34, 0x12}).i32(-1);
    b.end();
    NrbfDocument doc = NrbfReader::read(b.data);
    auto v = doc.values(doc.root());
    EXPECT_TRUE(v[0].boolValue());
    EXPECT_EQ(v[1].unsignedValue(), 200u);
    EXPECT_EQ(doc.text(v[2]), "\xE2\x82\xAC");
    EXPECT_EQ(doc.text(v[3]), "-1.5");
    EXPECT_EQ(v[4].floatValue(), 2.25);
    EXPECT_EQ(v[5].signedValue(), -2);
    EXPECT_EQ(v[6].signedValue(), -3);
    EXPECT_EQ(v[7].signedValue(), -4);
    EXPECT_EQ(v[8].signedValue(), -5);
    EXPECT_EQ(v[9].floatValue(), 0.5);
    EXPECT_EQ(v[10].signedValue(), 600000000);
    EXPECT_EQ(v[11].unsignedValue(), 637000000000000000ULL);
    EXPECT_EQ(v[12].unsignedValue(), 0x1234u);
    EXPECT_EQ(v[13].unsignedValue(), 0xffffffffu);
}

TEST(NrbfReader, ReadsArraysAndNullRuns) {
    Bytes b;
    b.header();
    // The records below must fill the 8 slots exactly: 3 nulls, a reference, 2 nulls, 2
    // references. That puts the references at 3, 6 and 7. The short null run has a one-byte count,
    // the long one an Int32.
    b.u8(16).i32(1).i32(8); // ArraySingleObject of 8
    b.u8(13).u8(3);         // 3 nulls
    b.ref(2);
    b.u8(14).i32(2); // 2 nulls
    b.ref(3).ref(4);
    b.u8(15).i32(2).i32(3).u8(8).i32(1).i32(2).i32(3);     // ArraySinglePrimitive Int32 [1,2,3]
    b.u8(17).i32(3).i32(3).string(5, "a").null().ref(5);   // ArraySingleString
    // After the id come the shape (2, rectangular), the rank, one length per dimension, and the
    // element type with its primitive code. The elements follow as one flat run of 2 * 3 = 6, so
    // index 5 holds the last one, 50.
    b.u8(7).i32(4).u8(2).i32(2).i32(2).i32(3).u8(0).u8(8); // BinaryArray rectangular 2x3 Int32
    for (int i = 0; i < 6; ++i) b.i32(i * 10);
    b.end();
    NrbfDocument doc = NrbfReader::read(b.data);
    auto outer = doc.values(doc.root());
    ASSERT_EQ(outer.size(), 8u);
    for (int i : {0, 1, 2, 4, 5}) EXPECT_TRUE(outer[i].isNull()) << i;
    const NrbfObject* ints = doc.resolve(outer[3]);
    ASSERT_EQ(ints->kind, NrbfObjectKind::PrimitiveArray);
    EXPECT_EQ(ints->elementType, NrbfPrimitiveType::Int32);
    EXPECT_EQ(doc.values(*ints)[2].signedValue(), 3);
    const NrbfObject* strings = doc.resolve(outer[6]);
    ASSERT_EQ(strings->kind, NrbfObjectKind::StringArray);
    // Compares addresses: the third element must be the same object as the first, not an equal
    // copy.
    EXPECT_EQ(doc.resolve(doc.values(*strings)[2]), doc.object(5));
    const NrbfObject* grid = doc.resolve(outer[7]);
    ASSERT_EQ(grid->kind, NrbfObjectKind::BinaryArray);
    EXPECT_EQ(doc.arrayInfo(*grid).lengths, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(doc.values(*grid)[5].signedValue(), 50);
}

TEST(NrbfReader, ReadsOffsetAndJaggedBinaryArrays) {
    Bytes b;
    b.header();
    // Shape 3 adds one lower bound per dimension after the lengths. The bound is only reported:
    // values() still counts from 0 and holds 2 elements.
    b.u8(7).i32(1).u8(3).i32(1).i32(2).i32(5).u8(1).string(2, "x").null(); // SingleOffset of String, lower bound 5
    b.end();
    NrbfDocument doc = NrbfReader::read(b.data);
    EXPECT_EQ(doc.arrayInfo(doc.root()).lowerBounds, std::vector<int32_t>{5});
    EXPECT_EQ(doc.values(doc.root()).size(), 2u);
    Bytes j;
    j.header();
    // Element type 7 is an array of primitives, and the 8 after it says Int32. The single element
    // is the whole array record on the next line.
    j.u8(7).i32(1).u8(1).i32(1).i32(1).u8(7).u8(8); // Jagged: elements are Int32 arrays
    j.u8(15).i32(2).i32(1).u8(8).i32(42).end();
    NrbfDocument jagged = NrbfReader::read(j.data);
    EXPECT_EQ(jagged.values(*jagged.resolve(jagged.values(jagged.root())[0]))[0].signedValue(), 42);
}

TEST(NrbfReader, IgnoresBytesAfterMessageEnd) {
    Bytes b;
    b.header().string(1, "root").end().raw({0xde, 0xad, 0xbe, 0xef, 0x00});
    NrbfDocument doc = NrbfReader::read(b.data);
    EXPECT_EQ(doc.text(doc.root()), "root");
    // The size ends with the MessageEnd byte, so the 5 bytes after it are not counted.
    EXPECT_EQ(doc.size(), b.data.size() - 5);
}

// The message is the part the error must contain; what only names the case when a check fails.
struct BadStream {
    const char* what;
    Bytes bytes;
    const char* message;
};

std::vector<BadStream> badStreams() {
    std::vector<BadStream> v;
    auto add = [&](const char* what, Bytes b, const char* message) { v.push_back({what, std::move(b), message}); };
    add("empty", Bytes(), "empty stream");
    add("no header", Bytes().string(1, "x").end(), "does not start with a SerializationHeader");
    // The third and fourth numbers of the header are the major and minor version; only the major
    // one differs from header().
    add("version 2.0", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "unsupported format version 2.0");
    add("no MessageEnd", Bytes().header().string(1, "x"), "truncated stream");
    add("missing root", Bytes().header(7).string(1, "x").end(), "root object id 7 is not in the stream");
    add("duplicate id", Bytes().header().string(1, "x").string(1, "y").end(), "duplicate object id 1");
    add("object id 0", Bytes().header(0).string(0, "x").end(), "object id 0");
    add("dangling", Bytes().header().u8(16).i32(1).i32(1).ref(9).end(), "reference to missing object id 9");
    // 0x42 is 66, and the message gives the decimal form.
    add("unknown record", Bytes().header().u8(0x42).end(), "unknown record type 66");
    add("MethodCall", Bytes().header().u8(21).end(), "unexpected MethodCall record");
    add("duplicate library", Bytes().header().library(2, "a").library(2, "b").string(1, "x").end(),
        "duplicate library id 2");
    add("undeclared library", Bytes().header().u8(3).i32(1).str("C").i32(0).i32(5).end(),
        "reference to undeclared library id 5");
    add("unknown metadata", Bytes().header().u8(1).i32(1).i32(4).end(), "unknown class metadata id 4");
    add("null run in a member", Bytes().header().u8(2).i32(1).str("C").i32(1).str("m").u8(13).u8(2).end(),
        "ObjectNullMultiple256 outside an array");
    // The array has 2 slots and the run claims 3.
    add("null run overrun", Bytes().header().u8(16).i32(1).i32(2).u8(13).u8(3).end(), "overruns the array");
    add("null run of 0", Bytes().header().u8(16).i32(1).i32(2).u8(13).u8(0).end(), "null run of length 0");
    add("negative length", Bytes().header().u8(16).i32(1).i32(-1).end(), "negative array length -1");
    // Claims 2147483647 Int32 values with a single byte left in the stream.
    add("huge primitive array", Bytes().header().u8(15).i32(1).i32(0x7fffffff).u8(8).end(), "truncated stream");
    // Four groups of 7 bits plus 07 make 0x7fffffff, the largest Int32. The length is well formed,
    // and only the missing bytes are wrong.
    add("huge string", Bytes().header().u8(6).i32(1).raw({0xff, 0xff, 0xff, 0xff, 0x07}).end(), "truncated stream");
    // With 7f as the fifth byte the length needs 35 bits, so the prefix itself is refused before
    // the missing bytes matter.
    add("bad string length", Bytes().header().u8(6).i32(1).raw({0xff, 0xff, 0xff, 0xff, 0x7f}).end(), "bad length");
    add("huge member count", Bytes().header().u8(2).i32(1).str("C").i32(1000000).end(), "member count");
    add("bad primitive type", Bytes().header().u8(15).i32(1).i32(1).u8(18).end(), "invalid primitive type 18");
    add("MemberPrimitiveTyped at the top", Bytes().header().u8(8).end(),
        "unexpected MemberPrimitiveTyped record at the top level");
    add("bad binary type", Bytes().header().u8(4).i32(1).str("C").i32(1).str("m").u8(8).end(), "unknown binary type 8");
    add("bad array type", Bytes().header().u8(7).i32(1).u8(6).end(), "unknown BinaryArray type 6");
    add("bad rank", Bytes().header().u8(7).i32(1).u8(0).i32(0).end(), "bad BinaryArray rank 0");
    // Shape 0 has one dimension, so both 0 and 2 are bad ranks for it.
    add("rank 2 single", Bytes().header().u8(7).i32(1).u8(0).i32(2).end(), "bad BinaryArray rank 2");
    add("string array of ints", Bytes().header().u8(17).i32(1).i32(1).u8(8).u8(8).i32(1).end(),
        "unexpected MemberPrimitiveTyped record in a string array");
    add("header inside", Bytes().header().u8(16).i32(1).i32(1).u8(0).end(), "unexpected SerializedStreamHeader");
    add("reference to 0", Bytes().header().u8(16).i32(1).i32(1).ref(0).end(), "reference to object id 0");
    // 0x80 is a UTF-8 continuation byte and cannot start a character.
    add("bad Char", Bytes().header().u8(15).i32(1).i32(1).u8(3).u8(0x80).end(), "invalid UTF-8");
    return v;
}

TEST(NrbfReader, RejectsMalformedStreamsWithAClearMessage) {
    for (const BadStream& s : badStreams()) {
        std::string error = errorOf(s.bytes.data);
        EXPECT_TRUE(contains(error, s.message)) << s.what << ": " << error;
        EXPECT_TRUE(contains(error, "NRBF: ")) << s.what;
    }
}

TEST(NrbfReader, BoundsNestingDepth) {
    // Arrays nested inline 100 deep.
    Bytes b;
    b.header();
    // The only element of each array is the next array, and the null below fills the innermost
    // one. The stream is valid, so the higher limit reads it and only the depth causes the error.
    for (int i = 1; i <= 100; ++i) b.u8(16).i32(i).i32(1);
    b.null().end();
    EXPECT_TRUE(contains(errorOf(b.data), "records nested deeper than 64"));
    NrbfLimits deep;
    deep.maxDepth = 200;
    EXPECT_EQ(errorOf(b.data, deep), "no error");
}

TEST(NrbfReader, BoundsTheNumberOfValues) {
    // 10 bytes declaring two thousand million nulls must not allocate them.
    Bytes b;
    // The stream has 17 header bytes, 9 for the array, 5 for the null run and 1 for the end: 32 in
    // all. The bound of 1536 in the message is 48 for each of them.
    b.header().u8(16).i32(1).i32(0x7fffffff).u8(14).i32(0x7fffffff).end();
    EXPECT_TRUE(contains(errorOf(b.data), "null runs add more than 1536 elements to a stream of 32 bytes"))
        << errorOf(b.data);
    NrbfLimits generous;
    // Allows 2^30 * 32 nulls, more than the run claims, so the separate limit on all values has to
    // stop it.
    generous.nullsPerByte = 1u << 30;
    EXPECT_TRUE(contains(errorOf(b.data, generous), "too many values"));
    // A run within the budget reads.
    Bytes fine;
    // Again 32 bytes, and 1000 nulls stay below the 1536 allowed.
    fine.header().u8(16).i32(1).i32(1000).u8(14).i32(1000).end();
    EXPECT_EQ(errorOf(fine.data), "no error");
    // The same limit holds for a class with many members reused by ClassWithId records.
    Bytes c;
    c.header().u8(16).i32(1).i32(3);
    c.u8(2).i32(2).str("Wide").i32(1000);
    // The members all have the same name, which the reader accepts; only their number matters
    // here.
    for (int i = 0; i < 1000; ++i) c.str("m");
    for (int i = 0; i < 1000; ++i) c.null();
    for (int id = 3; id <= 4; ++id) {
        // Declares 1000 more values in a 9-byte record, since the member count comes from object
        // 2.
        c.u8(1).i32(id).i32(2);
        for (int i = 0; i < 1000; ++i) c.null();
    }
    c.end();
    NrbfLimits small;
    // The array's 3 elements and the first two objects make 2003 values; the third object brings
    // 3003 and passes the limit.
    small.maxValues = 2500;
    EXPECT_TRUE(contains(errorOf(c.data, small), "too many values"));
    // Exactly 3 + 3 * 1000, so the limit is inclusive.
    small.maxValues = 3003;
    EXPECT_EQ(errorOf(c.data, small), "no error");
}

TEST(NrbfReader, ErrorsCarryTheOffset) {
    Bytes b;
    b.header().u8(0x42);
    try {
        NrbfReader::read(b.data);
        FAIL();
    } catch (const NrbfError& e) {
        // The header takes 1 + 4 * 4 = 17 bytes, so the bad type byte sits at offset 17, counted
        // from 0. The offset is that of the record's start.
        EXPECT_EQ(e.offset(), 17u);
        EXPECT_TRUE(contains(e.what(), "(at byte 17)"));
    }
}

} // namespace
} // namespace tb
