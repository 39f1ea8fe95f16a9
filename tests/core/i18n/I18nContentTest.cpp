// The shipped language files (assets/Resources/I18n/*.txt): every interface key of kI18nKeys and every
// key the catalogs name, each once, with the {0} placeholder exactly where the key list asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/I18n.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/TextResources.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// The language codes ("en", "fr", ...) of the files in the asset root's Resources/I18n.
std::vector<std::string> shippedLanguageCodes() {
    // A missing folder gives an empty list rather than an exception, so a caller that loops over
    // the codes has to check for emptiness itself.
    std::vector<std::string> codes;
    fs::path dir = assetRoot() / "Resources" / "I18n";
    if (!fs::is_directory(dir)) return codes;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            codes.push_back(entry.path().stem().string());
    // A directory is walked in no defined order; sorting keeps the order of checks and failures
    // the same from run to run.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The lead byte tells how many continuation bytes follow, and each of those must have the form
// 10xxxxxx. For example 0xC3 0xA9: 0xC3 >> 5 is 6, so one byte must follow, and 0xA9 & 0xC0 is
// 0x80, so the pair passes.
bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // 0xC0 and 0xC1 would encode ASCII in two bytes, which UTF-8 forbids. The last
        // continuation byte sits at i + extra, so a sequence cut off by the end of the text fails
        // here, before the loop below reads it.
        if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// Counts without overlap, as the search resumes after each match: "{0} and {0}" holds "{0}" twice.
// The part must not be empty, or the position would stand still and the loop would not end.
int countOf(const std::string& text, std::string_view part) {
    int n = 0;
    for (std::size_t pos = 0; (pos = text.find(part, pos)) != std::string::npos; pos += part.size()) ++n;
    return n;
}

// Every key a language file must define: the interface keys, then the catalogs' (plain texts).
std::vector<I18nKey> requiredKeys(const std::vector<std::string>& catalogKeys) {
    std::vector<I18nKey> keys(std::begin(kI18nKeys), std::end(kI18nKeys));
    // The false says that a catalog text takes no {0}. Callers keep catalogKeys in a variable that
    // outlives the result, so a key that merely refers to its string stays valid.
    for (const std::string& key : catalogKeys) keys.push_back({key, false});
    return keys;
}

TEST(I18nContent, KeyListHasNoRepeats) {
    std::set<std::string_view> keys;
    for (const auto& k : kI18nKeys) EXPECT_TRUE(keys.insert(k.key).second) << k.key;
}

// The catalogs name their own text keys, one per entry and field, and kI18nKeys lists none of them.
TEST(I18nContent, CatalogKeysComeFromTheCatalogsOnly) {
    const std::vector<std::string> catalogKeys = shipped::catalogTextKeys();
    // A map entry names two text keys and a tank entry one, so 10 maps and 4 tanks would have to
    // give 24 keys.
    const size_t expected = 2 * shipped::catalogEntries("MapList").size() + shipped::catalogEntries("TankList").size();
    EXPECT_EQ(catalogKeys.size(), expected) << "a catalog entry without its text key";
    // Two empty catalogs would pass the comparison above as 0 == 0, so the list must also hold
    // something.
    ASSERT_GT(catalogKeys.size(), 0u);
    std::set<std::string> distinct(catalogKeys.begin(), catalogKeys.end());
    EXPECT_EQ(distinct.size(), catalogKeys.size()) << "two catalog entries share a text key";
    for (const auto& k : kI18nKeys)
        EXPECT_EQ(distinct.count(std::string(k.key)), 0u)
            << "\"" << k.key << "\" is a catalog key: the catalog names it";
}

TEST(I18nContent, EnglishAndTheOtherLanguagesShip) {
    auto codes = shippedLanguageCodes();
    for (const char* code : {"en", "fr", "de", "es", "ru", "zh"})
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code << ".txt";
}

TEST(I18nContent, EveryFileDefinesEveryKeyOnceWithTheRightPlaceholder) {
    auto codes = shippedLanguageCodes();
    // Without this check an empty folder would skip the loop and pass the test.
    ASSERT_FALSE(codes.empty()) << "no language files under " << (assetRoot() / "Resources" / "I18n");
    const std::vector<std::string> catalogKeys = shipped::catalogTextKeys();
    const std::vector<I18nKey> required = requiredKeys(catalogKeys);
    for (const auto& code : codes) {
        SCOPED_TRACE(code + ".txt");
        auto raw = loadTextResource("I18n/" + code);
        ASSERT_TRUE(raw.has_value());
        // The file's code names a language of the language table (I18n::codeOf), so some device can load it.
        EXPECT_EQ(code.size(), 2u);
        EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        EXPECT_TRUE(validUtf8(*raw)) << "not UTF-8";
        EXPECT_FALSE(raw->rfind("\xEF\xBB\xBF", 0) == 0) << "starts with a byte-order mark";
        // Stricter than the parser, which accepts CR LF line ends.
        EXPECT_EQ(raw->find('\r'), std::string::npos) << "CR in the file (LF line ends only)";

        I18n::ParsedFile parsed = I18n::parseLanguageFile(*raw);
        for (const auto& dup : parsed.duplicates)
            ADD_FAILURE() << "line " << dup.line << " defines \"" << dup.key << "\" again";

        // Repeated keys were set aside by the parser and reported above, so building the map drops
        // no text.
        std::map<std::string, std::string> texts(parsed.entries.begin(), parsed.entries.end());
        for (const auto& k : required) {
            auto it = texts.find(std::string(k.key));
            if (it == texts.end()) {
                ADD_FAILURE() << "missing key \"" << k.key << "\"";
                continue;
            }
            const std::string& text = it->second;
            EXPECT_FALSE(text.empty()) << "empty text for \"" << k.key << "\"";
            int placeholders = countOf(text, "{0}");
            if (k.format) {
                EXPECT_GE(placeholders, 1) << "format key \"" << k.key << "\" lacks {0}: " << text;
            } else {
                EXPECT_EQ(placeholders, 0) << "text key \"" << k.key << "\" holds {0}: " << text;
            }
            // No braces other than the placeholder (a composite format would reject them).
            EXPECT_EQ(countOf(text, "{"), placeholders) << "stray brace in \"" << k.key << "\": " << text;
            // Each placeholder accounts for one opening and one closing brace. "{0} of {1}" has
            // two of each but one {0}, so 2 != 1 fails.
            EXPECT_EQ(countOf(text, "}"), placeholders) << "stray brace in \"" << k.key << "\": " << text;
            EXPECT_NE(text.front(), ' ') << "leading space in \"" << k.key << "\"";
            EXPECT_NE(text.back(), ' ') << "trailing space in \"" << k.key << "\"";
        }
        // The reverse direction: a key in the file that nothing requires is mostly a misspelt one,
        // whose correct form the loop above reports as missing.
        for (const auto& [key, text] : texts) {
            bool known = std::any_of(required.begin(), required.end(), [&](const I18nKey& k) { return k.key == key; });
            EXPECT_TRUE(known) << "key \"" << key
                               << "\" is neither in kI18nKeys nor named by a catalog (typo, or add it there)";
        }
    }
}

// Each shipped file, loaded the way the game loads it, gives a table with every key.
TEST(I18nContent, TheGameLoadsEveryShippedLanguage) {
    auto codes = shippedLanguageCodes();
    I18n::resetForTests();
    I18n::setSystemLanguageForTests(SystemLanguage::English);
    // A copy, not a reference, because the resets below replace the table it is compared with.
    const I18n::Table english = I18n::Fields();
    ASSERT_FALSE(english.empty());
    const std::vector<std::string> catalogKeys = shipped::catalogTextKeys();
    // Unknown is the last value and is included, so the language that stands for "none in the
    // table" is loaded too.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
        auto language = static_cast<SystemLanguage>(i);
        std::string code(I18n::codeOf(language));
        // codeOf gives capitals while the files are named in lower case: 'F' - 'A' + 'a' is 'f'.
        for (auto& c : code) c = static_cast<char>(c - 'A' + 'a');
        bool shipped = std::find(codes.begin(), codes.end(), code) != codes.end();
        SCOPED_TRACE(std::string(systemLanguageName(language)) + (shipped ? " (own file)" : " (English)"));
        // The table is loaded once and then kept, so without this reset each round would test the
        // language of the first.
        I18n::resetForTests();
        I18n::setSystemLanguageForTests(language);
        for (const auto& k : requiredKeys(catalogKeys)) EXPECT_NO_THROW(I18n::text(std::string(k.key))) << k.key;
        if (!shipped) {
            // A language without its own file must get the whole English table, not just one with
            // the same keys.
            EXPECT_TRUE(I18n::Fields() == english) << "not the English table";
        }
    }
    I18n::resetForTests();
    I18n::setSystemLanguageForTests(SystemLanguage::English);
    // These two compare against the real en.txt, so rewording either English text means changing
    // the test as well.
    EXPECT_EQ(I18n::format("mission", 4), "Mission 4");
    EXPECT_EQ(I18n::format("secondary_obj", 90), "Win within 90 seconds");
    I18n::resetForTests();
}

} // namespace
} // namespace tb
