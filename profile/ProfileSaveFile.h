#pragma once
// The profile's save file (Part 2.1) without the scene component: "Data/data.bin" under the data
// directory, read once at start, rewritten whole on every save. PlayeDataManager delegates to it.
//
// Mended behaviours (Part 2.1 leaves recovery to the implementer; DESIGN.md asks for crash safety):
//  - save() writes through AtomicFile (temporary file, fsync, rename), never in place;
//  - load() opens the file read-only;
//  - a save file that exists but cannot be read or is not a profile: one error-log line with the
//    reason, the file moved aside as "data.bin.bad" (replacing an older one), and a fresh profile
//    created, kept and saved, as on a first run.
//
// The exact debug-log lines of Part 2.1's creation step are written by openOrCreate():
//   "folder path:<folder>", then "create playerInfo data file" or "load playerInfo from data file".
//
// The .NET collection state that the file carries besides the profile (PlayerInfoCodec.h) is kept
// from the last load or save and moved on at each save, so the bytes stay what the original game
// would write.
#include "profile/PlayerInfo.h"
#include "profile/PlayerInfoCodec.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tb {

class ProfileSaveFile {
public:
    static constexpr const char* kFolderName = "Data";      // PlayeDataManager.folderName
    static constexpr const char* kFileName = "data.bin";    // PlayeDataManager.fileExtension

    // The save file under that data directory (DataDirectory::path() for the default constructor).
    ProfileSaveFile();
    explicit ProfileSaveFile(std::filesystem::path dataDirectory);

    const std::filesystem::path& folderPath() const { return folder_; }
    const std::filesystem::path& dataPath() const { return dataPath_; }
    std::filesystem::path badPath() const; // "data.bin.bad" beside the save file

    // Part 2.1's creation steps 2 to 6 with the recovery above: logs the folder, creates it when
    // missing, then loads the profile or creates, saves and returns a fresh one. Throws
    // StorageError when the folder cannot be created or a fresh profile cannot be saved.
    PlayerInfo openOrCreate();

    // Reads the save file (read-only). Throws StorageError, NrbfError or ProfileFormatError, and
    // then leaves this object's state unchanged.
    PlayerInfo load();

    // Writes the profile crash-safe. Throws StorageError; the file then keeps its previous content.
    void save(const PlayerInfo& info);

    // The file functions alone, without the state kept between saves.
    static PlayerInfo loadFile(const std::filesystem::path& file, PlayerInfoLayout* layout = nullptr);
    static void saveFile(const std::filesystem::path& file, const PlayerInfo& info,
                         const PlayerInfoLayout* layout = nullptr);

private:
    std::filesystem::path folder_;
    std::filesystem::path dataPath_;
    std::optional<PlayerInfo> written_; // the profile as last loaded or saved
    PlayerInfoLayout layout_;           // its .NET collection state
};

} // namespace tb
