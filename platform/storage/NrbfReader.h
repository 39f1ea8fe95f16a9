#pragma once
// A safe MS-NRBF decoder. It reads the records an object graph is made of into a generic tree
// (NrbfDocument: objects by id, each a class instance with named members, a string or an array) and
// never builds or names any type of ours. Every length, count and nesting depth is bounded by the
// bytes that remain and by NrbfLimits; duplicate, missing (root) and dangling object ids, unknown
// or unsupported records and truncation raise NrbfError. Bytes after MessageEnd are ignored.
//
// Records read: SerializationHeader, BinaryLibrary, ClassWithMembersAndTypes,
// SystemClassWithMembersAndTypes, ClassWithMembers, SystemClassWithMembers, ClassWithId,
// MemberReference, ObjectNull, ObjectNullMultiple, ObjectNullMultiple256, BinaryObjectString,
// ArraySinglePrimitive, ArraySingleObject, ArraySingleString, BinaryArray (every array type, arrays
// of more than one dimension flattened in row-major order), MemberPrimitiveTyped, MessageEnd.
// MethodCall and MethodReturn (remoting messages) are rejected.
//
// The document is a graph: references may form cycles. Walk it with a depth bound or a visited set.
#include "platform/storage/Nrbf.h"

#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tb {

// Every value but a null from a null run takes at least one byte of the stream, so the document
// holds at most (1 + nullsPerByte) value slots (16 bytes each) per byte of input, and never more than
// maxValues.
struct NrbfLimits {
    uint32_t maxDepth = 64;        // nesting of records written inline inside other records
    uint32_t maxValues = 1u << 22; // member values and array elements in the whole document
    uint32_t nullsPerByte = 16;    // array elements that null runs may add, per byte of stream
};

// One member value or array element.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Primitive, Object };

    Kind kind = Kind::Null;
    NrbfPrimitiveType type = NrbfPrimitiveType::None; // for Primitive
    uint32_t text = 0;                                // Char and Decimal: index of their text
    uint64_t bits = 0;                                // Primitive: the value; Object: the object id

    bool isNull() const { return kind == Kind::Null; }
    bool isObject() const { return kind == Kind::Object; }
    bool isPrimitive() const { return kind == Kind::Primitive; }
    bool is(NrbfPrimitiveType t) const { return kind == Kind::Primitive && type == t; }
    int32_t objectId() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }

    // Primitive accessors; meaningful only for the matching kinds of type.
    bool boolValue() const { return bits != 0; }
    int64_t signedValue() const { return static_cast<int64_t>(bits); } // Int16/32/64, SByte, TimeSpan
    uint64_t unsignedValue() const { return bits; }                    // Byte, UInt16/32/64, DateTime
    double floatValue() const;                                         // Single, Double
};

struct NrbfTypeInfo {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None; // Primitive, PrimitiveArray
    std::string className;                                 // SystemClass, Class
    int32_t libraryId = 0;                                 // Class
};

struct NrbfMember {
    std::string name;
    NrbfTypeInfo type; // binaryType Object when the record carries no member types
};

struct NrbfClass {
    std::string name;
    int32_t libraryId = -1; // -1: a system class (no library record)
    bool hasMemberTypes = false;
    std::vector<NrbfMember> members;

    // Index of the member with that name, or -1.
    int find(std::string_view memberName) const;
};

struct NrbfArrayInfo {
    NrbfBinaryArrayType arrayType = NrbfBinaryArrayType::Single;
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds; // empty unless an offset array type
    NrbfTypeInfo element;
};

enum class NrbfObjectKind : uint8_t {
    Class,          // ClassWith*, members in class member order
    String,         // BinaryObjectString
    PrimitiveArray, // ArraySinglePrimitive
    ObjectArray,    // ArraySingleObject
    StringArray,    // ArraySingleString
    BinaryArray,    // BinaryArray, elements flattened
};

struct NrbfObject {
    NrbfObjectKind kind = NrbfObjectKind::Class;
    int32_t id = 0;
    uint32_t info = 0;  // Class: class index; String: text index; BinaryArray: array info index
    uint32_t first = 0; // first value slot
    uint32_t count = 0; // members or elements
    NrbfPrimitiveType elementType = NrbfPrimitiveType::None; // PrimitiveArray
    bool definesClass = false; // a class record with member names (ClassWithId records may refer to it)
    uint32_t offset = 0;       // byte offset of the record
};

class NrbfDocument {
public:
    int32_t rootId() const { return rootId_; }
    int32_t headerId() const { return headerId_; }
    const NrbfObject& root() const { return *object(rootId_); }

    // The object with that id, or nullptr.
    const NrbfObject* object(int32_t id) const {
        uint32_t p = find(id);
        return p == 0 ? nullptr : &objects_[p - 1];
    }
    // The object a value refers to; nullptr for a null or primitive value.
    const NrbfObject* resolve(const NrbfValue& value) const {
        return value.isObject() ? object(value.objectId()) : nullptr;
    }

    // Members of a class object, elements of an array (empty for a string).
    std::span<const NrbfValue> values(const NrbfObject& object) const {
        return std::span<const NrbfValue>(values_.data() + object.first, object.count);
    }
    // The member of a class object with that name, or nullptr (also for non-class objects).
    const NrbfValue* member(const NrbfObject& object, std::string_view name) const;

    // Class objects only.
    const NrbfClass& classOf(const NrbfObject& object) const { return classes_[object.info]; }
    const std::string& className(const NrbfObject& object) const { return classes_[object.info].name; }
    // BinaryArray objects only.
    const NrbfArrayInfo& arrayInfo(const NrbfObject& object) const { return arrays_[object.info]; }
    // String objects; Char and Decimal values.
    const std::string& text(const NrbfObject& stringObject) const { return texts_[stringObject.info]; }
    const std::string& text(const NrbfValue& charOrDecimal) const { return texts_[charOrDecimal.text]; }

    // The library name of a class (empty for system classes), or of a library id.
    std::string_view libraryName(int32_t libraryId) const;

    const std::vector<NrbfObject>& objects() const { return objects_; }
    size_t classCount() const { return classes_.size(); }
    // Bytes read up to and including MessageEnd.
    size_t size() const { return size_; }

    // Empty again, keeping the storage.
    void clear();

private:
    friend class NrbfParser;

    int32_t rootId_ = 0;
    int32_t headerId_ = 0;
    size_t size_ = 0;
    // Object id -> position in objects_ + 1 (0: none). Ids of small magnitude (as writers give them)
    // live in two flat tables, bounded by the stream size; others in the map.
    uint32_t find(int32_t id) const {
        if (id > 0) {
            if (static_cast<size_t>(id) < positiveIds_.size()) return positiveIds_[static_cast<size_t>(id)];
        } else if (id < 0 && id != INT32_MIN) {
            if (static_cast<size_t>(-id) < negativeIds_.size()) return negativeIds_[static_cast<size_t>(-id)];
        }
        return sparseIds_.empty() ? 0 : findSparse(id);
    }
    uint32_t findSparse(int32_t id) const;
    inline bool insertId(int32_t id, uint32_t position, size_t streamSize); // NrbfReader.cpp only

    std::vector<NrbfObject> objects_;
    std::vector<uint32_t> positiveIds_;
    std::vector<uint32_t> negativeIds_;
    std::unordered_map<int32_t, uint32_t> sparseIds_;
    std::vector<NrbfValue> values_;
    std::vector<NrbfClass> classes_;
    std::vector<NrbfArrayInfo> arrays_;
    std::vector<std::string> texts_;
    std::unordered_map<int32_t, std::string> libraries_;

    // The reader's work lists, kept here so that a reused document keeps their storage too.
    std::vector<std::vector<NrbfValue>> scratch_;     // array elements, one list per nesting level
    std::vector<int32_t> references_;                 // ids named by MemberReference records
    std::vector<uint32_t> memberBegin_;               // per class: its first entry in memberPrimitives_
    std::vector<NrbfPrimitiveType> memberPrimitives_; // per class member: its primitive type, or None
};

class NrbfReader {
public:
    // Throws NrbfError.
    static NrbfDocument read(std::span<const uint8_t> bytes, const NrbfLimits& limits = {});
    // The same into an existing document, whose storage is reused: reading many files one after
    // another then allocates little. The document's previous contents are dropped, also on error.
    static void read(std::span<const uint8_t> bytes, NrbfDocument& into, const NrbfLimits& limits = {});
};

} // namespace tb
