/*
 * Checks how a locale name becomes a SystemLanguage, in three layers. A table feeds single names
 * to systemLanguageFromLocaleName, a second one gives systemLanguageFromLocale three candidate
 * values to check which takes priority, and the last layer changes the real environment and calls
 * systemLanguage(). The environment belongs to the whole process, so LocaleEnvironment saves it
 * and puts it back around that test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/SystemLanguage.h"

namespace tb {
namespace {

struct LocaleCase {
    const char* locale;
    SystemLanguage language;
};

// One row per code that a desktop locale can carry, plus the spellings that need care.
const LocaleCase kLocaleCases[] = {
    {"af_ZA.UTF-8", SystemLanguage::Afrikaans},
    {"ar_EG.UTF-8", SystemLanguage::Arabic},
    {"eu_ES.UTF-8", SystemLanguage::Basque},
    {"be_BY.UTF-8", SystemLanguage::Belarusian},
    {"be", SystemLanguage::Belarusian},
    {"bg_BG.UTF-8", SystemLanguage::Bulgarian},
    {"ca_ES.UTF-8", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},
    {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
    {"zh_SG.UTF-8", SystemLanguage::ChineseSimplified},
    {"zh-Hans", SystemLanguage::ChineseSimplified},
    {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
    {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
    {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
    {"cs_CZ.UTF-8", SystemLanguage::Czech},
    {"da_DK.UTF-8", SystemLanguage::Danish},
    {"nl_NL.UTF-8", SystemLanguage::Dutch},
    {"nl_BE", SystemLanguage::Dutch},
    {"en_US.UTF-8", SystemLanguage::English},
    {"en_GB", SystemLanguage::English},
    {"C", SystemLanguage::English},
    {"C.UTF-8", SystemLanguage::English},
    {"POSIX", SystemLanguage::English},
    {"et_EE.UTF-8", SystemLanguage::Estonian},
    {"fo_FO.UTF-8", SystemLanguage::Faroese},
    {"fi_FI.UTF-8", SystemLanguage::Finnish},
    {"fr_FR.UTF-8", SystemLanguage::French},
    {"fr_CA", SystemLanguage::French},
    {"FR_fr", SystemLanguage::French},
    {"de_DE.UTF-8", SystemLanguage::German},
    {"de_AT@euro", SystemLanguage::German},
    {"el_GR.UTF-8", SystemLanguage::Greek},
    {"he_IL.UTF-8", SystemLanguage::Hebrew},
    {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},
    {"hu_HU.UTF-8", SystemLanguage::Hungarian},
    {"is_IS.UTF-8", SystemLanguage::Icelandic},
    {"id_ID.UTF-8", SystemLanguage::Indonesian},
    {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},
    {"it_IT.UTF-8", SystemLanguage::Italian},
    {"ja_JP.UTF-8", SystemLanguage::Japanese},
    {"ko_KR.UTF-8", SystemLanguage::Korean},
    {"lv_LV.UTF-8", SystemLanguage::Latvian},
    {"lt_LT.UTF-8", SystemLanguage::Lithuanian},
    {"no_NO", SystemLanguage::Norwegian},
    {"nb_NO.UTF-8", SystemLanguage::Norwegian},
    {"nn_NO.UTF-8", SystemLanguage::Norwegian},
    {"pl_PL.UTF-8", SystemLanguage::Polish},
    {"pt_PT.UTF-8", SystemLanguage::Portuguese},
    {"pt_BR.UTF-8", SystemLanguage::Portuguese},
    {"ro_RO.UTF-8", SystemLanguage::Romanian},
    {"ru_RU.UTF-8", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian},
    {"sr_RS.UTF-8", SystemLanguage::SerboCroatian},
    {"sr_RS@latin", SystemLanguage::SerboCroatian},
    {"hr_HR.UTF-8", SystemLanguage::SerboCroatian},
    {"bs_BA.UTF-8", SystemLanguage::SerboCroatian},
    {"sk_SK.UTF-8", SystemLanguage::Slovak},
    {"sl_SI.UTF-8", SystemLanguage::Slovenian},
    {"es_ES.UTF-8", SystemLanguage::Spanish},
    {"es_MX", SystemLanguage::Spanish},
    {"sv_SE.UTF-8", SystemLanguage::Swedish},
    {"th_TH.UTF-8", SystemLanguage::Thai},
    {"tr_TR.UTF-8", SystemLanguage::Turkish},
    {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
    {"vi_VN.UTF-8", SystemLanguage::Vietnamese},
    // Outside the table.
    {"ga_IE.UTF-8", SystemLanguage::Unknown},
    {"fil_PH.UTF-8", SystemLanguage::Unknown},
    {"xx", SystemLanguage::Unknown},
    {"_US", SystemLanguage::Unknown},
};

// The table fixes several parsing rules. Letter case does not matter ("FR_fr"), and a suffix such
// as "@euro" is ignored. For Chinese the region or script decides: "zh_SG" is simplified, "zh_HK"
// traditional and plain "zh" neither. The older codes "iw" and "in" still mean Hebrew and
// Indonesian. The whole language code must match, so "fil_PH" is Unknown and not taken for Finnish
// "fi".
TEST(SystemLanguageLocale, LocaleNamesMapToTheirLanguage) {
    for (const auto& c : kLocaleCases) {
        // Names are compared instead of enum values so that a failure prints a readable language,
        // not a number.
        EXPECT_EQ(systemLanguageName(systemLanguageFromLocaleName(c.locale)), systemLanguageName(c.language))
            << "locale \"" << c.locale << "\"";
    }
}

TEST(SystemLanguageLocale, FirstSetNonEmptyVariableWins) {
    using O = std::optional<std::string_view>;
    struct Case {
        O lcAll, lcMessages, lang;
        SystemLanguage expected;
    };
    // Columns run from highest to lowest priority, and nullopt means that the variable is not set.
    // In the second row LC_ALL is unset, so the German LC_MESSAGES beats the Spanish LANG. With
    // nothing set the result is English, not Unknown.
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", SystemLanguage::French},
        {std::nullopt, "de_DE.UTF-8", "es_ES.UTF-8", SystemLanguage::German},
        {"", "de_DE.UTF-8", "es_ES.UTF-8", SystemLanguage::German},
        {"", "", "es_ES.UTF-8", SystemLanguage::Spanish},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", SystemLanguage::Russian},
        {std::nullopt, std::nullopt, std::nullopt, SystemLanguage::English},
        {"", "", "", SystemLanguage::English},
        // A set variable wins even when its language is unknown or "C".
        {"xx_XX", "de_DE.UTF-8", std::nullopt, SystemLanguage::Unknown},
        {"C", std::nullopt, "de_DE.UTF-8", SystemLanguage::English},
    };
    // The rows have no name of their own, so this index identifies the failing one in the message.
    int row = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(systemLanguageName(systemLanguageFromLocale(c.lcAll, c.lcMessages, c.lang)),
                  systemLanguageName(c.expected))
            << "row " << row;
        ++row;
    }
}

// Sets the three variables for one test and restores them afterwards.
class LocaleEnvironment {
public:
    // Values are copied into strings because a later setenv or unsetenv may invalidate the pointer
    // from getenv. A variable that is not set leaves its slot empty, and the destructor then
    // unsets it again.
    LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            if (const char* v = std::getenv(kNames[i])) saved_[i] = v;
        }
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) set(i, saved_[i]);
    }
    // The index i goes into kNames and must be 0, 1 or 2; nullopt removes the variable instead of
    // giving it an empty value.
    void set(int i, const std::optional<std::string>& value) {
        if (value) ::setenv(kNames[i], value->c_str(), 1);
        else ::unsetenv(kNames[i]);
    }
    // Same order as the arguments of systemLanguageFromLocale, highest priority first: set(0, ...)
    // changes LC_ALL and set(2, ...) changes LANG.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved_[3];
};

TEST(SystemLanguageLocale, ReadsTheProcessEnvironment) {
    LocaleEnvironment env;
    // The two stronger variables are cleared first; otherwise the locale of the machine running
    // the test could hide the LANG value.
    env.set(0, std::nullopt);
    env.set(1, std::nullopt);
    env.set(2, "he_IL.UTF-8");
    EXPECT_EQ(systemLanguage(), SystemLanguage::Hebrew);
    // Each step sets a stronger variable while the weaker ones keep their values: LC_MESSAGES
    // overrides the Hebrew LANG, and later LC_ALL overrides both. The changing results also show
    // that systemLanguage() does not keep its first answer.
    env.set(1, "zh_TW.UTF-8");
    EXPECT_EQ(systemLanguage(), SystemLanguage::ChineseTraditional);
    env.set(0, "");
    EXPECT_EQ(systemLanguage(), SystemLanguage::ChineseTraditional);
    env.set(0, "id_ID.UTF-8");
    EXPECT_EQ(systemLanguage(), SystemLanguage::Indonesian);
    env.set(0, std::nullopt);
    env.set(1, std::nullopt);
    env.set(2, std::nullopt);
    EXPECT_EQ(systemLanguage(), SystemLanguage::English);
}

TEST(SystemLanguageLocale, EveryLanguageHasAName) {
    // The loop relies on the enumerators running from 0 without gaps and on Unknown being the
    // last; a language placed after Unknown would not be checked.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i)
        EXPECT_FALSE(systemLanguageName(static_cast<SystemLanguage>(i)).empty()) << i;
    EXPECT_EQ(systemLanguageName(SystemLanguage::SerboCroatian), "SerboCroatian");
}

} // namespace
} // namespace tb
