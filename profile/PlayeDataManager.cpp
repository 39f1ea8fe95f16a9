/*
 * Loads the profile in awake, then applies the stored volumes and quality in start. Saving encodes
 * a snapshot on the calling thread and queues it on one writer, which the profile and the
 * preferences share. The results come back later through takeSaveOutcomes, from update or from
 * finishSaves, and end in the failure count and flag. The preference setters store the value
 * first, queue the preferences file, and only then pass the change on to the mixer, the quality
 * settings or the callback.
 */
#include "profile/PlayeDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/storage/AsyncFileWriter.h"
#include "platform/render/QualitySettings.h"
#include "profile/ProfileSaveFile.h"
#include "profile/StoredIndexCheck.h"

namespace tb {

namespace {

// The mixer curve of the game: 40 log10 of the slider level (a level of 0 is negative infinity).
float levelToDb(double level) { return static_cast<float>(40.0 * std::log10(level)); }

} // namespace

PlayeDataManager::PlayeDataManager() {
    // The music and effects keys name both a stored preference and a mixer parameter; the driving
    // key names only a mixer parameter, as its level is derived from the effects level.
    KEY_MUSIC_VOLUME = "MusicVolume";
    KEY_SFX_VOLUME = "SFXVolume";
    KEY_SHOW_BREAK = "AutoAim";
    KEY_QUALITY_LEVEL = "QualityLevel";
    KEY_DRIVING_VOLUME = "DrivingVolume";
}

void PlayeDataManager::describe(FieldVisitor& f) {
    PersistentSingleton<PlayeDataManager>::describe(f);
    f.field("WATCH_VIDEO_REWARD_COIN", WATCH_VIDEO_REWARD_COIN);
    f.field("tankList", tankList);
    f.field("mapList", mapList);
}

void PlayeDataManager::awake() {
    PersistentSingleton<PlayeDataManager>::awake();
    // The video reward is an advertising setting; the authored amount holds when it gives none.
    if (auto coins = AdSettings::project().rewardCoins) WATCH_VIDEO_REWARD_COIN = *coins;
    // The save file logs the folder, creates what is missing, and sets an undecodable file aside
    // for a fresh profile, so a profile always exists after this step, saved or not.
    auto saveFile = std::make_shared<ProfileSaveFile>();
    playerInfo = saveFile->openOrCreate();
    dataPath = saveFile->dataPath().string();
    if (saveFile->lastSaveFailed()) { // openOrCreate has logged why
        ++saveFailures_;
        lastSaveFailed_ = true;
    }
    // Moved into the member only now, because the path and the failure flag above are still read
    // through the local pointer.
    saveFile_.value = std::move(saveFile);
    StoredIndexCheck::apply(*playerInfo, tankList.get(), mapList.get());
}

void PlayeDataManager::start() {
    loadAndSetVolume();
    // A stored quality level holds across restarts.
    const int level = static_cast<int>(getQualityLevel());
    // A stored value outside the range is ignored and leaves the current quality as it is.
    if (level >= QualitySettings::kMinLevel && level <= QualitySettings::kMaxLevel) QualitySettings::set(level);
}

bool PlayeDataManager::SavePlayerInfo() {
    if (!playerInfo) return false;
    try {
        // The save file object makes the snapshot only while dataPath is its own path; otherwise
        // the profile is encoded for dataPath directly. A throw while encoding skips the submit.
        std::vector<uint8_t> snapshot = saveFile_.value && saveFile_.value->dataPath().string() == dataPath
                                            ? saveFile_.value->nextSnapshot(*playerInfo)
                                            : ProfileSaveFile::encodeForFile(dataPath, *playerInfo);
        writer().submit(dataPath, std::move(snapshot));
        return true;
    } catch (const std::exception& e) {
        noteSaveFailure("cannot save the profile: " + std::string(e.what()) +
                        "; the progress stays in memory for the next save");
        return false;
    }
}

AsyncFileWriter& PlayeDataManager::writer() {
    // Created on first use, so a run that has saved nothing has no writer to poll or wait for.
    if (!writer_.value) writer_.value = std::make_shared<AsyncFileWriter>();
    return *writer_.value;
}

void PlayeDataManager::update() { takeSaveOutcomes(); }

bool PlayeDataManager::takeSaveOutcomes() {
    if (!writer_.value) return true;
    bool allWritten = true;
    // Outcomes are applied in the order given, so the last one decides lastSaveFailed_, while the
    // failure count only grows: a failure followed by a success returns false here yet leaves the
    // flag clear.
    for (const AsyncFileWriter::Outcome& outcome : writer_.value->takeOutcomes()) {
        if (outcome.ok()) {
            lastSaveFailed_ = false;
            continue;
        }
        allWritten = false;
        if (outcome.target == prefs().file()) noteSaveFailure("cannot save the preferences: " + outcome.error);
        else
            noteSaveFailure("cannot save the profile: " + outcome.error +
                            "; the progress stays in memory for the next save");
    }
    return allWritten;
}

bool PlayeDataManager::finishSaves() {
    if (!writer_.value) return true;
    writer_.value->waitIdle();
    return takeSaveOutcomes();
}

void PlayeDataManager::onDestroy() {
    // A game that quits leaves its last save on disk, and its failure in the log.
    finishSaves();
    PersistentSingleton<PlayeDataManager>::onDestroy();
}

void PlayeDataManager::noteSaveFailure(const std::string& what) {
    Log::error(what);
    ++saveFailures_;
    lastSaveFailed_ = true;
}

void PlayeDataManager::flushPreferences() {
    try {
        std::string text = prefs().snapshot();
        writer().submit(prefs().file(), std::vector<uint8_t>(text.begin(), text.end()));
    } catch (const std::exception& e) {
        noteSaveFailure("cannot save the preferences: " + std::string(e.what()));
    }
}

PlayerInfo PlayeDataManager::Load(const std::string& path) { return ProfileSaveFile::loadFile(path); }

void PlayeDataManager::Save(const PlayerInfo& data, const std::string& path) { ProfileSaveFile::saveFile(path, data); }

PreferenceStore& PlayeDataManager::prefs() const {
    // Created on first use; the member is mutable so that the const getters can do this.
    if (!store_.value) store_.value = std::make_shared<PreferenceStore>();
    return *store_.value;
}

float PlayeDataManager::getMusicValue() const { return prefs().getFloat(KEY_MUSIC_VOLUME, 1.0f); }

float PlayeDataManager::getEffectValue() const { return prefs().getFloat(KEY_SFX_VOLUME, 1.0f); }

float PlayeDataManager::getQualityLevel() const { return static_cast<float>(prefs().getInt(KEY_QUALITY_LEVEL, 5)); }

bool PlayeDataManager::isAutoAim() const { return prefs().getInt(KEY_SHOW_BREAK, 1) == 1; }

// A level of 1 gives 0 dB and 0.5 about -12 dB.
float PlayeDataManager::getMusicVolume() const { return levelToDb(getMusicValue()); }

float PlayeDataManager::getSFXVolume() const { return levelToDb(getEffectValue()); }

float PlayeDataManager::getDrivingVolume() const {
    // The motor noise sits at a third of the effects level, floored at -80 dB.
    const float third = getEffectValue() / 3.0f;
    // Full effects level gives 1/3, about -19 dB; the 0.01 floor takes over below a level of 0.03
    // and keeps a level of 0 from reaching negative infinity.
    return levelToDb(std::max(static_cast<double>(third), 0.01));
}

void PlayeDataManager::setMusicVolume(float val) {
    prefs().setFloat(KEY_MUSIC_VOLUME, val);
    flushPreferences();
    // getMusicVolume reads the level back from the preferences, so the new value must be stored
    // first.
    AudioMixer::main().setFloat(KEY_MUSIC_VOLUME, getMusicVolume());
}

void PlayeDataManager::setSFXVolume(float val) {
    prefs().setFloat(KEY_SFX_VOLUME, val);
    flushPreferences();
    AudioMixer::main().setFloat(KEY_SFX_VOLUME, getSFXVolume());
    // The motor noise follows the effects level, so both parameters change together.
    AudioMixer::main().setFloat(KEY_DRIVING_VOLUME, getDrivingVolume());
}

void PlayeDataManager::setAutoAim(bool show) {
    prefs().setInt(KEY_SHOW_BREAK, show ? 1 : 0);
    flushPreferences();
    // Runs after the preference is stored, so a callback that reads isAutoAim sees the new value.
    if (breakShowChanedCb) breakShowChanedCb(show);
}

void PlayeDataManager::setQualityLevel(int level) {
    if (level < 1 || level > 5) return;
    prefs().setInt(KEY_QUALITY_LEVEL, level);
    flushPreferences();
    QualitySettings::clearOverride(); // the player's own choice replaces a --quality of this run
    QualitySettings::set(level);
}

void PlayeDataManager::setBreakShowChangedCb(BreakShowChanged cb) { breakShowChanedCb = std::move(cb); }

// Applies the stored levels to the mixer without writing preferences, unlike the setters.
void PlayeDataManager::loadAndSetVolume() {
    AudioMixer::main().setFloat(KEY_MUSIC_VOLUME, getMusicVolume());
    AudioMixer::main().setFloat(KEY_SFX_VOLUME, getSFXVolume());
    AudioMixer::main().setFloat(KEY_DRIVING_VOLUME, getDrivingVolume());
}

} // namespace tb
