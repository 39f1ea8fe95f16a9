#pragma once
// The device's system language. On a desktop it comes from the locale environment: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and non-empty ("fr_FR.UTF-8", "zh_TW", "sr_RS@latin").
// The language part (before "_", "-", "." or "@") is read as an ISO 639-1 code, case-insensitively.
#include <optional>
#include <string_view>

namespace tb {

// The languages a device can report (one per row of the language table of I18n::codeOf), plus Unknown for
// every other language. "C", "POSIX" and an unset environment count as English.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown
};

// The language of one locale name ("de_AT.UTF-8" → German). Chinese: zh_CN, zh_SG and zh_Hans give
// ChineseSimplified; zh_TW, zh_HK, zh_MO and zh_Hant ChineseTraditional; plain zh gives Chinese.
SystemLanguage systemLanguageFromLocaleName(std::string_view locale);

// The language from the three variables' values (nullopt = not set); the first set, non-empty one
// wins even when its language is unknown. None set → English.
SystemLanguage systemLanguageFromLocale(std::optional<std::string_view> lcAll,
                                        std::optional<std::string_view> lcMessages,
                                        std::optional<std::string_view> lang);

// Reads LC_ALL, LC_MESSAGES and LANG from the process environment.
SystemLanguage systemLanguage();

// The enumerator's name, e.g. "ChineseTraditional"; for logs and test messages.
std::string_view systemLanguageName(SystemLanguage language);

} // namespace tb
