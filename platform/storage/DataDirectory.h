#pragma once
// The app's persistent data directory (the save file's "Data" folder and the preference file live
// under it). Default: $XDG_DATA_HOME/tankbattle when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/tankbattle (HOME from the password database when unset). --data-dir replaces it
// with set(). Main thread only.
#include <filesystem>

namespace tb {

class DataDirectory {
public:
    // The directory in use (set() or the default). Does not create it.
    static std::filesystem::path path();
    // The same, created (with its parents) when missing. Throws StorageError when that fails.
    static std::filesystem::path ensure();

    static void set(const std::filesystem::path& directory);
    // Back to the default.
    static void reset();

    // The default from the environment, whatever set() holds.
    static std::filesystem::path defaultPath();
};

} // namespace tb
