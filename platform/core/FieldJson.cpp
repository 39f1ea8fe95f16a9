/*
 * Moves authored values between JSON and C++ fields. A description calls one visit() per field;
 * the reader fills the field from the key of that name, while the writer builds the JSON for it.
 * Lists and records recurse through a nested reader or writer. The reader notes each key it is
 * asked for, so rejectUnknownKeys() gives a true answer only after the description has run.
 * References given as text are queued in a list shared by the nested readers, for the caller to
 * resolve later. A bad value throws LoadError.
 */
#include "platform/core/FieldJson.h"

#include <cmath>
#include <limits>

#include "platform/core/FileRead.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"

namespace tb {

using nlohmann::json;

JsonFieldReader::JsonFieldReader(const json& node, std::string context, std::vector<PendingRef>& refs)
        : node_(node), context_(std::move(context)), refs_(refs) {}

// Null means the key is absent, and the visits then leave the field with the value it already had.
// A key holding JSON null is found, so each visit decides whether null is allowed. The name counts
// as seen either way.
const json* JsonFieldReader::value(const char* name) {
    if (!*name) return &node_;
    if (!node_.is_object()) return nullptr;
    seen_.insert(name);
    auto it = node_.find(name);
    return it == node_.end() ? nullptr : &*it;
}

// Context "Tank: Mover" and name "m_Speed" give "Tank: Mover.m_Speed: ...". A list element has an
// empty name and its index already in the context, so no dot is added.
void JsonFieldReader::fail(const char* name, const std::string& problem) const {
    std::string where = context_;
    if (*name) where += "." + std::string(name);
    throw LoadError(where + ": " + problem);
}

void JsonFieldReader::rejectUnknownKeys(const std::set<std::string>& allowed) const {
    if (!node_.is_object()) return;
    for (auto& [key, v] : node_.items())
        if (!seen_.count(key) && !allowed.count(key)) fail(key.c_str(), "unknown field");
}

void JsonFieldReader::visit(const char* name, bool& v) {
    if (auto* j = value(name)) {
        if (!j->is_boolean()) fail(name, "expected true or false");
        v = j->get<bool>();
    }
}

void JsonFieldReader::visit(const char* name, int& v) {
    if (auto* j = value(name)) {
        // 3.0 is refused too: the parser keeps it as a floating-point number.
        if (!j->is_number_integer()) fail(name, "expected a whole number");
        auto x = j->get<long long>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            fail(name, "number out of range");
        v = static_cast<int>(x);
    }
}

bool jsonToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // The range is checked on the double because converting one beyond the float range is
    // undefined; 1e39 is refused here.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// JSON has no infinities, so they travel as the texts that floatToJson() writes.
static bool readFloat(const json& j, float& out) {
    if (j.is_number()) return jsonToFloat(j, out);
    if (j.is_string()) {
        auto s = j.get<std::string>();
        if (s == "-inf") out = -std::numeric_limits<float>::infinity();
        else if (s == "inf") out = std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    return false;
}

void JsonFieldReader::visit(const char* name, float& v) {
    if (auto* j = value(name)) {
        if (!readFloat(*j, v)) fail(name, j->is_number() ? "number out of range" : "expected a number");
    }
}

void JsonFieldReader::visit(const char* name, std::string& v) {
    if (auto* j = value(name)) {
        if (!j->is_string()) fail(name, "expected a text");
        v = j->get<std::string>();
    }
}

// Writes N floats in a row from `out`, so callers pass the first member of a vector. A bad element
// throws after the earlier ones have been stored.
template <int N>
void JsonFieldReader::readFloats(const char* name, float* out) {
    if (auto* j = value(name)) {
        if (!j->is_array() || j->size() != N) fail(name, "expected an array of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i)
            if (!readFloat((*j)[static_cast<size_t>(i)], out[i]))
                fail(name, (*j)[static_cast<size_t>(i)].is_number() ? "number out of range" : "expected numbers");
    }
}

void JsonFieldReader::visit(const char* name, glm::vec2& v) { readFloats<2>(name, &v.x); }
void JsonFieldReader::visit(const char* name, glm::vec3& v) { readFloats<3>(name, &v.x); }

void JsonFieldReader::visit(const char* name, glm::vec4& v) {
    auto* j = value(name);
    if (!j) return;
    if (j->is_string()) { // "#RRGGBB" or "#RRGGBBAA"
        auto s = j->get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') fail(name, "expected a colour like #RRGGBB");
        auto hex = [&](size_t at) {
            try {
                // stoi throws when it finds no number; the catch turns that into a LoadError
                // naming the field.
                return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f;
            } catch (...) {
                fail(name, "expected a colour like #RRGGBB");
            }
        };
        // "#FF8000" gives 1.0, 128/255 (about 0.502), 0.0 and alpha 1.0; a fourth pair, starting
        // at character 7, sets the alpha.
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    // Three numbers mean an opaque colour. Any other shape goes to readFloats<4>, which reads four
    // numbers or reports the fault.
    if (j->is_array() && j->size() == 3) {
        float rgb[3];
        readFloats<3>(name, rgb);
        v = {rgb[0], rgb[1], rgb[2], 1.0f};
        return;
    }
    readFloats<4>(name, &v.x);
}

void JsonFieldReader::visit(const char* name, glm::quat& v) {
    // Tested first so that an absent key keeps the current rotation; the zero angles below would
    // otherwise overwrite it.
    if (value(name)) {
        glm::vec3 euler(0.0f);
        readFloats<3>(name, &euler.x);
        v = eulerToQuat(euler);
    }
}

void JsonFieldReader::visit(const char* name, RefField& v) {
    auto* j = value(name);
    if (!j) return;
    if (j->is_null()) {
        v.clear();
        return;
    }
    if (!j->is_string()) fail(name, "expected a reference (an object path) or null");
    std::string where = context_ + (*name ? "." + std::string(name) : "");
    // `v` is an adapter that lives only for this call, so a clone is queued. The clone still
    // points at the same Ref, which must stay at its address until the queue is resolved.
    refs_.push_back({v.clone(), j->get<std::string>(), where});
}

void JsonFieldReader::visit(const char* name, AssetField& v) {
    auto* j = value(name);
    if (!j) return;
    std::string path;
    if (!j->is_null()) {
        if (!j->is_string()) fail(name, "expected an asset path or null");
        path = j->get<std::string>();
    }
    // A JSON null arrives here as the empty path, which clears the asset.
    std::string error;
    if (!v.resolve(path, error)) fail(name, error);
}

void JsonFieldReader::visit(const char* name, ListField& v) {
    auto* j = value(name);
    if (!j) return;
    if (!j->is_array()) fail(name, "expected an array");
    // The list gets its final size before any element is read: queued references hold the
    // addresses of elements, and growing the list later would move them.
    v.resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        JsonFieldReader element((*j)[i], context_ + "." + name + "[" + std::to_string(i) + "]", refs_);
        v.visitElement(i, element);
    }
}

void JsonFieldReader::visit(const char* name, StructField& v) {
    auto* j = value(name);
    if (!j) return;
    if (!j->is_object()) fail(name, "expected an object");
    JsonFieldReader inner(*j, *name ? context_ + "." + name : context_, refs_);
    v.describe(inner);
    // The inner reader has its own set of seen keys, so unknown keys of a record must be caught
    // here; the outer reader checks only its own level.
    inner.rejectUnknownKeys({});
}

// ---------------------------------------------------------------------------------------------

json floatToJson(float v) {
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (std::isnan(v)) return nullptr;
    return v;
}

// An empty name replaces the whole result, including the object it starts as. That is how a list
// of numbers comes out as [1, 2] and not as a list of objects.
void JsonFieldWriter::put(const char* name, json value) {
    if (*name) result[name] = std::move(value);
    else result = std::move(value);
}

void JsonFieldWriter::visit(const char* name, glm::vec2& v) {
    put(name, json::array({floatToJson(v.x), floatToJson(v.y)}));
}
void JsonFieldWriter::visit(const char* name, glm::vec3& v) {
    put(name, json::array({floatToJson(v.x), floatToJson(v.y), floatToJson(v.z)}));
}
void JsonFieldWriter::visit(const char* name, glm::vec4& v) {
    put(name, json::array({floatToJson(v.x), floatToJson(v.y), floatToJson(v.z), floatToJson(v.w)}));
}
void JsonFieldWriter::visit(const char* name, glm::quat& v) {
    // Several sets of Euler angles can describe one rotation, so the angles written may differ
    // from those authored.
    glm::vec3 e = quatToEuler(v);
    put(name, json::array({e.x, e.y, e.z}));
}

json referenceToJson(const RefField& ref) {
    // A component reference also yields its object, so both kinds start from the object's path and
    // only a component adds "#Type".
    GameObject* o = ref.targetObject();
    if (!o) return nullptr;
    std::string path = o->path();
    if (Component* c = ref.targetComponent()) path += "#" + c->typeName();
    return path;
}

void JsonFieldWriter::visit(const char* name, RefField& v) { put(name, referenceToJson(v)); }

void JsonFieldWriter::visit(const char* name, AssetField& v) {
    put(name, v.path().empty() ? json(nullptr) : json(v.path()));
}

void JsonFieldWriter::visit(const char* name, ListField& v) {
    json list = json::array();
    for (size_t i = 0; i < v.size(); ++i) {
        JsonFieldWriter element;
        v.visitElement(i, element);
        list.push_back(std::move(element.result));
    }
    put(name, std::move(list));
}

void JsonFieldWriter::visit(const char* name, StructField& v) {
    JsonFieldWriter inner;
    v.describe(inner);
    put(name, std::move(inner.result));
}

bool readJsonFile(const std::filesystem::path& file, const std::string& label, json& out, std::string& error) {
    std::string text;
    if (!readRegularFile(file, text, error)) {
        error = label + ": " + error;
        return false;
    }
    // With exceptions off, a fault leaves `out` as a discarded value, so callers may use it only
    // when the result is true.
    out = json::parse(text, nullptr, false);
    if (!out.is_discarded()) return true;
    // Parse again with exceptions for the fault, following the keys on the way to name the field.
    std::string lastKey;
    try {
        // The callback keeps every value and only remembers the latest key: for {"a": 1, "b": }
        // the parse stops with lastKey at "b".
        json again = json::parse(text, [&lastKey](int, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::key) lastKey = parsed.get<std::string>();
            return true;
        });
    } catch (const json::exception& e) {
        std::string where = lastKey.empty() ? "" : " after the key \"" + shortened(lastKey) + "\"";
        error = label + ": not valid JSON" + where + " (" + shortened(e.what(), 200) + ")";
        return false;
    }
    // The first parse has already failed, so the answer stays false even if the second one throws
    // nothing.
    error = label + ": not valid JSON";
    return false;
}

} // namespace tb
