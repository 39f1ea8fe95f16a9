// Characters DejaVu lacks (Chinese) come from the fallback faces, read only when first needed; a
// fallback that cannot be read costs one error line and boxes, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace tb {
namespace {

const std::string kCollection = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

FontFaces facesWithFallback(const std::string& fallback) {
    FontFaces faces = FontLibrary::defaultFaces();
    faces.fallbacks = {{fallback, 0}};
    return faces;
}

TEST(FontFace, ACollectionOpensTheFaceAskedForAndRefusesOthers) {
    Font first, second, none;
    ASSERT_TRUE(first.load(kCollection, 0)) << "fonts-wqy-microhei is needed (tools/install-deps.sh)";
    EXPECT_TRUE(second.load(kCollection, 1));
    EXPECT_NE(first.glyphIndex(U'中'), 0);
    EXPECT_NE(second.glyphIndex(U'中'), 0);
    // The monospaced twin gives every ideograph and Latin letter one advance; the proportional face does not.
    EXPECT_NE(first.advance(first.glyphIndex(U'i')), first.advance(first.glyphIndex(U'W')));
    EXPECT_EQ(second.advance(second.glyphIndex(U'i')), second.advance(second.glyphIndex(U'W')));

    std::string error;
    EXPECT_FALSE(none.load(kCollection, 2, error));
    EXPECT_EQ(error, "has no face 2 (it holds 2)");
    EXPECT_FALSE(none.load(kCollection, -1, error));
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(none.glyphIndex(U'中'), 0);
}

TEST(FontFace, FilesThatAreNoFontAreRefusedWithTheirReason) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "is not a font file (0 bytes)"},
        {"text", "this is plain text, not a font", "is not a TrueType or OpenType font"},
        // A collection header that promises 1000 faces in a 16-byte file.
        {"short-ttc", std::string("ttcf\0\1\0\0\0\0\3\xe8\0\0\0\0", 16), "is a font collection cut short (16 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/tb_font_" + std::to_string(::getpid()) + "_" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        Font font;
        std::string error;
        EXPECT_FALSE(font.load(path, 0, error));
        EXPECT_EQ(error, c.error);
        std::remove(path.c_str());
    }
    Font missing;
    std::string error;
    EXPECT_FALSE(missing.load(dir + "/tb_no_such_font.ttf", 0, error));
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
}

TEST(FontFallback, ChineseComesFromTheCollectionReadAtTheFirstMiss) {
    LogCapture log;
    FontLibrary fonts(facesWithFallback(kCollection));
    ASSERT_TRUE(fonts.ok());
    // Latin and Cyrillic text never reads the 5 MB collection.
    for (char32_t c : std::u32string(U"Panzer Танк é 0123")) EXPECT_EQ(fonts.find(c, false).fontId, 0);
    EXPECT_EQ(fonts.find(U'A', true).fontId, 1);
    EXPECT_EQ(fonts.fallbacksLoaded(), 0);

    for (bool bold : {false, true}) {
        GlyphRef g = fonts.find(U'坦', bold);
        EXPECT_EQ(g.fontId, 2) << "bold " << bold;
        EXPECT_NE(g.index, 0);
        ASSERT_NE(g.font, nullptr);
        EXPECT_EQ(g.font->path(), kCollection);
    }
    EXPECT_EQ(fonts.fallbacksLoaded(), 1);
    EXPECT_EQ(fonts.find(U'，', false).fontId, 2); // full-width punctuation too

    const BakedGlyph* baked = fonts.bake(fonts.find(U'坦', false), 24);
    ASSERT_NE(baked, nullptr);
    EXPECT_GT(baked->size.x, 15.0f);
    EXPECT_GT(baked->size.y, 15.0f);
    EXPECT_EQ(log.count("ERROR"), 0);
}

// The collection has no bold cut: bold Chinese (button captions, titles) is thickened when baked, a
// glyph of its own beside the regular one.
TEST(FontFallback, BoldChineseIsThickenedAndBakedApart) {
    FontLibrary fonts(facesWithFallback(kCollection));
    GlyphRef regular = fonts.find(U'继', false), bold = fonts.find(U'继', true);
    EXPECT_FALSE(regular.embolden);
    EXPECT_TRUE(bold.embolden);
    EXPECT_FALSE(fonts.find(U'A', true).embolden); // DejaVu has its own bold
    auto inkOf = [&](const BakedGlyph& g) {
        const UiTexture& atlas = fonts.atlas();
        int x0 = static_cast<int>(g.uvMin.x * atlas.width + 0.5f),
            y0 = static_cast<int>(g.uvMin.y * atlas.height + 0.5f);
        long ink = 0;
        for (int y = 0; y < static_cast<int>(g.size.y); ++y)
            for (int x = 0; x < static_cast<int>(g.size.x); ++x)
                ink += atlas.pixels[static_cast<size_t>(y0 + y) * atlas.width + (x0 + x)];
        return ink;
    };
    const BakedGlyph thin = *fonts.bake(regular, 32);
    const BakedGlyph thick = *fonts.bake(bold, 32);
    EXPECT_EQ(thick.size.x, thin.size.x + 2); // 1/16 em at 32 px
    EXPECT_EQ(thick.size.y, thin.size.y);
    EXPECT_NE(thick.uvMin, thin.uvMin);
    EXPECT_GT(inkOf(thick), inkOf(thin) * 5 / 4);
}

TEST(FontFallback, AnUnreadableFallbackLogsOnceAndShowsBoxes) {
    const std::string missing = ::testing::TempDir() + "/tb_no_cjk_font_" + std::to_string(::getpid()) + ".ttc";
    LogCapture log;
    FontLibrary fonts(facesWithFallback(missing));
    for (char32_t c : std::u32string(U"任务一坦克")) {
        GlyphRef g = fonts.find(c, false);
        EXPECT_EQ(g.fontId, 0);
        EXPECT_EQ(g.index, 0); // the primary's missing-glyph box
        ASSERT_NE(g.font, nullptr);
        EXPECT_NE(fonts.bake(g, 20), nullptr);
    }
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("U+4EFB"), std::string::npos) << line; // 任, the first character that needed it
    EXPECT_NE(line.find(missing + ": file not found"), std::string::npos) << line;
    EXPECT_NE(line.find("fonts-wqy-microhei"), std::string::npos) << line;
    EXPECT_EQ(fonts.find(U'A', false).fontId, 0);
}

TEST(FontFallback, ACharacterNoFaceHasIsLoggedOnceEach) {
    LogCapture log;
    FontLibrary fonts(facesWithFallback(kCollection));
    const char32_t privateUse[] = {0xE000, 0xE001, 0xE000, 0xE001};
    for (char32_t c : privateUse) EXPECT_EQ(fonts.find(c, false).index, 0);
    EXPECT_EQ(log.count("ERROR: fonts: no font has U+E000; it shows as a box"), 1);
    EXPECT_EQ(log.count("ERROR: fonts: no font has U+E001; it shows as a box"), 1);
    // The log is bounded however many different characters are missing.
    for (char32_t c = 0xE100; c < 0xE200; ++c) fonts.find(c, false);
    EXPECT_LE(log.lines().size(), 9u);
}

TEST(FontFallback, ChineseWrapsBetweenCharactersButNeverBeforeAClosingMark) {
    ASSERT_NE(FontLibrary::instance().find(U'中', false).index, 0) << "fonts-wqy-microhei is needed";
    TextLayoutSettings s;
    s.fontSize = 20.0f;
    auto lines = [&](const std::string& text, float width) {
        s.boxSize = glm::vec2(width, 200.0f);
        TextLayoutResult r = layoutText(parseRichText(text), s);
        std::vector<std::string> out;
        for (size_t i = 0; i < r.lines.size(); ++i) out.push_back(r.lineUtf8(i));
        return out;
    };
    using Lines = std::vector<std::string>;
    // Every ideograph of the collection's face is one em wide: 20 units here.
    EXPECT_EQ(lines("摧毁所有敌军坦克", 90.0f), (Lines{"摧毁所有", "敌军坦克"}));
    // "，" may not start a line, so the character before it moves down with it.
    EXPECT_EQ(lines("在卡车抵，达基地", 90.0f), (Lines{"在卡车", "抵，达基", "地"}));
    // "（" may not end one.
    EXPECT_EQ(lines("任务（一）开始", 90.0f), (Lines{"任务", "（一）开", "始"}));
    // A Latin word next to ideographs stays whole.
    EXPECT_EQ(lines("任务Mission", 100.0f), (Lines{"任务", "Mission"}));
}

} // namespace
} // namespace tb
