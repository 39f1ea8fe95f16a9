#include "profile/ProfileSaveFile.h"

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/StorageError.h"

#include <system_error>

namespace tb {

ProfileSaveFile::ProfileSaveFile() : ProfileSaveFile(DataDirectory::path()) {}

ProfileSaveFile::ProfileSaveFile(std::filesystem::path dataDirectory)
    : folder_(std::move(dataDirectory) / kFolderName), dataPath_(folder_ / kFileName) {}

std::filesystem::path ProfileSaveFile::badPath() const {
    std::filesystem::path bad = dataPath_;
    bad += ".bad";
    return bad;
}

PlayerInfo ProfileSaveFile::loadFile(const std::filesystem::path& file, PlayerInfoLayout* layout) {
    std::vector<uint8_t> bytes = AtomicFile::read(file);
    return PlayerInfoCodec::decode(bytes, layout);
}

void ProfileSaveFile::saveFile(const std::filesystem::path& file, const PlayerInfo& info,
                               const PlayerInfoLayout* layout) {
    std::vector<uint8_t> bytes = PlayerInfoCodec::encode(info, layout);
    AtomicFile::write(file, bytes);
}

PlayerInfo ProfileSaveFile::load() {
    PlayerInfoLayout layout;
    PlayerInfo info = loadFile(dataPath_, &layout);
    written_ = info;
    layout_ = std::move(layout);
    return info;
}

void ProfileSaveFile::save(const PlayerInfo& info) {
    PlayerInfoLayout layout =
        written_ ? PlayerInfoCodec::advanceLayout(layout_, *written_, info) : PlayerInfoCodec::canonicalLayout(info);
    saveFile(dataPath_, info, &layout);
    written_ = info;
    layout_ = std::move(layout);
}

PlayerInfo ProfileSaveFile::openOrCreate() {
    Log::info("folder path:" + folder_.string());
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) throw StorageError("cannot create folder " + folder_.string() + ": " + ec.message());
    AtomicFile::removeStaleTemporaries(dataPath_);

    bool exists = std::filesystem::exists(std::filesystem::symlink_status(dataPath_, ec));
    if (exists) {
        Log::info("load playerInfo from data file");
        try {
            return load();
        } catch (const std::exception& e) {
            std::error_code renameError;
            std::filesystem::rename(dataPath_, badPath(), renameError);
            if (renameError) {
                // A folder in the way, say: clear it so the fresh profile can be written.
                std::filesystem::remove_all(badPath(), renameError);
                std::filesystem::rename(dataPath_, badPath(), renameError);
            }
            Log::error("save file " + dataPath_.string() + " is unreadable (" + e.what() + "); " +
                       (renameError ? "could not move it aside: " + renameError.message()
                                    : "moved aside to " + badPath().string()) +
                       "; starting a fresh profile");
        }
    }
    Log::info("create playerInfo data file");
    PlayerInfo info;
    info.init();
    written_.reset();
    save(info);
    return info;
}

} // namespace tb
