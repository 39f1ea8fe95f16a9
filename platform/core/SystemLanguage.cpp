/*
 * Maps the process's locale settings to a SystemLanguage. systemLanguage() reads the environment
 * afresh on each call and hands the values to systemLanguageFromLocale(), which picks one of them;
 * systemLanguageFromLocaleName() then cuts that name down to its language code and looks it up in
 * kCodes. Chinese leaves this path for chineseVariant(), because its result also depends on the
 * script or territory after the code. systemLanguageName() goes from an enumerator back to text
 * through kNames.
 */
#include "platform/core/SystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace tb {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char holding a non-ASCII byte can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Codes are stored in lower case, since the lookup lowers its input and compares exactly. Several
// codes may share one language, so a language does not lead back to a single code.
struct CodeLanguage {
    std::string_view code;
    SystemLanguage language;
};

// ISO 639-1 codes (and the older codes iw, in, sh) of the languages a device can report.
constexpr CodeLanguage kCodes[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},       {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},       {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},      {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"no", SystemLanguage::Norwegian},     {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},       {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},     {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
};

// Indexed by enumerator value, so the names must stand in the order of SystemLanguage; a new
// enumerator needs its name at the same position.
constexpr std::string_view kNames[] = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "Unknown",
};
// Catches a missing or surplus name, but not two in the wrong order. It relies on Unknown staying
// the last enumerator.
static_assert(std::size(kNames) == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

SystemLanguage chineseVariant(std::string_view rest) {
    // rest: what follows "zh" up to the codeset or modifier, e.g. "_tw", "-hant-tw", "".
    std::string r = lower(rest);
    // Finds a part only as a whole subtag: a separator must precede it, and a separator or the end
    // must follow. In "_tw" the match at 1 ends at 3, the end of the string, and counts; in "_two"
    // an "o" follows, so it does not.
    auto has = [&](std::string_view part) {
        for (std::size_t pos = 0; (pos = r.find(part, pos)) != std::string::npos; ++pos) {
            std::size_t end = pos + part.size();
            bool startOk = pos > 0 && (r[pos - 1] == '_' || r[pos - 1] == '-');
            bool endOk = end == r.size() || r[end] == '_' || r[end] == '-';
            if (startOk && endOk) return true;
        }
        return false;
    };
    if (has("hant") || has("tw") || has("hk") || has("mo")) return SystemLanguage::ChineseTraditional;
    if (has("hans") || has("cn") || has("sg")) return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
}

} // namespace

// "zh_TW.UTF-8" becomes the base "zh_TW" with the separator at 2, so the code is "zh" and the rest
// "_TW".
SystemLanguage systemLanguageFromLocaleName(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::size_t sep = base.find_first_of("_-");
    std::string code = lower(base.substr(0, sep));
    // The codeset is already cut off here, so "C.UTF-8" counts as English too.
    if (code == "c" || code == "posix") return SystemLanguage::English;
    // The rest keeps its leading separator, which chineseVariant() needs to recognise the first
    // subtag. Plain "zh" has no separator, and substr(npos) would throw, hence the empty string.
    if (code == "zh") return chineseVariant(sep == std::string_view::npos ? "" : base.substr(sep));
    for (const auto& entry : kCodes)
        if (entry.code == code) return entry.language;
    return SystemLanguage::Unknown;
}

SystemLanguage systemLanguageFromLocale(std::optional<std::string_view> lcAll,
                                        std::optional<std::string_view> lcMessages,
                                        std::optional<std::string_view> lang) {
    // The list order is the precedence. With LC_ALL empty, LC_MESSAGES not set and LANG
    // "pl_PL.UTF-8", the result is Polish.
    for (const auto& value : {lcAll, lcMessages, lang})
        if (value && !value->empty()) return systemLanguageFromLocaleName(*value);
    return SystemLanguage::English;
}

SystemLanguage systemLanguage() {
    // A null from getenv must become nullopt, as a string_view cannot be built from it. The views
    // point into the environment without copying, so they are used only within this call.
    auto read = [](const char* name) -> std::optional<std::string_view> {
        if (const char* v = std::getenv(name)) return std::string_view(v);
        return std::nullopt;
    };
    return systemLanguageFromLocale(read("LC_ALL"), read("LC_MESSAGES"), read("LANG"));
}

std::string_view systemLanguageName(SystemLanguage language) {
    auto i = static_cast<std::size_t>(language);
    // A value outside the enumeration gives "Unknown" instead of reading past the table. The views
    // refer to string literals and stay valid for the whole run.
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

} // namespace tb
