#pragma once
// Reads a catalog asset ("Data/MapList" is <asset root>/Data/MapList.json) into an object through
// its field description. Unknown keys, wrong types and asset paths that do not load are errors.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Fields.h"

namespace tb {

class CatalogFile {
public:
    // Runs `describe` over the file's top-level object; false with `error` naming the file and
    // the field.
    static bool read(const std::string& path, const std::function<void(FieldVisitor&)>& describe, std::string& error);

    // A catalog of type T (which has `describe` and `Count`) loaded from `path`; none with `error` set.
    template <class T>
    static std::shared_ptr<T> load(const std::string& path, std::string& error) {
        auto catalog = std::make_shared<T>();
        if (!read(
                path, [&](FieldVisitor& f) { catalog->describe(f); }, error))
            return nullptr;
        // Every catalog is read by position from its first entry on: an empty one is broken data.
        if (catalog->Count() == 0) {
            error = path + ".json.m_Details: the catalog holds no entries";
            return nullptr;
        }
        return catalog;
    }
};

} // namespace tb
