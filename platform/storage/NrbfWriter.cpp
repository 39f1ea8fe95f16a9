/*
 * Collects an object graph in flat tables and serializes it as one MS-NRBF stream. The members or
 * elements of a node take a contiguous run in one shared value table, and slots are set by node
 * and index after creation, so nodes can refer to each other in cycles. Writing starts a queue
 * with the root: a new object or array met on the way leaves a reference and joins the queue,
 * while strings and value types are written in place. Nodes the root does not reach are not
 * written. Repeated libraries and matching class layouts are named by the id of their first
 * record.
 */
#include "platform/storage/NrbfWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace tb {

NrbfGraph::ClassRef NrbfGraph::defineClass(std::shared_ptr<const NrbfClassDef> def) {
    if (!def) throw std::invalid_argument("NrbfGraph: null class definition");
    classes_.push_back(std::move(def));
    return static_cast<ClassRef>(classes_.size() - 1);
}

NrbfGraph::Node NrbfGraph::add(NodeData data) {
    nodes_.push_back(data);
    return static_cast<Node>(nodes_.size() - 1);
}

// The slots follow the order of def.members, so a member's index is its slot number for set.
// Primitive members start as a zero of their declared type, because the stream stores them raw and
// has no null for them. An unknown class throws std::out_of_range.
NrbfGraph::Node NrbfGraph::addObject(ClassRef cls) {
    const NrbfClassDef& def = *classes_.at(cls);
    auto first = static_cast<uint32_t>(values_.size());
    for (const auto& m : def.members) {
        Value v;
        if (m.type.binaryType == NrbfBinaryType::Primitive) v = Value::primitive(m.type.primitive, 0);
        values_.push_back(v);
    }
    return add({Kind::Object, cls, first, static_cast<uint32_t>(def.members.size()), NrbfPrimitiveType::None});
}

NrbfGraph::Node NrbfGraph::addString(std::string text) {
    texts_.push_back(std::move(text));
    return add({Kind::String, static_cast<uint32_t>(texts_.size() - 1), 0, 0, NrbfPrimitiveType::None});
}

// Types without a fixed size are refused here, before any slot is added, since primitive() could
// not write their elements.
NrbfGraph::Node NrbfGraph::addPrimitiveArray(NrbfPrimitiveType type, size_t length) {
    if (nrbfPrimitiveSize(type) == 0) throw std::invalid_argument("NrbfGraph: unsupported primitive array type");
    auto first = static_cast<uint32_t>(values_.size());
    values_.resize(values_.size() + length, Value::primitive(type, 0));
    return add({Kind::PrimitiveArray, 0, first, static_cast<uint32_t>(length), type});
}

// The length is raised to hold all the given values and any rest is filled with zeros: 3 values
// with length 5 give two trailing zeros, and with length 2 give an array of 3.
NrbfGraph::Node NrbfGraph::addInt32Array(std::span<const int32_t> values, size_t length) {
    if (length < values.size()) length = values.size();
    auto first = static_cast<uint32_t>(values_.size());
    values_.reserve(values_.size() + length);
    for (int32_t v : values) values_.push_back(Value::int32(v));
    values_.resize(first + length, Value::int32(0));
    return add({Kind::PrimitiveArray, 0, first, static_cast<uint32_t>(length), NrbfPrimitiveType::Int32});
}

// Each call makes its own shared type and so a new elementTypes_ entry. For many arrays of one
// type, pass the same shared pointer to the other overload.
NrbfGraph::Node NrbfGraph::addArray(NrbfTypeRef element, size_t length) {
    return addArray(std::make_shared<const NrbfTypeRef>(std::move(element)), length);
}

void NrbfGraph::reserve(size_t nodes, size_t values) {
    nodes_.reserve(nodes);
    values_.reserve(values);
}

NrbfGraph::Node NrbfGraph::addArray(std::shared_ptr<const NrbfTypeRef> element, size_t length) {
    if (!element) throw std::invalid_argument("NrbfGraph: null element type");
    if (element->binaryType == NrbfBinaryType::Primitive)
        throw std::invalid_argument("NrbfGraph: use addPrimitiveArray for arrays of a primitive type");
    // Compares pointers, not contents, and looks only at the last entry. Equal types held by
    // different pointers just take another entry.
    if (!elementTypes_.empty() && elementTypes_.back() == element) {
        // The same shared type as the previous array: keep one entry.
    } else {
        elementTypes_.push_back(std::move(element));
    }
    auto first = static_cast<uint32_t>(values_.size());
    values_.resize(values_.size() + length);
    return add({Kind::Array, static_cast<uint32_t>(elementTypes_.size() - 1), first, static_cast<uint32_t>(length),
                NrbfPrimitiveType::None});
}

// The slot counts from the node's own first value; the check keeps a write from reaching the next
// node's run. Whether the value suits the slot, or names an existing node, is checked only during
// writing.
void NrbfGraph::set(Node node, size_t slot, Value value) {
    const NodeData& n = nodes_.at(node);
    if (slot >= n.count) throw std::out_of_range("NrbfGraph::set: slot out of range");
    values_[n.first + slot] = value;
}

// Node and ClassRef numbers are positions in these tables, so those handed out earlier become
// invalid and numbering starts at 0 again.
void NrbfGraph::clear() {
    classes_.clear();
    nodes_.clear();
    values_.clear();
    texts_.clear();
    elementTypes_.clear();
}

// The writer's state for one stream.
class NrbfWriterState {
public:
    using Node = NrbfGraph::Node;
    using Value = NrbfGraph::Value;
    using Kind = NrbfGraph::Kind;

    // Raw class pointers are kept, and later views of their names, so the graph must stay alive
    // and unchanged until run returns.
    NrbfWriterState(const NrbfGraph& graph, std::vector<uint8_t>& out)
            : g_(graph), buffer_(out), ids_(graph.nodes_.size(), 0), classMeta_(graph.classes_.size(), -1) {
        classes_.reserve(graph.classes_.size());
        for (const auto& c : graph.classes_) classes_.push_back(c.get());
    }

    void run(Node root) {
        if (root >= g_.nodes_.size()) throw std::invalid_argument("NrbfWriter: root is not a node of the graph");
        // An estimate of the size: a few bytes per value slot and node, plus the class names.
        size_t estimate = 64 + 6 * g_.values_.size() + 10 * g_.nodes_.size();
        for (const NrbfClassDef* c : classes_) estimate += c->name.size() + c->library.size() + 16 * c->members.size();
        // The vector's size is the room put() may fill, so a reused vector offers its whole
        // capacity at once. The last step of run cuts it back to the bytes written; after an
        // exception it holds no complete stream.
        buffer_.resize(std::max(estimate, buffer_.capacity()));
        // The root takes id 1 before anything is written. A reference back to it is therefore not
        // new and does not queue it a second time.
        int32_t rootId = idOf(root).first;
        u8(NrbfRecordType::SerializedStreamHeader);
        // Header fields in order: root id, header id, major version, minor version.
        i32(rootId);
        i32(-1);
        i32(1);
        i32(0);
        queue_.push_back(root);
        // Goes by index because writeNode can append to queue_ and move its storage. The id is
        // read from ids_ rather than asked of idOf, which could use up another number.
        for (size_t head = 0; head < queue_.size(); ++head) {
            Node node = queue_[head];
            writeNode(node, ids_[node]);
        }
        u8(NrbfRecordType::MessageEnd);
        buffer_.resize(size_);
    }

private:
    // The first class written under a name; later objects of a matching class refer to objectId
    // instead of repeating the layout.
    struct Meta {
        int32_t objectId = 0; // 0 until the full record has been written
        NrbfGraph::ClassRef cls = 0;
    };

    // ---- bytes ----
    // Room for n more bytes; returns where they go.
    uint8_t* put(size_t n) {
        if (buffer_.size() - size_ < n) buffer_.resize(std::max(buffer_.size() * 2, size_ + n));
        uint8_t* p = buffer_.data() + size_;
        size_ += n;
        return p;
    }
    void u8(uint8_t v) { *put(1) = v; }
    void u8(NrbfRecordType t) { *put(1) = static_cast<uint8_t>(t); }
    void i32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        uint8_t* p = put(4);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }
    // The length goes first in groups of 7 bits, lowest first, with the high bit set while more
    // follow: 300 becomes AC 02. Five bytes suffice for the 31-bit limit, and an empty string
    // still writes one zero byte.
    void string(std::string_view s) {
        if (s.size() > 0x7fffffff) throw std::invalid_argument("NrbfWriter: string too long");
        uint8_t prefix[5];
        size_t length = 0;
        size_t n = s.size();
        do {
            auto b = static_cast<uint8_t>(n & 0x7f);
            n >>= 7;
            if (n) b |= 0x80;
            prefix[length++] = b;
        } while (n);
        uint8_t* p = put(length + s.size());
        std::memcpy(p, prefix, length);
        if (!s.empty()) std::memcpy(p + length, s.data(), s.size());
    }
    // Writes the low bytes of bits in little-endian order, as many as the type takes: 0x1234 in a
    // two-byte type gives 34 12. A Boolean is first reduced to 0 or 1.
    void primitive(NrbfPrimitiveType type, uint64_t bits) {
        if (type == NrbfPrimitiveType::Int32) { // the common case
            i32(static_cast<int32_t>(bits));
            return;
        }
        size_t size = nrbfPrimitiveSize(type);
        if (size == 0)
            throw std::invalid_argument(std::string("NrbfWriter: cannot write a ") + nrbfPrimitiveTypeName(type) +
                                        " value");
        if (type == NrbfPrimitiveType::Boolean) bits = bits != 0;
        uint8_t* p = put(size);
        for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
    }

    // ---- ids ----
    // .NET's InternalGetId: every request uses an id number, unless it is for the previous object.
    std::pair<int32_t, bool> idOf(Node node) {
        if (previous_ == static_cast<int64_t>(node)) return {previousId_, false};
        int32_t candidate = nextId_++;
        bool isNew = ids_[node] == 0;
        if (isNew) ids_[node] = candidate;
        previous_ = node;
        previousId_ = ids_[node];
        return {previousId_, isNew};
    }

    // The id of a library, writing its BinaryLibrary record the first time.
    int32_t libraryId(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        int32_t id = nextId_++;
        // Libraries count as the previous request under -1, -2 and so on, which no node number can
        // equal. The next request for a node then takes a number even if that node came just
        // before the library.
        previous_ = -1 - static_cast<int64_t>(libraries_.size());
        previousId_ = id;
        libraries_.emplace(name, id);
        u8(NrbfRecordType::BinaryLibrary);
        i32(id);
        string(name);
        return id;
    }

    // ---- records ----
    void typeInfo(const NrbfTypeRef& t) {
        switch (t.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: u8(static_cast<uint8_t>(t.primitive)); break;
        case NrbfBinaryType::SystemClass: string(t.className); break;
        case NrbfBinaryType::Class:
            string(t.className);
            i32(libraries_.at(t.library));
            break;
        default: break;
        }
    }

    static bool sameMembers(const NrbfClassDef& a, const NrbfClassDef& b) {
        return a.name == b.name && a.library == b.library && a.members == b.members;
    }

    // Finds the entry by class name once per ClassRef, then through classMeta_. Different
    // definitions with one name share an entry, so the caller must compare them. The reference is
    // valid only until metas_ grows.
    Meta& metaOf(NrbfGraph::ClassRef cls) {
        int32_t& index = classMeta_[cls];
        if (index < 0) {
            const std::string& name = classes_[cls]->name;
            auto it = metaByName_.find(name);
            if (it == metaByName_.end()) {
                metas_.push_back({0, cls});
                it = metaByName_.emplace(std::string_view(name), static_cast<int32_t>(metas_.size() - 1)).first;
            }
            index = it->second;
        }
        return metas_[static_cast<size_t>(index)];
    }

    // A class object with that id (negative for a value type written inline).
    void classObject(Node node, int32_t id) {
        const NrbfGraph::NodeData& n = g_.nodes_[node];
        const NrbfClassDef& def = *classes_[n.info];
        Meta& meta = metaOf(n.info);
        // A reference to the earlier layout is allowed only if name, library and members agree.
        // Otherwise the full record is written, and the entry keeps the first class: if P(x) came
        // first, each object of P(x, y) carries its own layout.
        if (meta.objectId != 0 && (meta.cls == n.info || sameMembers(*classes_[meta.cls], def))) {
            u8(NrbfRecordType::ClassWithId);
            i32(id);
            i32(meta.objectId);
        } else {
            if (meta.objectId == 0) meta = {id, n.info};
            // Libraries go out before the record's first byte, because libraryId may emit a whole
            // BinaryLibrary record that would otherwise land inside this one. It also registers
            // the ids that typeInfo looks up.
            int32_t library = def.library.empty() ? 0 : libraryId(def.library);
            for (const auto& m : def.members)
                if (m.type.binaryType == NrbfBinaryType::Class) libraryId(m.type.library);
            u8(def.library.empty() ? NrbfRecordType::SystemClassWithMembersAndTypes
                                   : NrbfRecordType::ClassWithMembersAndTypes);
            i32(id);
            string(def.name);
            i32(static_cast<int32_t>(def.members.size()));
            for (const auto& m : def.members) string(m.name);
            for (const auto& m : def.members) u8(static_cast<uint8_t>(m.type.binaryType));
            for (const auto& m : def.members) typeInfo(m.type);
            if (!def.library.empty()) i32(library);
        }
        // Writing a member can recurse into another inline class object and grow metas_, so meta
        // must not be used from here on.
        for (size_t i = 0; i < def.members.size(); ++i) {
            const NrbfTypeRef& t = def.members[i].type;
            const Value& v = g_.values_[n.first + i];
            if (t.binaryType == NrbfBinaryType::Primitive) {
                if (v.kind == Value::Kind::Node)
                    throw std::invalid_argument("NrbfWriter: object in primitive member " + def.members[i].name);
                // The member's declared type decides the bytes written, and no record type
                // precedes them. A null is written as zero.
                primitive(t.primitive, v.kind == Value::Kind::Primitive ? v.bits : 0);
            } else {
                valueRecord(v);
            }
        }
    }

    void valueRecord(const Value& v) {
        if (v.kind == Value::Kind::Null) {
            u8(NrbfRecordType::ObjectNull);
            return;
        }
        // A primitive in a slot not declared primitive carries its type along, since the layout
        // does not tell it.
        if (v.kind == Value::Kind::Primitive) {
            u8(NrbfRecordType::MemberPrimitiveTyped);
            u8(static_cast<uint8_t>(v.type));
            primitive(v.type, v.bits);
            return;
        }
        if (v.node >= g_.nodes_.size()) throw std::invalid_argument("NrbfWriter: a value refers to no node");
        const NrbfGraph::NodeData& target = g_.nodes_[v.node];
        if (target.kind == Kind::Object && classes_[target.info]->valueType) {
            // A value type is written anew at each place that refers to it. Its id is a fresh
            // number negated, 7 giving -7, and is not stored in ids_, so nothing refers to it as a
            // shared object.
            classObject(v.node, -(nextId_++));
            return;
        }
        auto [id, isNew] = idOf(v.node);
        // The first mention of a string writes it in place, and later ones become references.
        // Strings are therefore never queued here.
        if (target.kind == Kind::String && isNew) {
            u8(NrbfRecordType::BinaryObjectString);
            i32(id);
            string(g_.texts_[target.info]);
            return;
        }
        if (isNew) queue_.push_back(v.node);
        u8(NrbfRecordType::MemberReference);
        i32(id);
    }

    // Runs of nulls are merged into one record, which class members do not do. Three nulls give
    // ObjectNullMultiple256 with count 3; 255 is the most its byte can hold, so 256 switches to
    // the record with a 32-bit count.
    void elements(const NrbfGraph::NodeData& n) {
        uint32_t nulls = 0;
        auto flush = [&] {
            if (nulls == 1) {
                u8(NrbfRecordType::ObjectNull);
            } else if (nulls > 1 && nulls < 256) {
                u8(NrbfRecordType::ObjectNullMultiple256);
                u8(static_cast<uint8_t>(nulls));
            } else if (nulls >= 256) {
                u8(NrbfRecordType::ObjectNullMultiple);
                i32(static_cast<int32_t>(nulls));
            }
            nulls = 0;
        };
        for (uint32_t i = 0; i < n.count; ++i) {
            const Value& v = g_.values_[n.first + i];
            if (v.kind == Value::Kind::Null) {
                ++nulls;
                continue;
            }
            flush();
            valueRecord(v);
        }
        // Nulls at the end of the array have no later value to flush them.
        flush();
    }

    void writeNode(Node node, int32_t id) {
        const NrbfGraph::NodeData& n = g_.nodes_[node];
        switch (n.kind) {
        case Kind::Object: classObject(node, id); break;
        // Reached only when the root itself is a string, as valueRecord writes the others in
        // place.
        case Kind::String:
            u8(NrbfRecordType::BinaryObjectString);
            i32(id);
            string(g_.texts_[n.info]);
            break;
        case Kind::PrimitiveArray:
            u8(NrbfRecordType::ArraySinglePrimitive);
            i32(id);
            i32(static_cast<int32_t>(n.count));
            u8(static_cast<uint8_t>(n.elementType));
            for (uint32_t i = 0; i < n.count; ++i) {
                const Value& v = g_.values_[n.first + i];
                if (v.kind == Value::Kind::Node) throw std::invalid_argument("NrbfWriter: object in a primitive array");
                primitive(n.elementType, v.bits);
            }
            break;
        case Kind::Array: {
            const NrbfTypeRef& t = *g_.elementTypes_[n.info];
            if (t.binaryType == NrbfBinaryType::Object || t.binaryType == NrbfBinaryType::String) {
                u8(t.binaryType == NrbfBinaryType::Object ? NrbfRecordType::ArraySingleObject
                                                          : NrbfRecordType::ArraySingleString);
                i32(id);
                i32(static_cast<int32_t>(n.count));
            } else {
                // As with classes, the library record must come before the array record begins.
                if (t.binaryType == NrbfBinaryType::Class) libraryId(t.library);
                u8(NrbfRecordType::BinaryArray);
                i32(id);
                u8(static_cast<uint8_t>(NrbfBinaryArrayType::Single));
                // The rank: one dimension, so exactly one length follows.
                i32(1);
                i32(static_cast<int32_t>(n.count));
                u8(static_cast<uint8_t>(t.binaryType));
                typeInfo(t);
            }
            elements(n);
            break;
        }
        }
    }

    const NrbfGraph& g_;
    std::vector<uint8_t>& buffer_; // the caller's vector; the stream is its first size_ bytes
    size_t size_ = 0;
    std::vector<const NrbfClassDef*> classes_;
    std::vector<int32_t> ids_;       // per node, 0 until assigned
    std::vector<int32_t> classMeta_; // per class: index into metas_, -1 before the first use
    std::vector<Meta> metas_;
    std::unordered_map<std::string_view, int32_t> metaByName_;
    std::unordered_map<std::string, int32_t> libraries_;
    std::vector<Node> queue_;
    // Shared by nodes, libraries and inline value types. It starts at 1 because 0 marks a node
    // without an id.
    int32_t nextId_ = 1;
    int64_t previous_ = INT64_MIN; // node of the previous id request (negative: a library)
    int32_t previousId_ = 0;
};

std::vector<uint8_t> NrbfWriter::write(const NrbfGraph& graph, NrbfGraph::Node root) {
    std::vector<uint8_t> out;
    write(graph, root, out);
    return out;
}

// Each call uses a fresh state, so ids, libraries and layouts never carry over between streams.
// Earlier contents of out are overwritten, and the graph is unchanged and can be written again.
void NrbfWriter::write(const NrbfGraph& graph, NrbfGraph::Node root, std::vector<uint8_t>& out) {
    NrbfWriterState(graph, out).run(root);
}

} // namespace tb
