#pragma once
// The save and preference files as a test reads them back: the profile service's writer thread
// first finishes every save handed over (as a quitting game does), so a test sees what the game
// saved, never an older file.
#include <filesystem>

#include "platform/storage/PreferenceStore.h"
#include "profile/PlayeDataManager.h"
#include "profile/ProfileSaveFile.h"

namespace tb {

inline void finishSaves() {
    if (PlayeDataManager::s_InstanceExists()) PlayeDataManager::s_Instance()->finishSaves();
}

inline PlayerInfo savedProfile(const std::filesystem::path& file) {
    finishSaves();
    return ProfileSaveFile::loadFile(file);
}

inline PreferenceStore storedPreferences(const std::filesystem::path& file = PreferenceStore::defaultFile()) {
    finishSaves();
    return PreferenceStore(file);
}

} // namespace tb
