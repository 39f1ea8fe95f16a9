/*
 * Loads a JSON catalog by letting the caller's describe callback pull its fields from a reader
 * over the parsed document, and turns a LoadError into a false result with its message in error.
 */
#include "core/CatalogFile.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"
#include "platform/core/FieldJson.h"

namespace tb {

bool CatalogFile::read(const std::string& path, const std::function<void(FieldVisitor&)>& describe,
                       std::string& error) {
    const std::string label = path + ".json";
    nlohmann::json document;
    if (!readJsonFile(assetFile(path, ".json"), label, document, error)) return false;
    if (!document.is_object()) {
        error = label + ": a catalog is a JSON object";
        return false;
    }
    try {
        std::vector<PendingRef> refs;
        JsonFieldReader reader(document, label, refs);
        describe(reader);
        reader.rejectUnknownKeys({});
        // Catalog entries are shared data: they may name assets, never scene objects.
        if (!refs.empty()) throw LoadError(refs.front().context + ": a catalog cannot refer to scene objects");
    } catch (const LoadError& e) {
        // Nothing is rolled back here: whatever describe stored before the failure stays, so a
        // caller should discard its target on false.
        error = e.what();
        return false;
    }
    return true;
}

} // namespace tb
