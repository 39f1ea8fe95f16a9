#pragma once
// An MS-NRBF encoder that writes an object graph the way .NET's BinaryFormatter does (the
// reference-source ObjectWriter that Mono 6 ships), byte for byte:
//  - the root gets id 1; every other reference-type object is given the next id when it is first
//    referenced and is queued; queued objects are written in that order after the root;
//  - every id request uses up an id number, also for an object that already has one, except a
//    request for the same object as the previous request; value-type objects (structs) are written
//    inline where they occur, with the negated next id;
//  - a class record carries its member names and types the first time its class name is written
//    (SystemClassWithMembersAndTypes for system classes, ClassWithMembersAndTypes after the
//    BinaryLibrary record of its library otherwise); later objects whose class has the same name
//    and the same members refer to that first record (ClassWithId); an object whose members differ
//    is written in full again without replacing the first record;
//  - strings are written inline where first met, then referenced; one-dimensional arrays of a
//    primitive type are ArraySinglePrimitive, of Object ArraySingleObject, of String
//    ArraySingleString, others BinaryArray; runs of nulls in arrays become ObjectNull,
//    ObjectNullMultiple256 or ObjectNullMultiple.
//
// Build the graph in an NrbfGraph (classes are shared definitions, objects are nodes with value
// slots), then NrbfWriter::write it.
#include "platform/storage/Nrbf.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tb {

// The declared type of a member or an array element as the record writes it.
struct NrbfTypeRef {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None; // Primitive, PrimitiveArray
    std::string className;                                 // SystemClass, Class
    std::string library;                                   // Class: library name

    static NrbfTypeRef primitiveType(NrbfPrimitiveType t) { return {NrbfBinaryType::Primitive, t, {}, {}}; }
    static NrbfTypeRef primitiveArray(NrbfPrimitiveType t) { return {NrbfBinaryType::PrimitiveArray, t, {}, {}}; }
    static NrbfTypeRef systemClass(std::string name) {
        return {NrbfBinaryType::SystemClass, NrbfPrimitiveType::None, std::move(name), {}};
    }
    static NrbfTypeRef userClass(std::string name, std::string library) {
        return {NrbfBinaryType::Class, NrbfPrimitiveType::None, std::move(name), std::move(library)};
    }
    static NrbfTypeRef object() { return {}; }
    static NrbfTypeRef string() { return {NrbfBinaryType::String, NrbfPrimitiveType::None, {}, {}}; }

    bool operator==(const NrbfTypeRef&) const = default;
};

struct NrbfMemberDef {
    std::string name;
    NrbfTypeRef type;
    bool operator==(const NrbfMemberDef&) const = default;
};

struct NrbfClassDef {
    std::string name;
    std::string library; // empty: a system class (mscorlib)
    bool valueType = false;
    std::vector<NrbfMemberDef> members;
};

class NrbfGraph {
public:
    using Node = uint32_t;
    using ClassRef = uint32_t;

    struct Value {
        enum class Kind : uint8_t { Null, Primitive, Node };
        Kind kind = Kind::Null;
        NrbfPrimitiveType type = NrbfPrimitiveType::None;
        Node node = 0;
        uint64_t bits = 0; // primitive value (two's complement; Single and Double as their IEEE bits)

        static Value null() { return {}; }
        static Value boolean(bool b) { return {Kind::Primitive, NrbfPrimitiveType::Boolean, 0, b ? 1u : 0u}; }
        static Value int32(int32_t i) {
            return {Kind::Primitive, NrbfPrimitiveType::Int32, 0, static_cast<uint64_t>(static_cast<int64_t>(i))};
        }
        static Value primitive(NrbfPrimitiveType t, uint64_t bits) { return {Kind::Primitive, t, 0, bits}; }
        static Value ref(Node n) { return {Kind::Node, NrbfPrimitiveType::None, n, 0}; }
    };

    // Definitions are shared, so a caller may keep them in statics and build graphs without copying.
    ClassRef defineClass(std::shared_ptr<const NrbfClassDef> def);
    ClassRef defineClass(NrbfClassDef def) { return defineClass(std::make_shared<const NrbfClassDef>(std::move(def))); }

    // A class instance; its members start null (or 0 for primitive members) until set().
    Node addObject(ClassRef cls);
    Node addString(std::string text);
    // A one-dimensional array with zero lower bound. Elements start null / 0.
    Node addPrimitiveArray(NrbfPrimitiveType type, size_t length);
    Node addInt32Array(std::span<const int32_t> values, size_t length); // values, then zeros up to length
    Node addArray(NrbfTypeRef element, size_t length);
    Node addArray(std::shared_ptr<const NrbfTypeRef> element, size_t length); // shared: no copy

    // Room for that many nodes and value slots (member values and array elements).
    void reserve(size_t nodes, size_t values);

    void set(Node node, size_t slot, Value value);

    void clear();
    size_t nodeCount() const { return nodes_.size(); }

private:
    friend class NrbfWriter;
    friend class NrbfWriterState;
    enum class Kind : uint8_t { Object, String, PrimitiveArray, Array };
    struct NodeData {
        Kind kind;
        uint32_t info;  // Object: class; String: text; Array: element type
        uint32_t first; // value slots
        uint32_t count;
        NrbfPrimitiveType elementType; // PrimitiveArray
    };
    Node add(NodeData data);

    std::vector<std::shared_ptr<const NrbfClassDef>> classes_;
    std::vector<NodeData> nodes_;
    std::vector<Value> values_;
    std::vector<std::string> texts_;
    std::vector<std::shared_ptr<const NrbfTypeRef>> elementTypes_;
};

class NrbfWriter {
public:
    // The stream for the graph with that root (a header with root id 1 and header id -1, the
    // records, MessageEnd). Throws std::invalid_argument for a graph that cannot be written
    // (a primitive in a reference slot of the wrong kind, a value type as root, Char/Decimal).
    static std::vector<uint8_t> write(const NrbfGraph& graph, NrbfGraph::Node root);
    static void write(const NrbfGraph& graph, NrbfGraph::Node root, std::vector<uint8_t>& out);
};

} // namespace tb
