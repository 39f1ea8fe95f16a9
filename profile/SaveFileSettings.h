#pragma once
// The authored settings of the save file, asset "Data/SaveFile": the library name that a fresh save
// file writes with its PlayerInfo class record. A .NET reader resolves the class through that name,
// so it is the game's own and lives in this one place; a file read from disk keeps the name it has.
#include <memory>
#include <string>

#include "platform/core/Fields.h"

namespace tb {

class SaveFileSettings {
public:
    static constexpr const char* kAssetPath = "Data/SaveFile";

    std::string libraryName;

    void describe(FieldVisitor& f);
    static std::shared_ptr<SaveFileSettings> loadAsset(const std::string& path, std::string& error);

    // libraryName of the game's asset. Throws std::runtime_error naming the asset when it cannot be
    // read or gives no name.
    static std::string gameLibraryName();
};

} // namespace tb
