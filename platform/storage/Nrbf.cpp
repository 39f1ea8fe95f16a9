/*
 * Holds the lookup tables for NRBF type codes and builds the text of NrbfError. The name functions
 * return string literals and never null, so their results can go straight into error messages.
 */
#include "platform/storage/Nrbf.h"

namespace tb {

// Takes the raw byte and not the enum, so that a value just read from a stream can be named before
// it is known to be valid. NrbfParser::recordName() compares the result with "unknown", so that
// word must stay the same in both places.
const char* nrbfRecordTypeName(uint8_t recordType) {
    switch (recordType) {
    case 0: return "SerializedStreamHeader";
    case 1: return "ClassWithId";
    case 2: return "SystemClassWithMembers";
    case 3: return "ClassWithMembers";
    case 4: return "SystemClassWithMembersAndTypes";
    case 5: return "ClassWithMembersAndTypes";
    case 6: return "BinaryObjectString";
    case 7: return "BinaryArray";
    case 8: return "MemberPrimitiveTyped";
    case 9: return "MemberReference";
    case 10: return "ObjectNull";
    case 11: return "MessageEnd";
    case 12: return "BinaryLibrary";
    case 13: return "ObjectNullMultiple256";
    case 14: return "ObjectNullMultiple";
    case 15: return "ArraySinglePrimitive";
    case 16: return "ArraySingleObject";
    case 17: return "ArraySingleString";
    case 21: return "MethodCall";
    case 22: return "MethodReturn";
    default: return "unknown";
    }
}

const char* nrbfPrimitiveTypeName(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean: return "Boolean";
    case NrbfPrimitiveType::Byte: return "Byte";
    case NrbfPrimitiveType::Char: return "Char";
    case NrbfPrimitiveType::Decimal: return "Decimal";
    case NrbfPrimitiveType::Double: return "Double";
    case NrbfPrimitiveType::Int16: return "Int16";
    case NrbfPrimitiveType::Int32: return "Int32";
    case NrbfPrimitiveType::Int64: return "Int64";
    case NrbfPrimitiveType::SByte: return "SByte";
    case NrbfPrimitiveType::Single: return "Single";
    case NrbfPrimitiveType::TimeSpan: return "TimeSpan";
    case NrbfPrimitiveType::DateTime: return "DateTime";
    case NrbfPrimitiveType::UInt16: return "UInt16";
    case NrbfPrimitiveType::UInt32: return "UInt32";
    case NrbfPrimitiveType::UInt64: return "UInt64";
    case NrbfPrimitiveType::Null: return "Null";
    case NrbfPrimitiveType::String: return "String";
    default: return "invalid";
    }
}

// 0 covers both variable-size and invalid types, so a caller that gets 0 can't tell them apart
// without nrbfIsValuePrimitive().
size_t nrbfPrimitiveSize(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte: return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16: return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single: return 4;
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime: return 8;
    default: return 0;
    }
}

// Char and Decimal are named because their size is 0 although they are valid. String also has size
// 0 and is not listed, so it gives false.
bool nrbfIsValuePrimitive(NrbfPrimitiveType type) {
    return type == NrbfPrimitiveType::Char || type == NrbfPrimitiveType::Decimal || nrbfPrimitiveSize(type) > 0;
}

// The offset goes into the text as well as the field: "object id 0" at 42 reads "NRBF: object id 0
// (at byte 42)".
NrbfError::NrbfError(const std::string& message, size_t offset)
        : std::runtime_error("NRBF: " + message + " (at byte " + std::to_string(offset) + ")"), offset_(offset) {}

} // namespace tb
