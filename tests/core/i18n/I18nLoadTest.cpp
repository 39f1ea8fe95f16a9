// The localisation table: the one-time load, the language → resource path rule, the line rules and
// how the edge cases go. The resource loader and the system language are replaced for each test.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/I18n.h"
#include "platform/core/Log.h"

namespace tb {
namespace {

using Files = std::map<std::string, std::string>; // resource path ("I18n/fr") → content

// I18n keeps its table and language in static state, so each test resets it before and after and
// neither inherits nor leaves a loaded table. The loader that use() installs holds a pointer to
// the fixture and must not be called once the test is over.
class I18nLoad : public ::testing::Test {
protected:
    void SetUp() override { I18n::resetForTests(); }
    void TearDown() override { I18n::resetForTests(); }

    // The device reports `language`; only `files` exist; every request is recorded.
    void use(SystemLanguage language, Files files) {
        files_ = std::move(files);
        I18n::setSystemLanguageForTests(language);
        // The lambda looks into files_ at the time of the request, so a test can change the files
        // after use(). It returns nullopt for a file that does not exist; an empty string means a
        // file that exists but has no content, and the two are logged differently.
        I18n::setResourceLoaderForTests([this](const std::string& path) -> std::optional<std::string> {
            // Recorded before the lookup, so a request that finds nothing shows up too, as with
            // I18n/ja followed by I18n/en.
            requested_.push_back(path);
            auto it = files_.find(path);
            if (it == files_.end()) return std::nullopt;
            return it->second;
        });
    }

    Files files_;
    // Grows over the whole test: neither use() nor I18n::resetForTests() clears it.
    std::vector<std::string> requested_;
};

// The load's edge cases, as one table: the device language, the files that exist, the
// resources read in order, and what some keys look up to (nullopt: the key is missing).
struct SampleCase {
    // Shown with each failure through SCOPED_TRACE, as all the cases run inside one test.
    const char* name;
    SystemLanguage language;
    Files files;
    // Compared exactly, so an extra read or a different order fails the case. A file that should
    // not be read, such as I18n/en beside a Hebrew file, is left out here although it exists.
    std::vector<std::string> requested;
    // nullopt demands that the key be absent, which differs from a key defined with an empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> lookups;
};

// Each row runs through a fresh load: reset, install the row's files and language, touch the
// table, then compare the requests and the lookups. To cover another edge case of the file format,
// add a row.
TEST_F(I18nLoad, PartSamplesAndResourcePaths) {
    const std::vector<SampleCase> cases = {
        {"Hebrew device reads I18n/iw",
         SystemLanguage::Hebrew,
         {{"I18n/iw", "quit=he\n"}, {"I18n/en", "quit=en\n"}},
         {"I18n/iw"},
         {{"quit", "he"}}},
        {"Chinese (Traditional) reads I18n/zh",
         SystemLanguage::ChineseTraditional,
         {{"I18n/zh", "quit=zh\n"}, {"I18n/en", "quit=en\n"}},
         {"I18n/zh"},
         {{"quit", "zh"}}},
        {"Chinese (Simplified) reads I18n/zh",
         SystemLanguage::ChineseSimplified,
         {{"I18n/zh", "quit=zh\n"}},
         {"I18n/zh"},
         {{"quit", "zh"}}},
        {"Indonesian reads I18n/in",
         SystemLanguage::Indonesian,
         {{"I18n/in", "quit=in\n"}},
         {"I18n/in"},
         {{"quit", "in"}}},
        {"Belarusian reads I18n/by",
         SystemLanguage::Belarusian,
         {{"I18n/by", "quit=by\n"}},
         {"I18n/by"},
         {{"quit", "by"}}},
        {"Serbo-Croatian reads I18n/sh",
         SystemLanguage::SerboCroatian,
         {{"I18n/sh", "quit=sh\n"}},
         {"I18n/sh"},
         {{"quit", "sh"}}},
        {"language outside the table reads I18n/en",
         SystemLanguage::Unknown,
         {{"I18n/en", "quit=en\n"}},
         {"I18n/en"},
         {{"quit", "en"}}},
        {"no file for the language falls back to I18n/en",
         SystemLanguage::Japanese,
         {{"I18n/en", "quit=en\n"}},
         {"I18n/ja", "I18n/en"},
         {{"quit", "en"}}},
        {"key=a=b: the text keeps further =",
         SystemLanguage::English,
         {{"I18n/en", "key=a=b\n"}},
         {"I18n/en"},
         {{"key", "a=b"}, {"key=a", std::nullopt}}},
        {"key = value: spaces belong to key and text",
         SystemLanguage::English,
         {{"I18n/en", "key = value\n"}},
         {"I18n/en"},
         {{"key ", " value"}, {"key", std::nullopt}}},
        {"#note=x is a comment, ' #note=x' is a key",
         SystemLanguage::English,
         {{"I18n/en", "#note=x\n #note=x\n"}},
         {"I18n/en"},
         {{"#note", std::nullopt}, {" #note", "x"}}},
        {"lines without = define nothing",
         SystemLanguage::English,
         {{"I18n/en", "Title line\n\n   \nquit=Quit"}},
         {"I18n/en"},
         {{"Title line", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"quit", "Quit"}}},
        {"an empty key is a key",
         SystemLanguage::English,
         {{"I18n/en", "=empty key\n"}},
         {"I18n/en"},
         {{"", "empty key"}}},
        {"backslash-n becomes a line break",
         SystemLanguage::English,
         {{"I18n/en", "two=first\\nsecond\nthree=a\\nb\\nc\n"}},
         {"I18n/en"},
         {{"two", "first\nsecond"}, {"three", "a\nb\nc"}}},
        {"no other escapes",
         SystemLanguage::English,
         {{"I18n/en", "tab=a\\tb\nslash=a\\\\nb\nend=a\\\n"}},
         {"I18n/en"},
         {{"tab", "a\\tb"}, {"slash", "a\\\nb"}, {"end", "a\\"}}},
        {"CR LF line ends leave no CR",
         SystemLanguage::English,
         {{"I18n/en", "quit=Quit\r\nback=Back\r\n\r\nlast=Last\r\n"}},
         {"I18n/en"},
         {{"quit", "Quit"}, {"back", "Back"}, {"last", "Last"}}},
        {"a lone CR is no separator",
         SystemLanguage::English,
         {{"I18n/en", "a=1\rb=2\n"}},
         {"I18n/en"},
         {{"a", "1\rb=2"}, {"b", std::nullopt}}},
        {"keys are case-sensitive",
         SystemLanguage::English,
         {{"I18n/en", "Quit=Q\n"}},
         {"I18n/en"},
         {{"Quit", "Q"}, {"quit", std::nullopt}}},
        {"French file lacking quit: no English text",
         SystemLanguage::French,
         {{"I18n/fr", "back=Retour\n"}, {"I18n/en", "quit=Quit\nback=Back\n"}},
         {"I18n/fr"},
         {{"back", "Retour"}, {"quit", std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The load happens once, so without a reset every later row would see the table of the
        // first.
        I18n::resetForTests();
        requested_.clear();
        use(c.language, c.files);
        // This access triggers the load, so the requests can be compared only after it.
        const I18n::Table& table = I18n::Fields();
        EXPECT_EQ(requested_, c.requested);
        for (const auto& [key, expected] : c.lookups) {
            // A plain find on the table tells a missing key from a present one without the
            // exception of text() or the log line of textOrKey().
            auto it = table.find(key);
            if (expected) {
                // An assertion, because the next line reads through the iterator. It ends the
                // whole test, so the rows after a missing key do not run.
                ASSERT_NE(it, table.end()) << "key \"" << key << "\"";
                EXPECT_EQ(it->second, *expected) << "key \"" << key << "\"";
            } else {
                EXPECT_EQ(it, table.end()) << "key \"" << key << "\"";
            }
        }
    }
}

// Needs no files and no reset between rows: the two code functions follow the language set last,
// unlike the table, which stays as first loaded.
TEST_F(I18nLoad, CodesOfEveryLanguage) {
    struct Case {
        SystemLanguage language;
        const char* code;
    };
    const Case cases[] = {
        {SystemLanguage::Afrikaans, "AF"},
        {SystemLanguage::Arabic, "AR"},
        {SystemLanguage::Basque, "EU"},
        {SystemLanguage::Belarusian, "BY"},
        {SystemLanguage::Bulgarian, "BG"},
        {SystemLanguage::Catalan, "CA"},
        {SystemLanguage::Chinese, "ZH"},
        {SystemLanguage::ChineseSimplified, "ZH"},
        {SystemLanguage::ChineseTraditional, "ZH"},
        {SystemLanguage::Czech, "CS"},
        {SystemLanguage::Danish, "DA"},
        {SystemLanguage::Dutch, "NL"},
        {SystemLanguage::English, "EN"},
        {SystemLanguage::Estonian, "ET"},
        {SystemLanguage::Faroese, "FO"},
        {SystemLanguage::Finnish, "FI"},
        {SystemLanguage::French, "FR"},
        {SystemLanguage::German, "DE"},
        {SystemLanguage::Greek, "EL"},
        {SystemLanguage::Hebrew, "IW"},
        {SystemLanguage::Hungarian, "HU"},
        {SystemLanguage::Icelandic, "IS"},
        {SystemLanguage::Indonesian, "IN"},
        {SystemLanguage::Italian, "IT"},
        {SystemLanguage::Japanese, "JA"},
        {SystemLanguage::Korean, "KO"},
        {SystemLanguage::Latvian, "LV"},
        {SystemLanguage::Lithuanian, "LT"},
        {SystemLanguage::Norwegian, "NO"},
        {SystemLanguage::Polish, "PL"},
        {SystemLanguage::Portuguese, "PT"},
        {SystemLanguage::Romanian, "RO"},
        {SystemLanguage::Russian, "RU"},
        {SystemLanguage::SerboCroatian, "SH"},
        {SystemLanguage::Slovak, "SK"},
        {SystemLanguage::Slovenian, "SL"},
        {SystemLanguage::Spanish, "ES"},
        {SystemLanguage::Swedish, "SV"},
        {SystemLanguage::Thai, "TH"},
        {SystemLanguage::Turkish, "TR"},
        {SystemLanguage::Ukrainian, "UK"},
        {SystemLanguage::Vietnamese, "VI"},
        {SystemLanguage::Unknown, "EN"},
    };
    // Unknown is the last value and the values count from 0, so Unknown + 1 is the number of
    // languages. A language added before Unknown stops the build until the table has a row for it.
    static_assert(std::size(cases) == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);
    for (const auto& c : cases) {
        I18n::setSystemLanguageForTests(c.language);
        EXPECT_EQ(I18n::Get2LetterISOCodeFromSystemLanguage(), c.code) << systemLanguageName(c.language);
        std::string lower = c.code;
        for (auto& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
        // GetLanguage gives the same code in lower case, as the resource paths use it: "IW"
        // becomes "iw", hence I18n/iw.
        EXPECT_EQ(I18n::GetLanguage(), lower) << systemLanguageName(c.language);
    }
}

// Desktop locale → the code the game uses, end to end.
TEST_F(I18nLoad, LocaleToCode) {
    // The rows cover names with and without country and encoding, old and new codes for one
    // language (he and iw, id and in), several languages that share a code (sr, hr, bs and sh give
    // SH), and names with no entry in the table (C, POSIX, ga_IE and the empty name), which give
    // EN.
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "FR"}, {"he_IL.UTF-8", "IW"}, {"iw", "IW"},    {"id_ID", "IN"}, {"in", "IN"},
        {"be_BY.UTF-8", "BY"}, {"nb_NO", "NO"},       {"nn", "NO"},    {"no", "NO"},    {"zh_CN", "ZH"},
        {"zh_TW", "ZH"},       {"zh", "ZH"},          {"sr_RS", "SH"}, {"hr", "SH"},    {"bs", "SH"},
        {"sh", "SH"},          {"C", "EN"},           {"POSIX", "EN"}, {"ga_IE", "EN"}, {"", "EN"},
        {"pt_BR.UTF-8", "PT"}, {"ru_RU.UTF-8", "RU"}, {"de_DE", "DE"}, {"es_ES", "ES"}, {"uk_UA", "UK"},
    };
    // The first two arguments stay unset so that the third, shown as LANG in the message, decides
    // the language.
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(I18n::codeOf(systemLanguageFromLocale(std::nullopt, std::nullopt, locale)), code)
            << "LANG=" << locale;
}

// The first access fixes the table for good: installing the loader reads nothing, and later
// changes go unnoticed until a reset.
TEST_F(I18nLoad, LoadsOnceAtTheFirstAccess) {
    use(SystemLanguage::German, {{"I18n/de", "quit=Beenden\n"}});
    EXPECT_TRUE(requested_.empty());
    EXPECT_EQ(I18n::Fields().at("quit"), "Beenden");
    // A later change of the device language or of the files has no effect.
    I18n::setSystemLanguageForTests(SystemLanguage::French);
    // The installed loader would now serve the French file, so a second load would show up both in
    // the text and in the list of requests.
    files_ = {{"I18n/fr", "quit=Quitter\n"}};
    EXPECT_EQ(I18n::text("quit"), "Beenden");
    EXPECT_EQ(I18n::textOrKey("quit"), "Beenden");
    EXPECT_EQ(requested_, std::vector<std::string>{"I18n/de"});
}

// The fallback to English works for a whole file, not for a single key. Once the French file is
// found, a key it lacks is missing: text() and at() throw, while textOrKey() returns the key and
// logs an error.
TEST_F(I18nLoad, FrenchFileLacksQuit) {
    use(SystemLanguage::French, {{"I18n/fr", "back=Retour\n"}, {"I18n/en", "quit=Quit\n"}});
    EXPECT_THROW(I18n::text("quit"), std::out_of_range);
    EXPECT_THROW(I18n::Fields().at("quit"), std::out_of_range);
    EXPECT_EQ(I18n::text("back"), "Retour");
    EXPECT_EQ(requested_, std::vector<std::string>{"I18n/fr"}); // the English file is never read
    // Created after the throwing lookups, so the line compared below comes from textOrKey alone.
    LogCapture log;
    EXPECT_EQ(I18n::textOrKey("quit"), "quit");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ERROR: I18n: Assets/Resources/I18n/fr.txt has no text for the key \"quit\""});
}

TEST_F(I18nLoad, DuplicateKeyKeepsTheFirstAndLoadsTheRest) {
    use(SystemLanguage::Spanish, {{"I18n/es", "# es\nquit=Salir\nback=Atrás\nquit=Otra\nclose=Cerrar\nback=X\n"}});
    // Has to exist before the first access to the table, because the duplicates are logged during
    // the load.
    LogCapture log;
    const I18n::Table& table = I18n::Fields();
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at("quit"), "Salir");
    EXPECT_EQ(table.at("back"), "Atrás");
    EXPECT_EQ(table.at("close"), "Cerrar");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "ERROR: I18n: Assets/Resources/I18n/es.txt line 4 defines the key \"quit\" "
                               "again; the first definition is kept",
                               "ERROR: I18n: Assets/Resources/I18n/es.txt line 6 defines the key \"back\" "
                               "again; the first definition is kept",
                           }));
}

// The message names the file that was read, not the one of the device language, since Polish has
// no file here. The line ends are CR LF, and the text must still come out as "1" without a CR.
TEST_F(I18nLoad, DuplicateInTheEnglishFallbackNamesEnTxt) {
    use(SystemLanguage::Polish, {{"I18n/en", "a=1\r\na=2\r\n"}});
    LogCapture log;
    EXPECT_EQ(I18n::text("a"), "1");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ERROR: I18n: Assets/Resources/I18n/en.txt line 2 defines the key \"a\" "
                                       "again; the first definition is kept"});
}

// An empty file counts as found, so the message differs from the one for a missing file. The load
// logs one line about the file, and the failed lookup then adds its own line naming the key.
TEST_F(I18nLoad, AnEmptyFileIsNamedAndEveryMissingKeyNamesItToo) {
    use(SystemLanguage::English, {{"I18n/en", ""}});
    LogCapture log;
    EXPECT_TRUE(I18n::Fields().empty());
    EXPECT_EQ(I18n::textOrKey("continue"), "continue");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "ERROR: I18n: Assets/Resources/I18n/en.txt defines no texts",
                               "ERROR: I18n: Assets/Resources/I18n/en.txt has no text for the key \"continue\"",
                           }));
}

TEST_F(I18nLoad, TextsThatAreNotUtf8AreNamedAndKept) {
    // 0xFF and 0xFE occur nowhere in valid UTF-8. The letter after \xfe must not be a hexadecimal
    // digit, or the compiler would read it as part of the escape; the i ends it.
    use(SystemLanguage::English, {{"I18n/en", "quit=Quit\ncontinue=Cont\xff\xfeinue\n"}});
    LogCapture log;
    // The broken text is reported but returned byte for byte, and the other key of the file is
    // unaffected.
    EXPECT_EQ(I18n::text("continue"), "Cont\xff\xfeinue");
    EXPECT_EQ(I18n::text("quit"), "Quit");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: I18n: Assets/Resources/I18n/en.txt: the key \"continue\" "
                                                    "or its text is not valid UTF-8"});
}

// With neither the Russian nor the English file, the load still counts as done: the table stays
// empty, one error is logged, and later lookups fail on their own without reading again.
TEST_F(I18nLoad, NoFileLogsTheStepFiveLineAndLeavesTheTableEmpty) {
    use(SystemLanguage::Russian, {});
    LogCapture log;
    EXPECT_TRUE(I18n::Fields().empty());
    EXPECT_EQ(requested_, (std::vector<std::string>{"I18n/ru", "I18n/en"}));
    // The code of the system language, not that of the English fallback.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: File not found for I18n: Assets/Resources/I18n/ru.txt"});
    EXPECT_THROW(I18n::text("quit"), std::out_of_range);
    EXPECT_EQ(I18n::textOrKey("quit"), "quit");
    // With no file loaded there is none to name, so this message differs from the one for a key
    // missing from a file.
    EXPECT_EQ(log.lines().back(), "ERROR: I18n: no language file was loaded, so there is no text for the key \"quit\"");
    // For a missing key, format returns the bare key without the number and does not throw, as
    // textOrKey does and text does not.
    EXPECT_EQ(I18n::format("mission", 3), "mission");
    // No second attempt at loading.
    EXPECT_EQ(requested_.size(), 2u);
    // The lookups above add lines of their own but must not repeat the one about the missing file.
    EXPECT_EQ(log.count("ERROR: File not found for I18n: Assets/Resources/I18n/ru.txt"), 1);
}

// Unknown has the code EN, so the language's own path and the fallback are the same file, and the
// message names en.txt.
TEST_F(I18nLoad, UnknownLanguageWithNoFileNamesEn) {
    use(SystemLanguage::Unknown, {});
    LogCapture log;
    EXPECT_TRUE(I18n::Fields().empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: File not found for I18n: Assets/Resources/I18n/en.txt"});
}

// The number is written as plain decimal digits with a minus sign where needed. Each {0} in the
// text is replaced, and a text without one comes back unchanged, the number being dropped.
TEST_F(I18nLoad, FormatReplacesThePlaceholderWithDecimalDigits) {
    use(SystemLanguage::English, {{"I18n/en", "mission=Mission {0}\nsecondary_obj=Win within {0} seconds\n"
                                              "twice={0} and {0}\nnone=No number\n"}});
    EXPECT_EQ(I18n::format("mission", 3), "Mission 3");
    EXPECT_EQ(I18n::format("secondary_obj", 120), "Win within 120 seconds");
    EXPECT_EQ(I18n::format("mission", -5), "Mission -5");
    EXPECT_EQ(I18n::format("mission", 1234567), "Mission 1234567"); // no grouping
    EXPECT_EQ(I18n::format("twice", 7), "7 and 7");
    EXPECT_EQ(I18n::format("none", 7), "No number");
}

// The opposite of LoadsOnceAtTheFirstAccess: after a reset the next access reads the files again.
// The other tests depend on this to get a table of their own.
TEST_F(I18nLoad, ResetForTestsLoadsAgain) {
    use(SystemLanguage::English, {{"I18n/en", "quit=Quit\n"}});
    EXPECT_EQ(I18n::text("quit"), "Quit");
    I18n::resetForTests();
    // Called again after the reset to set the language, the loader and the new content before the
    // next access loads them.
    use(SystemLanguage::English, {{"I18n/en", "quit=Leave\n"}});
    EXPECT_EQ(I18n::text("quit"), "Leave");
}

TEST(I18nParse, LineNumbersCountEveryLine) {
    auto parsed = I18n::parseLanguageFile("# c=1\n\nk=1\r\n\r\nno equals\nk=2\nj=3");
    ASSERT_EQ(parsed.entries.size(), 2u);
    // The entries keep the order of the file, and the repeated k appears among the duplicates
    // instead of here.
    EXPECT_EQ(parsed.entries[0], (std::pair<std::string, std::string>{"k", "1"}));
    EXPECT_EQ(parsed.entries[1], (std::pair<std::string, std::string>{"j", "3"}));
    ASSERT_EQ(parsed.duplicates.size(), 1u);
    EXPECT_EQ(parsed.duplicates[0].line, 6);
    EXPECT_EQ(parsed.duplicates[0].key, "k");
}

TEST(I18nParse, EmptyTextAndEmptyFile) {
    EXPECT_TRUE(I18n::parseLanguageFile("").entries.empty());
    // A key with nothing after the equals sign is defined, with an empty text, even when the file
    // ends right there.
    auto parsed = I18n::parseLanguageFile("k=");
    ASSERT_EQ(parsed.entries.size(), 1u);
    EXPECT_EQ(parsed.entries[0].second, "");
}

} // namespace
} // namespace tb
