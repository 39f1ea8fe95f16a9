#pragma once
// The key-value preference store: integers and floats by string key, with an explicit save(). One
// small JSON file, by default "prefs.json" in the data directory:
//   {"ints": {"AutoAim": 1, "QualityLevel": 5}, "floats": {"MusicVolume": 0.5}}
// written crash-safe with AtomicFile. A key holds one value, an integer or a float; reading it as the
// other type gives the default, and setting it as the other type replaces it.
//
// Loading happens in the constructor. A missing file is an empty store. A file that cannot be parsed
// gives an empty store, one Log::error line naming the file and the reason, and the file is set aside
// as a numbered copy (SetAsideFile) so that the next save() starts clean. A file that cannot be read
// whole (permissions, an I/O error, a FIFO or device, a folder, over kMaxFileBytes) gives an empty
// store and one error line too, but is kept as it is: save() then refuses to replace it.
#include <filesystem>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tb {

class PreferenceStore {
public:
    // A few keys of JSON; anything larger is not ours.
    static constexpr size_t kMaxFileBytes = size_t{1} << 20;

    // The store in the data directory's "prefs.json" (the directory is created on save()).
    PreferenceStore();
    explicit PreferenceStore(std::filesystem::path file);

    static std::filesystem::path defaultFile();
    const std::filesystem::path& file() const { return file_; }

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes every key to the file now (crash-safe). Throws StorageError.
    void save();
    // The file's whole content as save() writes it, for a writer that puts it in place later
    // (AsyncFileWriter); creates the file's folder. Throws StorageError as save() does before it
    // writes (a file kept because it could not be read, a folder that cannot be made).
    std::string snapshot() const;
    // Re-reads the file (as the constructor does).
    void reload();

private:
    std::filesystem::path file_;
    std::map<std::string, std::variant<int, float>> values_;
    std::optional<std::string> keptBecause_; // the file was not read whole and must not be replaced
};

} // namespace tb
