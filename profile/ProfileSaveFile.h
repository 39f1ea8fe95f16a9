#pragma once
// The profile's save file without the scene component: "Data/data.bin" under the data
// directory, read once at start, rewritten whole on every save. PlayeDataManager delegates to it.
//
// Recovery (DESIGN.md asks for crash safety):
//  - save() writes through AtomicFile (temporary file, fsync, rename under the folder lock), never
//    in place; a symbolic link named data.bin is written through to its target;
//  - load() opens the file read-only, without blocking, regular files of at most kMaxFileBytes only;
//  - a file that was read whole but does not decode as a profile: one error-log line with the
//    reason, the file moved aside as a numbered copy ("data.bin.bad.<n>", SetAsideFile), and a fresh
//    profile created, kept and saved, as on a first run;
//  - a file that exists but cannot be read (permissions, an I/O error, too large, not a regular
//    file): one error-log line, a fresh profile for this run in memory only, and the file is kept as
//    it is: save() refuses to replace it (keepsUnreadableFile());
//  - openOrCreate() never throws: a folder or first save that fails is logged, and reported by
//    lastSaveFailed().
//
// The exact debug-log lines of the creation step are written by openOrCreate():
//   "folder path:<folder>", then "create playerInfo data file" or "load playerInfo from data file".
//
// The .NET collection state that the file carries besides the profile (PlayerInfoCodec.h) is kept
// from the last load or save and moved on at each save, so the bytes stay what the original game
// would write. A fresh file carries the game's library name (SaveFileSettings); a loaded one keeps
// its own.
#include "profile/PlayerInfo.h"
#include "profile/PlayerInfoCodec.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tb {

class ProfileSaveFile {
public:
    static constexpr const char* kFolderName = "Data";   // PlayeDataManager.folderName
    static constexpr const char* kFileName = "data.bin"; // PlayeDataManager.fileExtension
    // A profile is a few kilobytes; a file above this is refused unread.
    static constexpr size_t kMaxFileBytes = size_t{4} << 20;

    // The save file under that data directory (DataDirectory::path() for the default constructor).
    ProfileSaveFile();
    explicit ProfileSaveFile(std::filesystem::path dataDirectory);

    const std::filesystem::path& folderPath() const { return folder_; }
    const std::filesystem::path& dataPath() const { return dataPath_; }

    // The creation steps with the recovery above: logs the folder, creates it when
    // missing, then loads the profile or creates, saves and returns a fresh one.
    PlayerInfo openOrCreate();

    // Reads the save file (read-only). Throws StorageError (not read whole), NrbfError or
    // ProfileFormatError (read, but no profile), and then leaves this object's state unchanged.
    PlayerInfo load();

    // Writes the profile crash-safe. Throws StorageError; the file then keeps its previous content.
    void save(const PlayerInfo& info);

    // The whole file that save() writes for this profile, for a writer that puts it in place later
    // (AsyncFileWriter). The .NET collection state moves on to it as it does in save(): the game's
    // in-memory collections have changed whether or not the disk takes them. Throws StorageError
    // (a file kept at start, a profile too large) before anything moves on.
    std::vector<uint8_t> nextSnapshot(const PlayerInfo& info);

    // The file could not be read at openOrCreate() for a reason other than its content; it is kept
    // and save() refuses to overwrite it.
    bool keepsUnreadableFile() const { return keptBecause_.has_value(); }
    // The last save (the first one inside openOrCreate() included) failed.
    bool lastSaveFailed() const { return lastSaveFailed_; }

    // The file functions alone, without the state kept between saves. saveFile() with no layout
    // writes the canonical layout under the game's library name.
    static PlayerInfo loadFile(const std::filesystem::path& file, PlayerInfoLayout* layout = nullptr);
    static void saveFile(const std::filesystem::path& file, const PlayerInfo& info,
                         const PlayerInfoLayout* layout = nullptr);
    // The bytes saveFile() writes; throws StorageError for a profile too large to read back.
    static std::vector<uint8_t> encodeForFile(const std::filesystem::path& file, const PlayerInfo& info,
                                              const PlayerInfoLayout* layout = nullptr);
    // Whether loadFile() would accept these bytes: throws what it would throw.
    static void checkLoadable(std::span<const uint8_t> bytes);

private:
    std::filesystem::path folder_;
    std::filesystem::path dataPath_;
    std::optional<PlayerInfo> written_; // the profile as last loaded or saved
    PlayerInfoLayout layout_;           // its .NET collection state
    std::optional<std::string> keptBecause_;
    bool lastSaveFailed_ = false;
};

} // namespace tb
