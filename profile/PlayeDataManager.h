#pragma once
// The persistent profile and preference service: owns the player's profile for the whole run and
// mirrors it to the save file "Data/data.bin" in the data directory; reads and writes the music,
// effects, auto-aim and quality preferences and turns the volume levels into mixer decibels.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/MapList.h"
#include "core/Singleton.h"
#include "core/TankList.h"
#include "platform/core/Asset.h"
#include "platform/storage/PreferenceStore.h"
#include "profile/PlayerInfo.h"

namespace tb {

class AsyncFileWriter;
class ProfileSaveFile;

class PlayeDataManager : public PersistentSingleton<PlayeDataManager> {
public:
    using BreakShowChanged = std::function<void(bool show)>;

    PlayeDataManager();

    // Coins for one completed rewarded video (authored, 500 by default; the advertising settings'
    // "rewardCoins" replaces it on creation).
    int WATCH_VIDEO_REWARD_COIN = 500;
    // The catalogs that the stored tank and mission indices are checked against when the profile is
    // read (StoredIndexCheck); none: not checked.
    Asset<TankList> tankList;
    Asset<MapList> mapList;

    void describe(FieldVisitor& f) override;
    // Takes in the results of the writes the writer thread finished (SavePlayerInfo).
    void update() override;

    // ---- Profile ----
    // The owned profile (the same object every call; callers change it in place and then call
    // SavePlayerInfo). None before the creation step has run.
    PlayerInfo* getPlayerInfo() { return playerInfo ? &*playerInfo : nullptr; }
    // Hands a snapshot of the profile to the save file's writer thread (AsyncFileWriter), which
    // writes it crash-safe while the frame goes on; snapshots still waiting are replaced by newer
    // ones. A save that fails (full disk, read-only folder, an I/O error, a file kept because it
    // could not be read) never throws: on the frame after the writer reports it (or at once, when
    // the snapshot cannot be made) it is logged as an error and counted for the "progress not saved"
    // hint (SaveFailedHint); the profile stays in memory and the next save that succeeds writes it.
    // False when the snapshot could not be made.
    bool SavePlayerInfo();
    // Waits for the writer to finish every snapshot handed over and takes in the results as the
    // frame does (logged, counted). True when none of them failed. The service does this when it
    // is destroyed, so a quitting game leaves the last save on disk.
    bool finishSaves();

    // Saves of the profile or the preferences that failed in this run, start-up included.
    int saveFailureCount() const { return saveFailures_; }
    // The latest save of the profile or the preferences failed.
    bool lastSaveFailed() const { return lastSaveFailed_; }

    // ---- Preferences ----
    float getMusicValue() const;    // stored level, default 1.0
    float getEffectValue() const;   // stored level, default 1.0
    float getQualityLevel() const;  // stored 1..5, default 5
    bool isAutoAim() const;         // stored "AutoAim" == 1 (default 1)
    float getMusicVolume() const;   // dB: 40 log10(music level)
    float getSFXVolume() const;     // dB: 40 log10(effects level)
    float getDrivingVolume() const; // dB: 40 log10(max(effects level / 3, 0.01))

    void setMusicVolume(float val);
    void setSFXVolume(float val);
    void setAutoAim(bool show);
    void setQualityLevel(int level); // ignored outside 1..5
    void setBreakShowChangedCb(BreakShowChanged cb);

    const std::string& saveFilePath() const { return dataPath; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

    std::optional<PlayerInfo> playerInfo;

private:
    static PlayerInfo Load(const std::string& path);
    static void Save(const PlayerInfo& data, const std::string& path);
    void loadAndSetVolume();
    PreferenceStore& prefs() const;
    // Hands the preference store's file to the writer; a failure is logged and counted like a
    // failed profile save.
    void flushPreferences();
    void noteSaveFailure(const std::string& what);
    AsyncFileWriter& writer();
    // Logs and counts the writer's results so far; false when one of them failed.
    bool takeSaveOutcomes();

    const std::string folderName = "Data";
    const std::string fileExtension = "data.bin"; // the file's name
    std::string dataPath;

    std::string KEY_MUSIC_VOLUME;
    std::string KEY_SFX_VOLUME;
    std::string KEY_SHOW_BREAK;
    std::string KEY_QUALITY_LEVEL;
    std::string KEY_DRIVING_VOLUME;

    BreakShowChanged breakShowChanedCb;
    mutable NotCopied<std::shared_ptr<PreferenceStore>> store_;
    NotCopied<std::shared_ptr<ProfileSaveFile>> saveFile_;
    NotCopied<std::shared_ptr<AsyncFileWriter>> writer_;
    int saveFailures_ = 0;
    bool lastSaveFailed_ = false;
};

} // namespace tb
