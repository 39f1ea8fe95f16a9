/*
 * Builds small object graphs in memory, writes them with NrbfWriter and checks the result either
 * byte for byte against a stream spelled out with the Bytes helper, or by reading it back with
 * NrbfReader. A graph is put together in a fixed order: define a class, add objects of it, set
 * members by index through the returned handles, then write from a root handle. Ids in the output
 * are given out while writing, so they need not match the handles.
 */
#include <gtest/gtest.h>

#include "platform/storage/NrbfReader.h"
#include "platform/storage/NrbfWriter.h"
#include "tests/platform/storage/Bytes.h"

namespace tb {
namespace {

using testing::Bytes;
using V = NrbfGraph::Value;

// Members are named m0, m1 and so on, all declared as the System.Thing that thing() defines:
// holder(4) has slots 0 to 3.
NrbfClassDef holder(int members, const std::string& library = "Lib") {
    NrbfClassDef def;
    def.name = "Holder";
    def.library = library;
    for (int i = 0; i < members; ++i)
        def.members.push_back({"m" + std::to_string(i), NrbfTypeRef::systemClass("System.Thing")});
    return def;
}

NrbfClassDef thing() {
    NrbfClassDef def;
    def.name = "System.Thing";
    def.members = {{"n", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)}};
    return def;
}

TEST(NrbfWriter, WritesTheRootLibraryAndMembersAsBinaryFormatterDoes) {
    NrbfGraph g;
    NrbfClassDef def;
    def.name = "P";
    def.library = "L";
    def.members = {{"a", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)},
                   {"b", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Boolean)},
                   {"c", NrbfTypeRef::systemClass("System.Thing")}};
    auto root = g.addObject(g.defineClass(def));
    g.set(root, 0, V::int32(-2));
    g.set(root, 1, V::boolean(true));
    Bytes expected;
    expected.header(1).library(2, "L");
    // Record type 5 is a class with its members, types and library. After id, name and member
    // names come the three kinds (0 primitive, 0 primitive, 3 system class), then the extra type
    // data in the same order: 8 for Int32, 1 for Boolean and the class name. The closing 2 is the
    // library's id.
    expected.u8(5)
        .i32(1)
        .str("P")
        .i32(3)
        .str("a")
        .str("b")
        .str("c")
        .raw({0, 0, 3})
        .u8(8)
        .u8(1)
        .str("System.Thing")
        .i32(2);
    // Primitive members are bare values without a record byte, since the class record already
    // gives their types. Member c was not set, so a null record stands for it.
    expected.i32(-2).u8(1).null().end();
    EXPECT_EQ(NrbfWriter::write(g, root), expected.data);
}

// ids: every request for an id uses a number, except a request for the same object as the previous one.
TEST(NrbfWriter, IdsFollowTheReferenceSourceRules) {
    NrbfGraph g;
    auto h = g.defineClass(holder(4));
    auto t = g.defineClass(thing());
    auto root = g.addObject(h);
    auto x = g.addObject(t);
    auto y = g.addObject(t);
    auto z = g.addObject(t);
    g.set(root, 0, V::ref(x)); // x: 3 (1 root, 2 library)
    g.set(root, 1, V::ref(x)); // the previous object: no number used
    g.set(root, 2, V::ref(y)); // y: 4
    g.set(root, 3, V::ref(x)); // x again, not the previous: uses 5, stays 3
    auto bytes = NrbfWriter::write(g, root);
    NrbfDocument doc = NrbfReader::read(bytes);
    auto m = doc.values(doc.root());
    EXPECT_EQ(m[0].objectId(), 3);
    EXPECT_EQ(m[1].objectId(), 3);
    EXPECT_EQ(m[2].objectId(), 4);
    EXPECT_EQ(m[3].objectId(), 3);
    // z, first met now, gets 6.
    g.set(x, 0, V::int32(0));
    // A number used up by a repeated reference shows only as a gap before the next new object: a
    // gets 3, b 4, the second reference to a uses 5, and c gets 6.
    NrbfGraph g2;
    auto h2 = g2.defineClass(holder(5));
    auto t2 = g2.defineClass(thing());
    auto root2 = g2.addObject(h2);
    auto a = g2.addObject(t2), b = g2.addObject(t2), c = g2.addObject(t2);
    g2.set(root2, 0, V::ref(a));
    g2.set(root2, 1, V::ref(b));
    g2.set(root2, 2, V::ref(a));
    g2.set(root2, 3, V::ref(c));
    doc = NrbfReader::read(NrbfWriter::write(g2, root2));
    EXPECT_EQ(doc.values(doc.root())[3].objectId(), 6);
    // Objects are written in the order their ids were given, each class record once.
    ASSERT_EQ(doc.objects().size(), 4u);
    EXPECT_EQ(doc.objects()[1].id, 3);
    EXPECT_EQ(doc.objects()[2].id, 4);
    EXPECT_EQ(doc.objects()[3].id, 6);
    (void)z;
}

TEST(NrbfWriter, ValueTypesAreInlineWithNegativeIdsAndShareTheirClassRecord) {
    NrbfGraph g;
    NrbfClassDef pair;
    pair.name = "System.Pair";
    pair.valueType = true;
    pair.members = {{"k", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)}};
    auto p = g.defineClass(pair);
    auto array = g.addArray(NrbfTypeRef::systemClass("System.Pair"), 3);
    for (int i = 0; i < 3; ++i) {
        auto e = g.addObject(p);
        g.set(e, 0, V::int32(i));
        g.set(array, i, V::ref(e));
    }
    auto bytes = NrbfWriter::write(g, array);
    Bytes expected;
    expected.header(1);
    expected.u8(7).i32(1).u8(0).i32(1).i32(3).u8(3).str("System.Pair");
    // The first element has a full class record (type 4) with id -2. The later ones use the short
    // type 1: their own id, then -2 to name the record with the member list, then the value.
    // Magnitudes carry on from the array's 1.
    expected.u8(4).i32(-2).str("System.Pair").i32(1).str("k").u8(0).u8(8).i32(0);
    expected.u8(1).i32(-3).i32(-2).i32(1);
    expected.u8(1).i32(-4).i32(-2).i32(2);
    expected.end();
    EXPECT_EQ(bytes, expected.data);
}

TEST(NrbfWriter, AnObjectWithOtherMembersGetsAFullRecordAndTheFirstStaysTheReference) {
    NrbfGraph g;
    NrbfClassDef narrow = thing();
    NrbfClassDef wide = thing();
    wide.members.push_back({"extra", NrbfTypeRef::primitiveType(NrbfPrimitiveType::Int32)});
    auto n = g.defineClass(narrow);
    auto w = g.defineClass(wide);
    auto n2 = g.defineClass(narrow); // a separate but equal definition is compatible
    auto root = g.addObject(g.defineClass(holder(3, "")));
    g.set(root, 0, V::ref(g.addObject(n)));
    g.set(root, 1, V::ref(g.addObject(w)));
    g.set(root, 2, V::ref(g.addObject(n2)));
    auto bytes = NrbfWriter::write(g, root);
    NrbfDocument doc = NrbfReader::read(bytes);
    ASSERT_EQ(doc.objects().size(), 4u);
    // An object's offset leads to its record type byte, which tells a full system class record (4)
    // from a short one (1).
    EXPECT_EQ(bytes[doc.objects()[1].offset], 4); // full record
    EXPECT_EQ(bytes[doc.objects()[2].offset], 4); // other members: full record again
    EXPECT_EQ(bytes[doc.objects()[3].offset], 1); // ClassWithId to the first
    // One member shows that the third object took its class from the first record, not from the
    // wide one written just before it.
    EXPECT_EQ(doc.classOf(doc.objects()[3]).members.size(), 1u);
    EXPECT_EQ(doc.classOf(doc.objects()[2]).members.size(), 2u);
}

TEST(NrbfWriter, StringsAreInlineWhereFirstMetThenReferenced) {
    NrbfGraph g;
    NrbfClassDef def;
    def.name = "S";
    def.members = {{"a", NrbfTypeRef::string()}, {"b", NrbfTypeRef::string()}, {"c", NrbfTypeRef::object()}};
    auto root = g.addObject(g.defineClass(def));
    auto s = g.addString("hi");
    g.set(root, 0, V::ref(s));
    g.set(root, 1, V::ref(s));
    // These are the bits of the double 1.0. The member is declared as object, so the value must
    // carry its own type: record 8, then 6 for Double.
    g.set(root, 2, V::primitive(NrbfPrimitiveType::Double, 0x3ff0000000000000ULL));
    Bytes expected;
    expected.header(1);
    expected.u8(4).i32(1).str("S").i32(3).str("a").str("b").str("c").raw({1, 1, 2});
    expected.string(2, "hi").ref(2).u8(8).u8(6).f64(1.0).end();
    EXPECT_EQ(NrbfWriter::write(g, root), expected.data);
}

TEST(NrbfWriter, RunsOfNullsInArrays) {
    NrbfGraph g;
    auto array = g.addArray(NrbfTypeRef::object(), 1 + 1 + 3 + 1 + 300);
    auto s = g.addString("x");
    g.set(array, 1, V::ref(s));
    g.set(array, 5, V::int32(7));
    Bytes expected;
    expected.header(1).u8(16).i32(1).i32(306);
    // A lone null has its own record, the run of 3 uses type 13 with a one-byte count, and 300
    // does not fit in a byte, so it needs type 14 with a four-byte count. In between, the first 8
    // is the record type of a typed primitive and the second is Int32.
    expected.null().string(2, "x").u8(13).u8(3).u8(8).u8(8).i32(7).u8(14).i32(300).end();
    auto bytes = NrbfWriter::write(g, array);
    EXPECT_EQ(bytes, expected.data);
    NrbfDocument doc = NrbfReader::read(bytes);
    EXPECT_EQ(doc.values(doc.root()).size(), 306u);
}

TEST(NrbfWriter, PrimitiveArraysAndCycles) {
    NrbfGraph g;
    NrbfClassDef node;
    node.name = "Node";
    node.library = "L";
    node.members = {{"next", NrbfTypeRef::userClass("Node", "L")},
                    {"data", NrbfTypeRef::primitiveArray(NrbfPrimitiveType::Int32)}};
    auto cls = g.defineClass(node);
    auto a = g.addObject(cls);
    auto b = g.addObject(cls);
    int32_t values[] = {5, 6};
    g.set(a, 0, V::ref(b));
    g.set(b, 0, V::ref(a));
    g.set(a, 1, V::ref(g.addInt32Array(values, 4)));
    NrbfDocument doc = NrbfReader::read(NrbfWriter::write(g, a));
    const NrbfObject* second = doc.resolve(*doc.member(doc.root(), "next"));
    ASSERT_TRUE(second);
    // Comparing addresses shows that the cycle ends at the document's own root object, not at an
    // equal copy.
    EXPECT_EQ(doc.resolve(*doc.member(*second, "next")), &doc.root());
    const NrbfObject* data = doc.resolve(*doc.member(doc.root(), "data"));
    ASSERT_EQ(doc.values(*data).size(), 4u);
    EXPECT_EQ(doc.values(*data)[1].signedValue(), 6);
    EXPECT_TRUE(doc.member(*second, "data")->isNull());
}

TEST(NrbfWriter, RejectsGraphsItCannotWrite) {
    NrbfGraph g;
    NrbfClassDef def = thing();
    auto root = g.addObject(g.defineClass(def));
    // The graph accepts this reference in an Int32 member; the mismatch comes to light only in
    // write(). The bad index and the Decimal array below are refused by the graph itself.
    g.set(root, 0, V::ref(root));
    EXPECT_THROW(NrbfWriter::write(g, root), std::invalid_argument);
    EXPECT_THROW(NrbfWriter::write(g, 99), std::invalid_argument);
    EXPECT_THROW(g.addPrimitiveArray(NrbfPrimitiveType::Decimal, 1), std::invalid_argument);
    EXPECT_THROW(g.set(root, 5, V::null()), std::out_of_range);
}

} // namespace
} // namespace tb
