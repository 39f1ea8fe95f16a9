/*
 * Moves a profile between memory and its file and remembers what the next save must build on.
 * written_ and layout_ belong together: the last profile loaded or encoded, and the collection
 * state that goes with it; load() and nextSnapshot() replace both. A save runs through
 * nextSnapshot() and encodeForFile() to AtomicFile. openOrCreate() should come first, since it
 * creates the folder and may set keptBecause_, which from then on blocks every save of this
 * object. The static functions use none of this state.
 */
#include "profile/ProfileSaveFile.h"

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/SetAsideFile.h"
#include "platform/storage/StorageError.h"
#include "profile/SaveFileSettings.h"

#include <sys/stat.h>

#include <system_error>

namespace tb {

ProfileSaveFile::ProfileSaveFile() : ProfileSaveFile(DataDirectory::path()) {}

// dataPath_ is built from folder_, so folder_ must stay declared before it in the class.
ProfileSaveFile::ProfileSaveFile(std::filesystem::path dataDirectory)
        : folder_(std::move(dataDirectory) / kFolderName), dataPath_(folder_ / kFileName) {}

PlayerInfo ProfileSaveFile::loadFile(const std::filesystem::path& file, PlayerInfoLayout* layout) {
    std::vector<uint8_t> bytes = AtomicFile::read(file, kMaxFileBytes);
    return PlayerInfoCodec::decode(bytes, layout);
}

void ProfileSaveFile::checkLoadable(std::span<const uint8_t> bytes) {
    // loadFile() gets this limit from AtomicFile::read; bytes already in memory do not go through
    // that, so the size is tested here.
    if (bytes.size() > kMaxFileBytes)
        throw StorageError("the profile is too large for a save file (" + std::to_string(bytes.size()) +
                           " bytes, at most " + std::to_string(kMaxFileBytes) + ")");
    PlayerInfoCodec::decode(bytes);
}

std::vector<uint8_t> ProfileSaveFile::encodeForFile(const std::filesystem::path& file, const PlayerInfo& info,
                                                    const PlayerInfoLayout* layout) {
    PlayerInfoLayout fresh;
    // A layout that lacks only the name is copied and keeps its collection states. `fresh` is
    // declared outside this block because `layout` points to it during the encode below.
    if (!layout || layout->libraryName.empty()) {
        fresh = layout ? *layout : PlayerInfoCodec::canonicalLayout(info);
        fresh.libraryName = SaveFileSettings::gameLibraryName();
        layout = &fresh;
    }
    std::vector<uint8_t> bytes = PlayerInfoCodec::encode(info, layout);
    // Never write what the next start could not read back.
    if (bytes.size() > kMaxFileBytes)
        throw StorageError("cannot save " + file.string() + ": the profile is too large (" +
                           std::to_string(bytes.size()) + " bytes, at most " + std::to_string(kMaxFileBytes) + ")");
    return bytes;
}

void ProfileSaveFile::saveFile(const std::filesystem::path& file, const PlayerInfo& info,
                               const PlayerInfoLayout* layout) {
    AtomicFile::write(file, encodeForFile(file, info, layout));
}

PlayerInfo ProfileSaveFile::load() {
    PlayerInfoLayout layout;
    PlayerInfo info = loadFile(dataPath_, &layout);
    written_ = info;
    layout_ = std::move(layout);
    return info;
}

std::vector<uint8_t> ProfileSaveFile::nextSnapshot(const PlayerInfo& info) {
    if (keptBecause_)
        throw StorageError("not saving over " + dataPath_.string() + ", which could not be read at start (" +
                           *keptBecause_ + ")");
    // Without an earlier profile there is nothing to compare with, so the layout starts out
    // canonical. The new layout stays local until encoding has succeeded; a throw leaves written_
    // and layout_ as a matching pair.
    PlayerInfoLayout layout =
        written_ ? PlayerInfoCodec::advanceLayout(layout_, *written_, info) : PlayerInfoCodec::canonicalLayout(info);
    std::vector<uint8_t> bytes = encodeForFile(dataPath_, info, &layout);
    written_ = info;
    layout_ = std::move(layout);
    return bytes;
}

void ProfileSaveFile::save(const PlayerInfo& info) {
    // Raised before the work so that a throw from either the encoding or the write leaves it set.
    // If only the write fails, written_ and layout_ have already moved on.
    lastSaveFailed_ = true;
    AtomicFile::write(dataPath_, nextSnapshot(info));
    lastSaveFailed_ = false;
}

PlayerInfo ProfileSaveFile::openOrCreate() {
    Log::info("folder path:" + folder_.string());
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) Log::error("cannot create folder " + folder_.string() + ": " + ec.message());
    AtomicFile::removeStaleTemporaries(dataPath_);

    struct stat st {};
    // A link to nothing is no file yet: the first save creates its target.
    const bool exists =
        ::lstat(dataPath_.c_str(), &st) == 0 && !(S_ISLNK(st.st_mode) && ::stat(dataPath_.c_str(), &st) != 0);
    if (exists) {
        Log::info("load playerInfo from data file");
        std::string undecodable;
        // The two specific handlers must stay ahead of the general one: ProfileFormatError is also
        // a std::exception, and would otherwise be treated as a read failure and the file never
        // moved aside.
        try {
            return load();
        } catch (const NrbfError& e) {
            undecodable = e.what();
        } catch (const ProfileFormatError& e) {
            undecodable = e.what();
        } catch (const std::exception& e) {
            // Not read whole: the progress in it may be fine. Keep it untouched for a later run.
            keptBecause_ = e.what();
            Log::error("save file " + dataPath_.string() + " cannot be read (" + e.what() +
                       "); it is kept as it is, and this run plays a fresh profile that is not saved");
            PlayerInfo info;
            info.init();
            // No save was tried, but this run's progress will not reach the disk, and callers
            // learn that from this flag.
            lastSaveFailed_ = true;
            return info;
        }
        // Read whole and not a profile: set it aside for a fresh one.
        std::string aside;
        try {
            aside = "moved aside to " + SetAsideFile::move(dataPath_).string();
        } catch (const StorageError& moveError) {
            // The file is still in place, so this makes the save() below throw before it writes;
            // that error is logged and the fresh profile is returned all the same.
            keptBecause_ = moveError.what();
            aside =
                std::string("could not move it aside (") + moveError.what() + "), so it is kept and not overwritten";
        }
        Log::error("save file " + dataPath_.string() + " is unreadable (" + undecodable + "); " + aside +
                   "; starting a fresh profile");
    }
    Log::info("create playerInfo data file");
    PlayerInfo info;
    info.init();
    // Forgets any earlier profile, so that the first save takes the canonical layout instead of
    // comparing the fresh profile with an unrelated one.
    written_.reset();
    try {
        save(info);
    } catch (const std::exception& e) {
        Log::error("cannot save the fresh profile: " + std::string(e.what()));
    }
    return info;
}

} // namespace tb
