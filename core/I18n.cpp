/*
 * Loads one language file into a table and answers text lookups from it. The system language gives
 * a two-letter code, the code in lower case gives the resource path, and the parsed entries fill
 * the table. Lookups go through Fields(), which starts the load on first use, so they need no
 * set-up call. Loading, lookups and test hooks share one state object, and a test override affects
 * the table only if it is set before the load.
 */
#include "core/I18n.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/TextResources.h"
#include "platform/core/Utf8.h"

namespace tb {
namespace {

// The platform's line break, which replaces each backslash-n pair of a text.
constexpr std::string_view kLineBreak = "\n";

// loaded records that a load was attempted, not that it worked: when no file is found it is true
// with an empty table, and later lookups do not search again.
struct I18nState {
    bool loaded = false;
    I18n::Table fields;
    std::string file; // the language file the table came from, for messages; empty when none
    std::optional<SystemLanguage> languageOverride;
    I18n::ResourceLoader loaderOverride;
};

// Built on first use, so it also exists for a caller that runs during static initialisation.
I18nState& state() {
    static I18nState s;
    return s;
}

std::optional<std::string> loadResource(const std::string& path) {
    auto& s = state();
    return s.loaderOverride ? s.loaderOverride(path) : loadTextResource(path);
}

std::string unescapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound check keeps a lone backslash at the end of the text. The extra step skips the
        // n, so the four characters a, backslash, n, b become three.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += kLineBreak;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string lower(std::string s) {
    // tolower is undefined for negative char values, so each byte goes in as unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// In lower case the code also picks the language file: Hebrew gives IW and so I18n/iw, and the
// three Chinese values share I18n/zh. A code changed here needs its file renamed too.
std::string_view I18n::codeOf(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Afrikaans: return "AF";
    case SystemLanguage::Arabic: return "AR";
    case SystemLanguage::Basque: return "EU";
    case SystemLanguage::Belarusian: return "BY";
    case SystemLanguage::Bulgarian: return "BG";
    case SystemLanguage::Catalan: return "CA";
    case SystemLanguage::Chinese: return "ZH";
    case SystemLanguage::ChineseSimplified: return "ZH";
    case SystemLanguage::ChineseTraditional: return "ZH";
    case SystemLanguage::Czech: return "CS";
    case SystemLanguage::Danish: return "DA";
    case SystemLanguage::Dutch: return "NL";
    case SystemLanguage::English: return "EN";
    case SystemLanguage::Estonian: return "ET";
    case SystemLanguage::Faroese: return "FO";
    case SystemLanguage::Finnish: return "FI";
    case SystemLanguage::French: return "FR";
    case SystemLanguage::German: return "DE";
    case SystemLanguage::Greek: return "EL";
    case SystemLanguage::Hebrew: return "IW";
    case SystemLanguage::Hungarian: return "HU";
    case SystemLanguage::Icelandic: return "IS";
    case SystemLanguage::Indonesian: return "IN";
    case SystemLanguage::Italian: return "IT";
    case SystemLanguage::Japanese: return "JA";
    case SystemLanguage::Korean: return "KO";
    case SystemLanguage::Latvian: return "LV";
    case SystemLanguage::Lithuanian: return "LT";
    case SystemLanguage::Norwegian: return "NO";
    case SystemLanguage::Polish: return "PL";
    case SystemLanguage::Portuguese: return "PT";
    case SystemLanguage::Romanian: return "RO";
    case SystemLanguage::Russian: return "RU";
    case SystemLanguage::SerboCroatian: return "SH";
    case SystemLanguage::Slovak: return "SK";
    case SystemLanguage::Slovenian: return "SL";
    case SystemLanguage::Spanish: return "ES";
    case SystemLanguage::Swedish: return "SV";
    case SystemLanguage::Thai: return "TH";
    case SystemLanguage::Turkish: return "TR";
    case SystemLanguage::Ukrainian: return "UK";
    case SystemLanguage::Vietnamese: return "VI";
    case SystemLanguage::Unknown: break;
    }
    return "EN"; // any other value
}

std::string I18n::Get2LetterISOCodeFromSystemLanguage() {
    auto& s = state();
    return std::string(codeOf(s.languageOverride ? *s.languageOverride : systemLanguage()));
}

std::string I18n::GetLanguage() { return lower(Get2LetterISOCodeFromSystemLanguage()); }

const I18n::Table& I18n::Fields() {
    auto& s = state();
    if (!s.loaded) {
        s.loaded = true; // before loading, so a lookup during the load cannot start another one
        LoadLanguage();
    }
    return s.fields;
}

I18n::ParsedFile I18n::parseLanguageFile(std::string_view text) {
    ParsedFile parsed;
    std::unordered_set<std::string> seen;
    int lineNumber = 0;
    std::size_t start = 0;
    // Step 6: split at LF; a CR directly before the LF belongs to the separator. Empty lines stay.
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        // In a=1 followed by CR and LF, the CR is at 3 and the LF at 4, so the line ends at 3. A
        // CR that ends the text with no LF behind it stays in the line.
        std::size_t lineEnd = (lf != std::string_view::npos && end > start && text[end - 1] == '\r') ? end - 1 : end;
        std::string_view line = text.substr(start, lineEnd - start);
        ++lineNumber;
        // Step 7.
        std::size_t eq = line.find('=');
        // A found '=' means the line is not empty, so front() is valid. Only a # in the first
        // column marks a comment. The first '=' splits, so a=b=c gives key a and text b=c, and
        // spaces are kept.
        if (eq != std::string_view::npos && line.front() != '#') {
            std::string key(line.substr(0, eq));
            // insert copies the key, so either branch can still move from it.
            if (seen.insert(key).second)
                parsed.entries.emplace_back(std::move(key), unescapeLineBreaks(line.substr(eq + 1)));
            else parsed.duplicates.push_back({lineNumber, std::move(key)});
        }
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return parsed;
}

void I18n::LoadLanguage() {
    auto& s = state();
    // Step 1 (the table always exists here): clear it.
    s.fields.clear();
    s.file.clear();
    // Steps 2-4.
    std::string code = GetLanguage();
    std::string fileCode = code;
    std::optional<std::string> resource = loadResource("I18n/" + code);
    // The fallback works on the whole file: a key missing from an existing fr file is not looked
    // up in en.
    if (!resource) {
        fileCode = "en";
        resource = loadResource("I18n/en");
    }
    // Step 5; the table stays empty.
    if (!resource) {
        Log::error("File not found for I18n: Assets/Resources/I18n/" + code + ".txt");
        return;
    }
    // Steps 6 and 7.
    s.file = "Assets/Resources/I18n/" + fileCode + ".txt";
    ParsedFile parsed = parseLanguageFile(*resource);
    // Kept as they are (a label shows what it can); the scene dump replaces the bad bytes.
    for (const auto& [key, text] : parsed.entries)
        if (!isValidUtf8(key) || !isValidUtf8(text))
            Log::error("I18n: " + s.file + ": the key \"" + shortened(key) + "\" or its text is not valid UTF-8");
    // The UTF-8 check reads these strings, so they are moved out only after it. The vector keeps
    // its size, so the empty() test below still tells whether the file had entries.
    for (auto& [key, text] : parsed.entries) s.fields.emplace(std::move(key), std::move(text));
    for (const auto& dup : parsed.duplicates)
        Log::error("I18n: " + s.file + " line " + std::to_string(dup.line) + " defines the key \"" + dup.key +
                   "\" again; the first definition is kept");
    if (parsed.entries.empty()) Log::error("I18n: " + s.file + " defines no texts");
}

const std::string& I18n::text(const std::string& key) {
    const Table& table = Fields();
    auto it = table.find(key);
    if (it == table.end()) throw std::out_of_range("I18n: no text for the key \"" + key + "\"");
    // The reference points into the table and holds until the table is cleared.
    return it->second;
}

std::string I18n::textOrKey(const std::string& key) {
    const Table& table = Fields();
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    const std::string& file = state().file;
    Log::error(
        "I18n: " + (file.empty() ? std::string("no language file was loaded, so there is no") : file + " has no") +
        " text for the key \"" + key + "\"");
    return key;
}

std::string I18n::format(const std::string& key, int value) {
    std::string out = textOrKey(key);
    const std::string number = std::to_string(value);
    constexpr std::string_view placeholder = "{0}";
    // The search resumes behind the inserted digits. With value 12, "{0}/{0}" becomes "12/{0}",
    // pos moves to 2, and the next match at 3 gives "12/12". A text without the placeholder comes
    // back unchanged.
    for (std::size_t pos = 0; (pos = out.find(placeholder, pos)) != std::string::npos;) {
        out.replace(pos, placeholder.size(), number);
        pos += number.size();
    }
    return out;
}

void I18n::resetForTests() {
    auto& s = state();
    s.loaded = false;
    s.fields.clear();
    s.file.clear();
    s.languageOverride.reset();
    s.loaderOverride = nullptr;
}

// Set this after resetForTests, which would drop it, and before the first lookup, since a loaded
// table stays as it is.
void I18n::setSystemLanguageForTests(std::optional<SystemLanguage> language) { state().languageOverride = language; }

void I18n::setResourceLoaderForTests(ResourceLoader loader) { state().loaderOverride = std::move(loader); }

} // namespace tb
