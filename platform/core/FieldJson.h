#pragma once
// Reading authored fields from JSON and writing them back, through the components' descriptions.
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Fields.h"

namespace tb {

// A problem in an authored file; the message names the file, the object path and the field.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reference read from a file, resolved once every object of the file exists.
struct PendingRef {
    std::unique_ptr<RefField> field;
    std::string target;  // "Path/To/Object" or "Path/To/Object#Type"
    std::string context; // for errors
};

class JsonFieldReader final : public FieldVisitor {
public:
    // `context` names where the values come from, e.g. "Scenes/Battle.json: Tank/Turret: TankShooting".
    JsonFieldReader(const nlohmann::json& node, std::string context, std::vector<PendingRef>& refs);

    void visit(const char* name, bool& v) override;
    void visit(const char* name, int& v) override;
    void visit(const char* name, float& v) override;
    void visit(const char* name, std::string& v) override;
    void visit(const char* name, glm::vec2& v) override;
    void visit(const char* name, glm::vec3& v) override;
    void visit(const char* name, glm::vec4& v) override;
    void visit(const char* name, glm::quat& v) override;
    void visit(const char* name, RefField& v) override;
    void visit(const char* name, AssetField& v) override;
    void visit(const char* name, ListField& v) override;
    void visit(const char* name, StructField& v) override;

    // Fails on keys of an object node that no field claimed, except those in `allowed`.
    void rejectUnknownKeys(const std::set<std::string>& allowed) const;

private:
    const nlohmann::json* value(const char* name);
    [[noreturn]] void fail(const char* name, const std::string& problem) const;
    template <int N>
    void readFloats(const char* name, float* out);

    const nlohmann::json& node_;
    std::string context_;
    std::vector<PendingRef>& refs_;
    std::set<std::string> seen_;
};

class JsonFieldWriter final : public FieldVisitor {
public:
    nlohmann::json result = nlohmann::json::object();

    void visit(const char* name, bool& v) override { put(name, v); }
    void visit(const char* name, int& v) override { put(name, v); }
    void visit(const char* name, float& v) override { put(name, v); }
    void visit(const char* name, std::string& v) override { put(name, v); }
    void visit(const char* name, glm::vec2& v) override;
    void visit(const char* name, glm::vec3& v) override;
    void visit(const char* name, glm::vec4& v) override;
    void visit(const char* name, glm::quat& v) override;
    void visit(const char* name, RefField& v) override;
    void visit(const char* name, AssetField& v) override;
    void visit(const char* name, ListField& v) override;
    void visit(const char* name, StructField& v) override;

private:
    void put(const char* name, nlohmann::json value);
};

// "Path" or "Path#Type" for dumps; null when the reference reads as none.
nlohmann::json referenceToJson(const RefField& ref);
nlohmann::json floatToJson(float v);

// A JSON number as a float; false for anything else and for numbers beyond the float range.
bool jsonToFloat(const nlohmann::json& j, float& out);

// Reads and parses an authored JSON file. False with `error` starting with `label` (the file as the
// game names it, "Scenes/Lobby.json"); a syntax fault or a number out of range also names the key
// it came after.
bool readJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out, std::string& error);

} // namespace tb
