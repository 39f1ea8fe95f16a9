/*
 * Turns an NRBF stream into an NrbfDocument in one forward pass. NrbfParser turns object records
 * into entries of objects_, and the values of a class instance or array fill one contiguous block
 * of values_. Nested objects are stored as ids, so the result is a set of flat tables and not a
 * tree. Parsing recurses: readObjectRecord() reads members and elements through valueRecord(),
 * which calls it again for inline objects. References may point forward, so they are collected and
 * checked when the end record is reached. Problems in the stream are thrown as NrbfError with a
 * byte offset.
 */
#include "platform/storage/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tb {

// Works for Single as well as Double, since the parser widens a Single to double before it stores
// the bits. For integer types the result has no meaning.
double NrbfValue::floatValue() const {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Searches in stream order, so with repeated names the first one wins. The index is also the
// member's distance from the object's first value, which is how member() uses it.
int NrbfClass::find(std::string_view memberName) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == memberName) return static_cast<int>(i);
    return -1;
}

// The map holds position + 1, like the dense tables, so 0 can mean that the id is absent.
uint32_t NrbfDocument::findSparse(int32_t id) const {
    auto it = sparseIds_.find(id);
    return it == sparseIds_.end() ? 0 : it->second;
}

// Maps an object id to its position, stored as position + 1 so that 0 marks a free slot. Positive
// and negative ids have separate tables indexed by magnitude: id -5 at position 7 sets
// negativeIds_[5] to 8. Returns false if the id is already taken. streamSize must stay the same
// for a whole parse, since it decides whether an id belongs in a table or in the map.
inline bool NrbfDocument::insertId(int32_t id, uint32_t position, size_t streamSize) {
    // Ids whose magnitude is below the dense limit live only in the tables, the others only in the map.
    const size_t denseLimit = 2 * streamSize + 64; // every object takes at least 5 bytes
    // INT32_MIN has no positive counterpart and negating it would overflow, so SIZE_MAX sends it
    // to the sparse map.
    size_t magnitude = id > 0 ? static_cast<size_t>(id) : id != INT32_MIN ? static_cast<size_t>(-id) : SIZE_MAX;
    std::vector<uint32_t>& table = id > 0 ? positiveIds_ : negativeIds_;
    if (magnitude < table.size()) [[likely]] {
        if (table[magnitude] != 0) return false;
        table[magnitude] = position + 1;
        return true;
    }
    if (magnitude < denseLimit) {
        // The table doubles or more, capped at denseLimit, so its memory depends on the stream
        // size and not on how large the ids are. With 6400 bytes and an empty table, id 1 gives
        // max(2, min(12864, max(16, 100))) = 100 slots.
        table.resize(std::max(magnitude + 1, std::min(denseLimit, std::max(table.size() * 2 + 16, streamSize / 64))),
                     0);
        table[magnitude] = position + 1;
        return true;
    }
    return sparseIds_.emplace(id, position + 1).second;
}

// Returns null both for objects that are not class instances and for unknown names. The pointer
// goes into values_, so it lasts only until the document is cleared or read into again.
const NrbfValue* NrbfDocument::member(const NrbfObject& object, std::string_view name) const {
    if (object.kind != NrbfObjectKind::Class) return nullptr;
    int i = classes_[object.info].find(name);
    return i < 0 ? nullptr : &values_[object.first + static_cast<uint32_t>(i)];
}

// An undeclared id gives an empty view, just like a library with an empty name. Otherwise the view
// points into libraries_ and lasts as long as the entry.
std::string_view NrbfDocument::libraryName(int32_t libraryId) const {
    auto it = libraries_.find(libraryId);
    return it == libraries_.end() ? std::string_view() : std::string_view(it->second);
}

// Parses one stream once; nothing resets its counters for a second run(). pos_ never exceeds
// size_, because reads go through need() or compare with remaining() first. A failure leaves all
// nested calls as an exception, so no method undoes its partial changes.
class NrbfParser {
    using R = NrbfRecordType;

public:
    // A few bytes can announce a huge run of nulls, so the number allowed grows with the stream: 4
    // nulls per byte and 100 bytes give 4 * 100 + 1024 = 1424.
    NrbfParser(std::span<const uint8_t> bytes, const NrbfLimits& limits, NrbfDocument& doc)
            : data_(bytes.data()), size_(bytes.size()), limits_(limits), doc_(doc),
              nullBudget_(uint64_t{limits.nullsPerByte} * bytes.size() + 1024) {}

    void run() {
        if (size_ == 0) fail("empty stream");
        // The reserves are estimates that save reallocations. They limit nothing.
        doc_.objects_.reserve(size_ / 24 + 4);
        doc_.values_.reserve(size_ / 6 + 8);
        references_.reserve(size_ / 64 + 8);
        uint8_t first = u8();
        if (first != 0)
            failAt(std::string("stream does not start with a SerializationHeader record (found ") + recordName(first) +
                       ")",
                   0);
        // The header is the type byte and four 32-bit fields at offsets 1, 5, 9 and 13, so a bad
        // version is reported at 9, where the major number starts.
        doc_.rootId_ = i32();
        doc_.headerId_ = i32();
        int32_t major = i32();
        int32_t minor = i32();
        if (major != 1 || minor != 0)
            failAt("unsupported format version " + std::to_string(major) + "." + std::to_string(minor), 9);
        for (;;) {
            // Taken before the type byte, so that errors and stored object offsets point to the
            // start of the record. Nulls, references and typed primitives are valid only as values
            // inside an object and end in the default case here.
            size_t at = pos_;
            uint8_t type = u8();
            switch (static_cast<R>(type)) {
            case R::MessageEnd:
                // The size includes the end record. Bytes after it are not read.
                doc_.size_ = pos_;
                finish();
                return;
            case R::BinaryLibrary: readLibrary(at); break;
            case R::ClassWithId:
            case R::SystemClassWithMembers:
            case R::ClassWithMembers:
            case R::SystemClassWithMembersAndTypes:
            case R::ClassWithMembersAndTypes:
            case R::BinaryObjectString:
            case R::BinaryArray:
            case R::ArraySinglePrimitive:
            case R::ArraySingleObject:
            case R::ArraySingleString: readObjectRecord(type, at); break;
            default: failAt(std::string("unexpected ") + recordName(type) + " record at the top level", at);
            }
        }
    }

private:
    static std::string recordName(uint8_t type) {
        std::string name = nrbfRecordTypeName(type);
        if (name == "unknown") name = "unknown record type " + std::to_string(type);
        return name;
    }

    [[noreturn]] void fail(const std::string& message) const { throw NrbfError(message, pos_); }
    [[noreturn]] static void failAt(const std::string& message, size_t at) { throw NrbfError(message, at); }

    size_t remaining() const { return size_ - pos_; }

    // Compares with the bytes left and does not add n to pos_, so a huge n cannot wrap around.
    void need(size_t n) const {
        if (remaining() < n) [[unlikely]]
            truncated(n);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void truncated(size_t n) const {
        fail("truncated stream: " + std::to_string(n) + " more bytes needed, " + std::to_string(remaining()) + " left");
    }

    uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    // Little-endian fields, loaded whole (the stream has no alignment).
    template <class T>
    T load() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, data_ + pos_, sizeof v);
        pos_ += sizeof v;
        if constexpr (std::endian::native == std::endian::big) v = byteSwapped(v);
        return v;
    }
    // Takes bytes from the low end and pushes them in at the bottom: 0x1234 gives 0x34, then
    // 0x3412. load() uses it with unsigned types only, so the shifts bring in zeros.
    template <class T>
    static T byteSwapped(T v) {
        T out = 0;
        for (size_t i = 0; i < sizeof v; ++i) out = static_cast<T>(out << 8 | ((v >> (8 * i)) & 0xff));
        return out;
    }
    uint16_t u16() { return load<uint16_t>(); }
    uint32_t u32() { return load<uint32_t>(); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { return load<uint64_t>(); }

    // A count or length field: not negative.
    int32_t count(const char* what) {
        size_t at = pos_;
        int32_t n = i32();
        if (n < 0) failAt(std::string("negative ") + what + " " + std::to_string(n), at);
        return n;
    }

    std::string lengthPrefixedString(const char* what) { return std::string(lengthPrefixedView(what)); }

    // A length-prefixed string as a view into the stream (valid while the stream is).
    std::string_view lengthPrefixedView(const char* what) {
        size_t start = pos_;
        // The length holds seven bits per byte, lowest group first, with the top bit set while
        // more follow: 0xAC 0x02 is 44 + (2 << 7) = 300.
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = u8();
            if (i == 4) {
                // Four bytes supply 28 bits, so the fifth may add only three. This keeps the
                // length within 2^31 - 1 and also refuses another continuation bit.
                if (b > 0x07) failAt(std::string("bad length of ") + what, start);
                length |= static_cast<uint32_t>(b) << 28;
                break;
            }
            length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (length > remaining())
            failAt(std::string("truncated stream: ") + what + " of " + std::to_string(length) + " bytes, " +
                       std::to_string(remaining()) + " left",
                   start);
        std::string_view v(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length;
        return v;
    }

    // Refuses types that have no value form, so the code that reads values need not expect them.
    // None in particular must not get through, because memberPrimitives_ uses it to mean "read as
    // a record".
    NrbfPrimitiveType primitiveType(const char* where) {
        size_t at = pos_;
        auto t = static_cast<NrbfPrimitiveType>(u8());
        if (!nrbfIsValuePrimitive(t))
            failAt(std::string("invalid primitive type ") + std::to_string(static_cast<int>(t)) + " in " + where, at);
        return t;
    }

    // Returns an index because pointers into texts_ could go stale when it grows.
    uint32_t addText(std::string s) {
        doc_.texts_.push_back(std::move(s));
        return static_cast<uint32_t>(doc_.texts_.size() - 1);
    }

    // The common members (counts, keys, flags) without the general switch.
    void primitiveInto(NrbfPrimitiveType t, NrbfValue& v) {
        // v may be a slot of values_. Reading a primitive can add to texts_ but not to values_, so
        // the reference stays valid throughout.
        if (t == NrbfPrimitiveType::Int32) {
            v.kind = NrbfValue::Kind::Primitive;
            v.type = t;
            v.bits = static_cast<uint64_t>(static_cast<int64_t>(i32()));
        } else if (t == NrbfPrimitiveType::Boolean) {
            v.kind = NrbfValue::Kind::Primitive;
            v.type = t;
            v.bits = u8() != 0;
        } else {
            v = primitive(t);
        }
    }

    // Brings the fixed-size types into one 64-bit field. Signed integers are sign-extended, so an
    // SByte of 0xFF becomes -1 across all 64 bits, and unsigned ones are filled with zeros. Char
    // and Decimal keep their characters in texts_ and store the index.
    NrbfValue primitive(NrbfPrimitiveType t) {
        NrbfValue v;
        v.kind = NrbfValue::Kind::Primitive;
        v.type = t;
        switch (t) {
        case NrbfPrimitiveType::Boolean: v.bits = u8() != 0; break;
        case NrbfPrimitiveType::Byte: v.bits = u8(); break;
        case NrbfPrimitiveType::SByte:
            v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(u8())));
            break;
        case NrbfPrimitiveType::Int16:
            v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(u16())));
            break;
        case NrbfPrimitiveType::UInt16: v.bits = u16(); break;
        case NrbfPrimitiveType::Int32: v.bits = static_cast<uint64_t>(static_cast<int64_t>(i32())); break;
        case NrbfPrimitiveType::UInt32: v.bits = u32(); break;
        case NrbfPrimitiveType::Int64:
        case NrbfPrimitiveType::UInt64:
        case NrbfPrimitiveType::TimeSpan:
        case NrbfPrimitiveType::DateTime:
        case NrbfPrimitiveType::Double: v.bits = u64(); break;
        case NrbfPrimitiveType::Single: {
            uint32_t raw = u32();
            float f;
            std::memcpy(&f, &raw, sizeof f);
            // Widened so that floatValue() can treat Single and Double alike.
            double d = f;
            std::memcpy(&v.bits, &d, sizeof d);
            break;
        }
        case NrbfPrimitiveType::Char: {
            size_t at = pos_;
            uint8_t lead = u8();
            // The lead byte tells how many bytes follow: 0xE2 matches the 0xE0 pattern and gives
            // two, so the text is three bytes long. 9 marks a byte that cannot start a character,
            // such as 0x80.
            size_t extra = lead < 0x80             ? 0
                           : (lead & 0xE0) == 0xC0 ? 1
                           : (lead & 0xF0) == 0xE0 ? 2
                           : (lead & 0xF8) == 0xF0 ? 3
                                                   : 9;
            if (extra == 9) failAt("invalid UTF-8 in a Char value", at);
            need(extra);
            std::string s(reinterpret_cast<const char*>(data_ + at), extra + 1);
            pos_ += extra;
            v.text = addText(std::move(s));
            break;
        }
        case NrbfPrimitiveType::Decimal: v.text = addText(lengthPrefixedString("Decimal value")); break;
        default: fail("invalid primitive type"); // not reached: callers check
        }
        return v;
    }

    // Counts values against the limit before memory is taken for them. valuesUsed_ never exceeds
    // maxValues, so the subtraction cannot wrap, and n is compared in full before it is narrowed
    // to 32 bits.
    void spend(uint64_t n) {
        if (n > limits_.maxValues - valuesUsed_) [[unlikely]]
            tooManyValues();
        valuesUsed_ += static_cast<uint32_t>(n);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void tooManyValues() const {
        fail("too many values (limit " + std::to_string(limits_.maxValues) + ")");
    }

    // Reserves n value slots in the document; returns the first.
    uint32_t allocate(uint64_t n) {
        spend(n);
        auto first = static_cast<uint32_t>(doc_.values_.size());
        // New slots start out as nulls. The resize can move values_, so references into it from
        // before this call must not be used afterwards.
        doc_.values_.resize(doc_.values_.size() + n);
        return first;
    }

    // Stores a copy and returns its position, because references into objects_ go stale when
    // nested records add more. Callers do this before they read the contents, so an object comes
    // before those nested in it, and an id used again inside its own contents is caught as a
    // duplicate.
    [[gnu::always_inline]] uint32_t addObject(const NrbfObject& object, size_t at) {
        if (object.id == 0) failAt("object id 0", at);
        auto position = static_cast<uint32_t>(doc_.objects_.size());
        if (!doc_.insertId(object.id, position, size_)) failAt("duplicate object id " + std::to_string(object.id), at);
        doc_.objects_.push_back(object);
        doc_.objects_.back().offset = static_cast<uint32_t>(at);
        return position;
    }

    void readLibrary(size_t at) {
        int32_t id = i32();
        std::string name = lengthPrefixedString("library name");
        // emplace() leaves an existing entry alone and reports it, which is how a repeated id is
        // noticed.
        if (!doc_.libraries_.emplace(id, std::move(name)).second)
            failAt("duplicate library id " + std::to_string(id), at);
    }

    // Unlike object references, library ids are checked at once, so a BinaryLibrary record has to
    // come before the first use of its id.
    void checkLibrary(int32_t id, size_t at) const {
        if (!doc_.libraries_.count(id)) failAt("reference to undeclared library id " + std::to_string(id), at);
    }

    // Reads the extra data that belongs to a binary type, if it has any. primitive is set for
    // PrimitiveArray too, which is why addClass() tests binaryType before it treats a member as a
    // plain primitive.
    NrbfTypeInfo typeInfo(NrbfBinaryType binaryType) {
        NrbfTypeInfo info;
        info.binaryType = binaryType;
        switch (binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: info.primitive = primitiveType("member type information"); break;
        case NrbfBinaryType::SystemClass: info.className = lengthPrefixedString("class name"); break;
        case NrbfBinaryType::Class: {
            info.className = lengthPrefixedString("class name");
            size_t at = pos_;
            info.libraryId = i32();
            checkLibrary(info.libraryId, at);
            break;
        }
        case NrbfBinaryType::String:
        case NrbfBinaryType::Object:
        case NrbfBinaryType::ObjectArray:
        case NrbfBinaryType::StringArray: break;
        default: fail("unknown binary type " + std::to_string(static_cast<int>(binaryType)));
        }
        return info;
    }

    NrbfBinaryType binaryType() {
        size_t at = pos_;
        uint8_t b = u8();
        if (b > 7) failAt("unknown binary type " + std::to_string(b), at);
        return static_cast<NrbfBinaryType>(b);
    }

    // One value read as a record (members without a primitive type, array elements). In arrays a
    // run of nulls may stand for several elements: *nullRun receives its length.
    NrbfValue valueRecord(bool inArray, bool stringsOnly, uint64_t* nullRun) {
        // Library declarations may stand in front of a value, so they are stored and the next
        // record is tried.
        for (;;) {
            size_t at = pos_;
            uint8_t type = u8();
            NrbfValue v;
            switch (static_cast<R>(type)) {
            case R::BinaryLibrary: readLibrary(at); continue;
            case R::ObjectNull:
                // Members pass no nullRun, since only arrays can use a length.
                if (nullRun) *nullRun = 1;
                return v;
            case R::ObjectNullMultiple256:
            case R::ObjectNullMultiple: {
                // Callers that set inArray must also pass nullRun, as it is written without a test
                // once this check is passed.
                if (!inArray) failAt(std::string(recordName(type)) + " outside an array", at);
                int64_t n = static_cast<R>(type) == R::ObjectNullMultiple256 ? u8() : i32();
                // Zero is refused too, so each null record fills at least one element and the loop
                // in recordElements() moves on.
                if (n <= 0) failAt("null run of length " + std::to_string(n), at);
                *nullRun = static_cast<uint64_t>(n);
                return v;
            }
            case R::MemberReference: {
                v.kind = NrbfValue::Kind::Object;
                // Ids are kept as their 32-bit pattern without sign extension, both here and for
                // inline objects below, so the two forms look the same: id -1 is 0xFFFFFFFF.
                v.bits = u32();
                if (v.objectId() == 0) failAt("reference to object id 0", at);
                references_.push_back(v.objectId()); // may point forward: checked at the end
                return v;
            }
            case R::MemberPrimitiveTyped:
                // A string array takes strings, references and nulls. Other records leave the
                // switch and fail below it.
                if (stringsOnly) break;
                return primitive(primitiveType("MemberPrimitiveTyped"));
            case R::BinaryObjectString:
                v.kind = NrbfValue::Kind::Object;
                // The inline object goes into the tables on its own and only its id becomes the
                // value, as if it had been a reference.
                v.bits = static_cast<uint32_t>(readObjectRecord(type, at));
                return v;
            case R::ClassWithId:
            case R::SystemClassWithMembers:
            case R::ClassWithMembers:
            case R::SystemClassWithMembersAndTypes:
            case R::ClassWithMembersAndTypes:
            case R::BinaryArray:
            case R::ArraySinglePrimitive:
            case R::ArraySingleObject:
            case R::ArraySingleString:
                if (stringsOnly) break;
                v.kind = NrbfValue::Kind::Object;
                v.bits = static_cast<uint32_t>(readObjectRecord(type, at));
                return v;
            default: break;
            }
            failAt(std::string("unexpected ") + recordName(type) + " record " +
                       (stringsOnly ? "in a string array"
                        : inArray   ? "as an array element"
                                    : "as a member value"),
                   at);
        }
    }

    // Elements of an array as records (with null runs), appended to the document at the end.
    void recordElements(uint32_t objectPosition, uint64_t length, bool stringsOnly) {
        // One reusable buffer per nesting level: elements may hold inline records with arrays.
        if (scratch_.size() <= depth_) scratch_.resize(depth_ + 1);
        // Moved out because a nested array may resize scratch_, which would leave a reference to
        // this slot dangling. Elements are gathered here and not in values_, since nested objects
        // append their own values there and would split the block.
        std::vector<NrbfValue> elements = std::move(scratch_[depth_]);
        elements.clear();
        // The length is only a claim, so the reserve is capped by the bytes left: a million
        // elements with 50 bytes to go reserve 50.
        elements.reserve(static_cast<size_t>(std::min<uint64_t>(length, remaining())));
        while (elements.size() < length) {
            uint64_t run = 0;
            NrbfValue v = valueRecord(true, stringsOnly, &run);
            if (v.isNull()) {
                // With 10 elements wanted and 4 read, a run of 6 fits and a run of 7 fails.
                if (run > length - elements.size())
                    fail("null run of " + std::to_string(run) + " overruns the array (" +
                         std::to_string(length - elements.size()) + " elements left)");
                if (run > nullBudget_)
                    fail("null runs add more than " + std::to_string(uint64_t{limits_.nullsPerByte} * size_ + 1024) +
                         " elements to a stream of " + std::to_string(size_) + " bytes");
                // A single ObjectNull draws on this budget as well, with a run of 1. Both limits
                // are applied before the insert, so a refused run takes no memory.
                nullBudget_ -= run;
                spend(run);
                elements.insert(elements.end(), static_cast<size_t>(run), NrbfValue{});
            } else {
                spend(1);
                elements.push_back(v);
            }
        }
        // All nested records are stored by now, so the block stays in one piece. The object is
        // looked up by position because objects_ may have moved in the meantime.
        auto first = static_cast<uint32_t>(doc_.values_.size());
        doc_.values_.insert(doc_.values_.end(), elements.begin(), elements.end());
        doc_.objects_[objectPosition].first = first;
        doc_.objects_[objectPosition].count = static_cast<uint32_t>(length);
        // Hands the buffer back with its capacity for the next array at this depth.
        scratch_[depth_] = std::move(elements);
    }

    void primitiveElements(uint32_t objectPosition, uint64_t length, NrbfPrimitiveType type) {
        size_t each = nrbfPrimitiveSize(type);
        // Char and Decimal take at least one byte each, so the length is bounded by the stream for
        // them too before slots are allocated. 1000 Int32 values need 4000 bytes.
        uint64_t minimum = length * (each ? each : 1);
        if (minimum > remaining())
            fail("truncated stream: array of " + std::to_string(length) + " " + nrbfPrimitiveTypeName(type) +
                 " needs at least " + std::to_string(minimum) + " bytes, " + std::to_string(remaining()) + " left");
        uint32_t first = allocate(length);
        for (uint64_t i = 0; i < length; ++i) primitiveInto(type, doc_.values_[first + i]);
        doc_.objects_[objectPosition].first = first;
        doc_.objects_[objectPosition].count = static_cast<uint32_t>(length);
    }

    void classInfo(NrbfClass& cls, NrbfObject& object) {
        object.id = i32();
        cls.name = lengthPrefixedString("class name");
        int32_t n = count("member count");
        // A name takes at least its one length byte, so a count above the bytes left cannot be met
        // and is refused before the resize.
        if (static_cast<uint64_t>(n) > remaining())
            fail("member count " + std::to_string(n) + " exceeds the bytes left");
        cls.members.resize(static_cast<size_t>(n));
        for (auto& m : cls.members) m.name = lengthPrefixedString("member name");
    }

    void memberTypes(NrbfClass& cls) {
        cls.hasMemberTypes = true;
        need(cls.members.size());
        std::vector<NrbfBinaryType> types(cls.members.size());
        // The stream lists the type bytes of all members first and then the extra data of those
        // that have some. The two loops must stay apart to follow that order.
        for (auto& t : types) t = binaryType();
        for (size_t i = 0; i < types.size(); ++i) cls.members[i].type = typeInfo(types[i]);
    }

    // Fills the n slots from first on, which classObject() has already allocated, in member order.
    void memberValues(uint32_t classIndex, uint32_t first, uint32_t n) {
        const uint32_t begin = memberBegin_[classIndex];
        for (uint32_t i = 0; i < n; ++i) {
            NrbfPrimitiveType t = memberPrimitives_[begin + i]; // re-read: nested records may add classes
            if (t != NrbfPrimitiveType::None) {
                primitiveInto(t, doc_.values_[first + i]);
            } else {
                NrbfValue v = valueRecord(false, false, nullptr); // may grow values_
                // The slot is looked up only after valueRecord() has returned, as a nested object
                // can make values_ move.
                doc_.values_[first + i] = v;
            }
        }
    }

    // A new class: how each member is read, in one flat table (None: as a record).
    void addClass(NrbfClass&& cls) {
        // memberBegin_ runs parallel to classes_, so both must grow together. Classes with 3 and 2
        // members begin at 0 and 3.
        memberBegin_.push_back(static_cast<uint32_t>(memberPrimitives_.size()));
        for (const NrbfMember& m : cls.members)
            memberPrimitives_.push_back(cls.hasMemberTypes && m.type.binaryType == NrbfBinaryType::Primitive
                                            ? m.type.primitive
                                            : NrbfPrimitiveType::None);
        doc_.classes_.push_back(std::move(cls));
    }

    // Reads an object record whose type byte (at offset at) has been consumed. Returns its id.
    int32_t readObjectRecord(uint8_t type, size_t at) {
        // depth_ counts the object records now being read and so bounds the recursion. It is
        // lowered only on success, since a failure ends the parse.
        if (++depth_ > limits_.maxDepth) failAt("records nested deeper than " + std::to_string(limits_.maxDepth), at);
        NrbfObject object;
        int32_t id = 0;
        const R kind = static_cast<R>(type);
        switch (kind) {
        case R::ClassWithId: {
            object.id = i32();
            size_t metaAt = pos_;
            int32_t metadataId = i32();
            // The class must have been defined earlier in the stream. An object that came from a
            // ClassWithId record is no definition, so pointing to one fails as well. Only info is
            // taken from meta, before objects_ can grow and move it.
            const NrbfObject* meta = doc_.object(metadataId);
            if (!meta || !meta->definesClass)
                failAt("ClassWithId refers to unknown class metadata id " + std::to_string(metadataId), metaAt);
            object.info = meta->info;
            id = classObject(object, at, false);
            break;
        }
        case R::SystemClassWithMembers:
        case R::ClassWithMembers:
        case R::SystemClassWithMembersAndTypes:
        case R::ClassWithMembersAndTypes: {
            NrbfClass cls;
            classInfo(cls, object);
            if (kind == R::SystemClassWithMembersAndTypes || kind == R::ClassWithMembersAndTypes) memberTypes(cls);
            // The library id follows the names and types. System classes have none.
            if (kind == R::ClassWithMembers || kind == R::ClassWithMembersAndTypes) {
                size_t libAt = pos_;
                cls.libraryId = i32();
                checkLibrary(cls.libraryId, libAt);
            }
            // Added before the values are read, since these may already hold further objects of
            // the same class through ClassWithId, as in a linked list.
            addClass(std::move(cls));
            object.info = static_cast<uint32_t>(doc_.classes_.size() - 1);
            id = classObject(object, at, true);
            break;
        }
        case R::BinaryObjectString: {
            object.kind = NrbfObjectKind::String;
            object.id = i32();
            // info depends on the kind of object: an index into texts_ here, into classes_ for
            // class instances and into arrays_ for a BinaryArray.
            object.info = addText(lengthPrefixedString("string"));
            id = object.id;
            addObject(object, at);
            break;
        }
        case R::ArraySinglePrimitive: {
            object.kind = NrbfObjectKind::PrimitiveArray;
            object.id = i32();
            int32_t length = count("array length");
            object.elementType = primitiveType("ArraySinglePrimitive");
            id = object.id;
            // addObject() runs first, as an argument. The position it returns lets the callee fill
            // in first and count later.
            primitiveElements(addObject(object, at), static_cast<uint64_t>(length), object.elementType);
            break;
        }
        case R::ArraySingleObject:
        case R::ArraySingleString: {
            object.kind = kind == R::ArraySingleObject ? NrbfObjectKind::ObjectArray : NrbfObjectKind::StringArray;
            object.id = i32();
            int32_t length = count("array length");
            id = object.id;
            recordElements(addObject(object, at), static_cast<uint64_t>(length), kind == R::ArraySingleString);
            break;
        }
        case R::BinaryArray: id = binaryArray(at); break;
        default: failAt(std::string("unexpected ") + recordName(type) + " record", at);
        }
        --depth_;
        return id;
    }

    // Serves records that define a class and those that reuse one; id and info must be set before
    // the call. addObject() stores a copy, so count, first and definesClass have to be final by
    // then. Taking all slots before any member is read keeps them together, with the values of
    // nested objects behind them.
    [[gnu::always_inline]] int32_t classObject(NrbfObject& object, size_t at, bool definesMetadata) {
        object.kind = NrbfObjectKind::Class;
        const uint32_t begin = memberBegin_[object.info];
        // A class ends where the next one begins, and the last at the end of the table. With
        // begins 0 and 3 and 5 entries, class 1 has 5 - 3 = 2 members.
        const uint32_t end = object.info + 1 < memberBegin_.size() ? memberBegin_[object.info + 1]
                                                                   : static_cast<uint32_t>(memberPrimitives_.size());
        object.count = end - begin;
        object.first = allocate(object.count);
        object.definesClass = definesMetadata;
        addObject(object, at);
        memberValues(object.info, object.first, object.count);
        return object.id;
    }

    int32_t binaryArray(size_t at) {
        NrbfObject object;
        object.kind = NrbfObjectKind::BinaryArray;
        object.id = i32();
        size_t typeAt = pos_;
        uint8_t arrayTypeByte = u8();
        if (arrayTypeByte > 5) failAt("unknown BinaryArray type " + std::to_string(arrayTypeByte), typeAt);
        auto arrayType = static_cast<NrbfBinaryArrayType>(arrayTypeByte);
        size_t rankAt = pos_;
        int32_t rank = i32();
        bool single = arrayType == NrbfBinaryArrayType::Single || arrayType == NrbfBinaryArrayType::SingleOffset;
        constexpr int32_t kMaxRank = 32;
        // The upper bound also keeps the loops below inside the fixed buffers.
        if (rank < 1 || rank > kMaxRank || (single && rank != 1))
            failAt("bad BinaryArray rank " + std::to_string(rank), rankAt);
        // Read into fixed buffers first: most arrays repeat the previous array's description.
        const auto ranks = static_cast<size_t>(rank);
        int32_t lengths[kMaxRank];
        int32_t bounds[kMaxRank];
        uint64_t total = 1;
        for (size_t i = 0; i < ranks; ++i) {
            lengths[i] = count("array length");
            // The elements of all dimensions are stored as one flat run, so 3 by 4 gives 12 and a
            // length of zero gives an empty array. The limit is tested after each factor, before
            // the product can grow further.
            total *= static_cast<uint64_t>(lengths[i]);
            if (total > limits_.maxValues)
                fail("array of more than " + std::to_string(limits_.maxValues) + " elements");
        }
        const bool offsets = arrayType == NrbfBinaryArrayType::SingleOffset ||
                             arrayType == NrbfBinaryArrayType::JaggedOffset ||
                             arrayType == NrbfBinaryArrayType::RectangularOffset;
        // Only the offset types carry lower bounds. For the others boundSpan is empty and matches
        // an empty lowerBounds.
        const size_t boundCount = offsets ? ranks : 0;
        for (size_t i = 0; i < boundCount; ++i) bounds[i] = i32();
        std::span<const int32_t> lengthSpan(lengths, ranks), boundSpan(bounds, boundCount);
        // Arrays of one type and size (a dictionary's pairs, say) share one description.
        NrbfBinaryType elementType = binaryType();
        size_t typeInfoAt = pos_;
        bool reused = false;
        // Only the latest description is compared. The name is read as a view to avoid a copy, and
        // on a mismatch pos_ goes back so that typeInfo() can read the same bytes again.
        if (!doc_.arrays_.empty() &&
            (elementType == NrbfBinaryType::SystemClass || elementType == NrbfBinaryType::Class)) {
            const NrbfArrayInfo& last = doc_.arrays_.back();
            std::string_view name = lengthPrefixedView("class name");
            int32_t library = elementType == NrbfBinaryType::Class ? i32() : 0;
            // A match needs no library check, since the stored description passed it when it was
            // added.
            reused = last.arrayType == arrayType && std::ranges::equal(last.lengths, lengthSpan) &&
                     std::ranges::equal(last.lowerBounds, boundSpan) && last.element.binaryType == elementType &&
                     last.element.className == name && last.element.libraryId == library;
            if (!reused) pos_ = typeInfoAt;
        }
        if (!reused) {
            NrbfArrayInfo info;
            info.arrayType = arrayType;
            info.lengths.assign(lengthSpan.begin(), lengthSpan.end());
            info.lowerBounds.assign(boundSpan.begin(), boundSpan.end());
            info.element = typeInfo(elementType);
            doc_.arrays_.push_back(std::move(info));
        }
        object.info = static_cast<uint32_t>(doc_.arrays_.size() - 1);
        uint32_t position = addObject(object, at);
        // Refers into arrays_, which nested arrays can cause to move. It is used only to choose
        // the call and its arguments, and these are evaluated before an element is read.
        const NrbfTypeInfo& element = doc_.arrays_[object.info].element;
        if (element.binaryType == NrbfBinaryType::Primitive) primitiveElements(position, total, element.primitive);
        else recordElements(position, total, element.binaryType == NrbfBinaryType::String);
        return object.id;
    }

    // Runs after the end record because the root and the references may name objects that come
    // late in the stream. Failures carry the offset of the stream's end, as the place of a
    // reference is not kept.
    void finish() {
        if (!doc_.object(doc_.rootId_))
            fail("root object id " + std::to_string(doc_.rootId_) + " is not in the stream");
        // Objects written inline exist by construction; only references may dangle.
        for (int32_t id : references_)
            if (!doc_.object(id)) fail("reference to missing object id " + std::to_string(id));
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    NrbfLimits limits_;
    // Has to stay declared before the references below, which are initialised from it in
    // declaration order.
    NrbfDocument& doc_;
    // Also selects the buffer in scratch_, so arrays that are open at the same time do not share
    // one.
    uint32_t depth_ = 0;
    uint32_t valuesUsed_ = 0;
    uint64_t nullBudget_; // nulls that null runs may still add
    // These four work lists belong to the document, so their memory can be used again when another
    // stream is read into it.
    std::vector<std::vector<NrbfValue>>& scratch_ = doc_.scratch_;
    std::vector<int32_t>& references_ = doc_.references_;
    std::vector<uint32_t>& memberBegin_ = doc_.memberBegin_;
    std::vector<NrbfPrimitiveType>& memberPrimitives_ = doc_.memberPrimitives_;
};

// Empties the vectors but keeps their capacity for the next read. scratch_ is cleared level by
// level, since clearing it as a whole would free the inner buffers.
void NrbfDocument::clear() {
    rootId_ = headerId_ = 0;
    size_ = 0;
    objects_.clear();
    positiveIds_.clear();
    negativeIds_.clear();
    sparseIds_.clear();
    values_.clear();
    classes_.clear();
    arrays_.clear();
    texts_.clear();
    libraries_.clear();
    for (auto& level : scratch_) level.clear();
    references_.clear();
    memberBegin_.clear();
    memberPrimitives_.clear();
}

NrbfDocument NrbfReader::read(std::span<const uint8_t> bytes, const NrbfLimits& limits) {
    NrbfDocument doc;
    NrbfParser(bytes, limits, doc).run();
    return doc;
}

void NrbfReader::read(std::span<const uint8_t> bytes, NrbfDocument& into, const NrbfLimits& limits) {
    // Must come first, or ids left from the previous stream would count as duplicates. If the
    // parse throws, into holds whatever was read up to that point.
    into.clear();
    NrbfParser(bytes, limits, into).run();
}

} // namespace tb
