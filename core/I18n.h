#pragma once
// The localisation table: one process-wide map from text key to the text in the device's
// system language, loaded once from the resource "I18n/<code>" at the first access of Fields().
//
// How the edge cases go:
// - Neither the language file nor "I18n/en" exists: the load's error line is logged and the table
//   stays empty; every later lookup fails.
// - A file defines a key twice: the first definition stays, one error line names the file, the
//   1-based line number and the key, and the rest of the file is loaded.
// - Lookups: text() throws std::out_of_range (the key-not-found error); textOrKey() and format()
//   log an error naming the key and fall back to the key itself, so a label never crashes the game.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/SystemLanguage.h"

namespace tb {

// The interface keys that a language file must define: the keys the code looks up and the fixed
// captions and strike settings of scenes and templates name. The catalogs' texts (a mission's
// description and objective, a tank's description) are keys named by the catalog entries themselves;
// the content test reads them from the catalogs, so a new mission or tank adds no key here.
struct I18nKey {
    std::string_view key;
    bool format; // true: the text holds the placeholder {0}; false: it must not
};

inline constexpr I18nKey kI18nKeys[] = {
    // The mission dialog's objective lines.
    {"primary", false},
    {"secondary", false},
    {"secondary_obj", true}, // {0}: the mission's time limit in seconds
    {"third_obj", false},
    {"mission", true}, // {0}: the mission's missionId
    {"start", false},
    {"retry", false},
    {"continue", false},
    {"quit", false},
    {"back", false},
    {"watch_video", false},
    {"get", true}, // {0}: WATCH_VIDEO_REWARD_COIN
    {"settings", false},
    {"hint", false},
    {"not_enough_coin", false},
    {"unlock_tank_success", false},
    {"map_unlocked", false},
    {"music_volume", false},
    {"effect_volume", false},
    {"show_break", false},
    {"graphic_quality", false},
    {"close", false},
    {"buy_gold_coin", false},
    {"video_not_ready", false},
    {"missile_count_down", false},
    // The helicopter strike controller's textField.
    {"helicopter_count_down", false},
    // The notice that progress could not be saved (SaveFailedHint).
    {"save_failed", false},
    // The battle's result moment and status line: the banner, the reason of a loss, enemies left.
    {"result_victory", false},
    {"result_defeat", false},
    {"loss_tank_destroyed", false},
    {"loss_base_reached", false},
    {"loss_flyer_escaped", false},
    {"enemies_left", true}, // {0}: enemies still in the fight
    // Settings values and the house advert.
    {"volume_percent", true}, // {0}: the volume in percent
    {"quality_level_1", false},
    {"quality_level_2", false},
    {"quality_level_3", false},
    {"quality_level_4", false},
    {"quality_level_5", false},
    {"ad_new_tank", false},
    {"ad_new_mission", false},
    {"ad_countdown", true}, // {0}: whole seconds left of the advert
    {"ad_reward", true},    // {0}: the coins a watched advert pays
    {"stat_speed", false},
    {"stat_firepower", false},
    {"stat_armour", false},
};

class I18n {
public:
    using Table = std::unordered_map<std::string, std::string>;

    // The table (key → text, exact ordinal keys). The first call of the run loads it (LoadLanguage).
    static const Table& Fields();

    // The upper-case code of the device's system language by the table of codeOf() ("FR", "IW", "ZH");
    // "EN" for a language outside the table.
    static std::string Get2LetterISOCodeFromSystemLanguage();
    // The same code in lower case ("fr").
    static std::string GetLanguage();

    // The table from a language to its code (Unknown → "EN").
    static std::string_view codeOf(SystemLanguage language);

    // Fields().at(key): throws std::out_of_range when the table lacks the key.
    static const std::string& text(const std::string& key);
    // The text, or (after one error line naming the key) the key itself.
    static std::string textOrKey(const std::string& key);
    // textOrKey(key) with every "{0}" replaced by value in decimal digits.
    static std::string format(const std::string& key, int value);

    // One language file read by the rules of LoadLanguage's steps 6 and 7 (used by LoadLanguage and
    // by the content test). Entries keep file order; a repeated key is left out of `entries` and
    // listed in `duplicates` with its 1-based line number.
    struct ParsedFile {
        struct Duplicate {
            int line;
            std::string key;
        };
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<Duplicate> duplicates;
    };
    static ParsedFile parseLanguageFile(std::string_view text);

    // ---- Test-only hooks: the game never calls these. ----
    // Forgets the table (the next Fields() loads again) and drops both overrides below.
    static void resetForTests();
    // Replaces the device's system language; nullopt reads the environment again.
    static void setSystemLanguageForTests(std::optional<SystemLanguage> language);
    // Replaces the text resource loader (path such as "I18n/fr" → content); empty = the real files.
    using ResourceLoader = std::function<std::optional<std::string>(const std::string& path)>;
    static void setResourceLoaderForTests(ResourceLoader loader);

private:
    static void LoadLanguage();
};

} // namespace tb
