/*
 * Reads the library name for fresh save files from an asset. loadAsset() reports failure through
 * `error` and a null pointer; gameLibraryName() turns that into an exception.
 */
#include "profile/SaveFileSettings.h"

#include <stdexcept>

#include "core/CatalogFile.h"
#include "platform/core/Asset.h"

namespace tb {

void SaveFileSettings::describe(FieldVisitor& f) { f.field("libraryName", libraryName); }

std::shared_ptr<SaveFileSettings> SaveFileSettings::loadAsset(const std::string& path, std::string& error) {
    // A settings record, not a list: read whole, with no entries to count.
    auto settings = std::make_shared<SaveFileSettings>();
    if (!CatalogFile::read(
            path, [&](FieldVisitor& f) { settings->describe(f); }, error))
        return nullptr;
    return settings;
}

std::string SaveFileSettings::gameLibraryName() {
    std::string error;
    Asset<SaveFileSettings> settings = Asset<SaveFileSettings>::load(kAssetPath, error);
    if (!settings) throw std::runtime_error("save file settings " + std::string(kAssetPath) + ": " + error);
    // An empty name is refused here because encodeForFile() treats empty as "not set" and relies
    // on this call to fill it.
    if (settings->libraryName.empty())
        throw std::runtime_error("save file settings " + std::string(kAssetPath) + ": libraryName is empty");
    return settings->libraryName;
}

} // namespace tb
