#pragma once
// MS-NRBF, the .NET Remoting Binary Format that BinaryFormatter writes: the shared enumerations and
// the error type of NrbfReader and NrbfWriter. Names follow the published specification [MS-NRBF].
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tb {

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfPrimitiveType : uint8_t {
    None = 0, // not a valid value in a stream; "no primitive type" here
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class NrbfBinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

const char* nrbfRecordTypeName(uint8_t recordType);        // "ClassWithId", or "unknown"
const char* nrbfPrimitiveTypeName(NrbfPrimitiveType type); // "Int32", or "invalid"

// Size in bytes of a fixed-size primitive, 0 for Char and Decimal (variable) and invalid types.
size_t nrbfPrimitiveSize(NrbfPrimitiveType type);
// A primitive type that may stand in a stream as a value (not None, 4, Null or String).
bool nrbfIsValuePrimitive(NrbfPrimitiveType type);

// A malformed, unsupported or over-limit stream. offset: the byte where the problem was found.
class NrbfError : public std::runtime_error {
public:
    NrbfError(const std::string& message, size_t offset);
    size_t offset() const { return offset_; }

private:
    size_t offset_;
};

} // namespace tb
