// Every character of every shipped language file's texts has a glyph in the faces the game sets text
// in (DejaVu Sans, then its fallbacks for Chinese), so no label of any language shows a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/I18n.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/TextResources.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

std::string codepointName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

TEST(I18nGlyphCoverage, EveryCharacterOfEveryLanguageFileHasAGlyph) {
    FontLibrary& fonts = FontLibrary::instance();
    ASSERT_TRUE(fonts.ok()) << "the text font " << FontLibrary::defaultFaces().regular.path << " is needed";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(assetRoot() / "Resources" / "I18n"))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 6u) << "en, fr, de, es, ru and zh ship";

    int checked = 0;
    for (const fs::path& file : files) {
        auto raw = loadTextResource("I18n/" + file.stem().string());
        ASSERT_TRUE(raw.has_value()) << file;
        for (const auto& [key, text] : I18n::parseLanguageFile(*raw).entries) {
            // The characters as a label shows them: colour tags take no glyph.
            for (const RichChar& c : parseRichText(text)) {
                if (c.codepoint == U'\n') continue;
                ++checked;
                for (bool bold : {false, true}) {
                    GlyphRef g = fonts.find(c.codepoint, bold);
                    EXPECT_NE(g.index, 0)
                        << file.filename().string() << ": key \"" << key << "\": " << codepointName(c.codepoint)
                        << (bold ? " (bold)" : "") << " is in no font the game loads";
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
} // namespace tb
