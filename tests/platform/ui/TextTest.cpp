/*
 * Tests the text pipeline in the order text passes through it: UTF-8 decoding, markup parsing into
 * RichChar, layout into lines and placed glyphs, and baking glyphs into the atlas. Expected widths
 * are measured with the same layout code instead of being written as pixel numbers, so the
 * wrapping and alignment cases follow the font's metrics. The layout tests share the single
 * FontLibrary instance and need it to have loaded its font.
 */
#include <gtest/gtest.h>

#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace tb {
namespace {

// Drops the styling and re-encodes the characters, so a parse result can be compared with an
// ordinary string literal.
std::string plain(const std::vector<RichChar>& chars) {
    std::u32string s;
    for (const RichChar& c : chars) s.push_back(c.codepoint);
    return encodeUtf8(s);
}

// "x" for characters outside colour tags, else the first letter of the colour's largest channel.
std::string colours(const std::vector<RichChar>& chars) {
    // The result has one letter for each decoded character, so it lines up with the output of
    // plain() by character, not by byte. On equal channels red wins over green and green over
    // blue.
    std::string out;
    for (const RichChar& c : chars) {
        if (!c.hasColor) out.push_back('x');
        else if (c.color.r >= c.color.g && c.color.r >= c.color.b) out.push_back('r');
        else if (c.color.g >= c.color.b) out.push_back('g');
        else out.push_back('b');
    }
    return out;
}

// Each case checks the visible text and the colour of each character together. A tag that isn't
// accepted has to survive as uncoloured text: "</color>x" gives nine x's, one for each character
// shown.
TEST(RichText, ColourTagsNestAndUnknownTagsStayText) {
    struct Case {
        const char* input;
        const char* text;
        const char* colours;
    };
    const Case cases[] = {
        {"plain", "plain", "xxxxx"},
        {"a<color=#FF0000>bc</color>d", "abcd", "xrrx"},
        {"<color=#ff0000>r<color=#00FF00>g</color>r</color>x", "rgrx", "rgrx"},
        {"<color=#0000ffcc>b</color>", "b", "b"},
        {"<color=red>r</color><color=\"#00ff00\">g</color>", "rg", "rg"},
        {"<i>it</i>", "<i>it</i>", "xxxxxxxxx"},
        {"</color>x", "</color>x", "xxxxxxxxx"},                                           // nothing open: shown
        {"<color=#12345>x</color>", "<color=#12345>x</color>", "xxxxxxxxxxxxxxxxxxxxxxx"}, // bad value
        {"<color=#00ff00>open", "open", "gggg"},                                           // runs to the end
        {"a < b > c", "a < b > c", "xxxxxxxxx"},
        {"1 <2", "1 <2", "xxxx"},
        {"<b>B</b>", "B", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<RichChar> chars = parseRichText(c.input);
        EXPECT_EQ(plain(chars), c.text);
        EXPECT_EQ(colours(chars), c.colours);
    }
    // Markup off: tags are text.
    EXPECT_EQ(plain(parseRichText("<color=#ff0000>a</color>", false)), "<color=#ff0000>a</color>");
    // The colour's value itself, alpha included.
    std::vector<RichChar> a = parseRichText("<color=#336699CC>a</color>");
    // Channels are hex bytes divided by 255, so 33 becomes 51 / 255 = 0.2. The test covers an
    // eight-digit value, where the last pair is alpha.
    EXPECT_NEAR(a[0].color.r, 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(a[0].color.b, 0x99 / 255.0f, 1e-6f);
    EXPECT_NEAR(a[0].color.a, 0xCC / 255.0f, 1e-6f);
    EXPECT_TRUE(parseRichText("<b>B</b>")[0].bold);
}

TEST(RichText, Utf8DecodesLatinCyrillicAndReplacesBrokenBytes) {
    EXPECT_EQ(decodeUtf8("Aé"), (std::u32string{U'A', U'é'}));
    EXPECT_EQ(decodeUtf8("Привет"), std::u32string(U"Привет"));
    EXPECT_EQ(decodeUtf8("€𝄞"), (std::u32string{0x20AC, 0x1D11E}));
    // The literal is split because a hex escape takes every hex digit that follows. Written in one
    // piece, the b would become part of the escape instead of a separate letter.
    EXPECT_EQ(decodeUtf8("a\xff"
                         "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(decodeUtf8("\xc3"), (std::u32string{0xFFFD}));                         // cut off
    // These two bytes would spell U+002F, which fits in one byte. UTF-8 forbids the longer form,
    // and each byte is replaced separately, giving two replacement characters.
    EXPECT_EQ(decodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD, 0xFFFD}));             // overlong
    // The three bytes would decode to U+D800, a UTF-16 surrogate half that is not a valid
    // character by itself.
    EXPECT_EQ(decodeUtf8("\xed\xa0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD})); // surrogate
    EXPECT_EQ(encodeUtf8(decodeUtf8("Привет €𝄞")), "Привет €𝄞");
}

class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no layout is attempted
    // without a font.
    void SetUp() override { ASSERT_TRUE(FontLibrary::instance().ok()) << "DejaVu Sans is needed"; }
    // Lays out at font size 20 in a box 200 high; the vertical alignment checks depend on that
    // height.
    static TextLayoutResult lay(const std::string& text, float width, int alignment = 0, bool wrap = true) {
        TextLayoutSettings s;
        s.fontSize = 20.0f;
        s.boxSize = glm::vec2(width, 200.0f);
        s.alignment = alignment;
        s.wrap = wrap;
        return layoutText(parseRichText(text), s);
    }
    // Turns wrapping off so the whole text is measured as one line. The text must not be empty:
    // layout then yields no lines and at(0) throws.
    static float widthOf(const std::string& text) { return lay(text, 0.0f, 0, false).lines.at(0).width; }
    static std::vector<std::string> lines(const TextLayoutResult& r) {
        std::vector<std::string> out;
        for (size_t i = 0; i < r.lines.size(); ++i) out.push_back(r.lineUtf8(i));
        return out;
    }
};

using Lines = std::vector<std::string>;

// Box widths are set just above or below a measured width, so each case sits close to the point
// where the wrap changes. At half a pixel under "hello world", for instance, "world" has to move
// down and join "foo".
TEST_F(TextLayoutTest, WrapsAtSpacesBreaksLongWordsAndKeepsHardBreaks) {
    float helloWorld = widthOf("hello world");
    float hello = widthOf("hello");
    float world = widthOf("world");
    ASSERT_GT(helloWorld, std::max(hello, world));
    struct Case {
        const char* text;
        float width;
        Lines expected;
    };
    const Case cases[] = {
        {"hello world foo", helloWorld + 0.5f, {"hello world", "foo"}},
        {"hello world foo", helloWorld - 0.5f, {"hello", "world foo"}},
        {"hello world foo", world + 0.5f, {"hello", "world", "foo"}},
        {"hello   world", std::max(hello, world) + 1.0f, {"hello", "world"}}, // spaces at the wrap vanish
        {"hello world", world - 1.0f, {"hello", "worl", "d"}},                // a word too long breaks
        {"a\nb", 1000.0f, {"a", "b"}},
        {"a\n\nb", 1000.0f, {"a", "", "b"}},
        {"end\n", 1000.0f, {"end", ""}},
        {"abcdefghij", widthOf("abcde") + 0.25f, {"abcde", "fghij"}},
        {"hello <color=#ff0000>world</color>", helloWorld + 0.5f, {"hello world"}}, // tags take no room
        {"hello world", 0.0f, {"hello world"}},                                     // no width: no wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lines(lay(c.text, c.width)), c.expected);
    }
    // The box is only as wide as "hello", yet the text stays on one line because wrapping is off.
    EXPECT_EQ(lines(lay("hello world foo", hello, 0, false)), (Lines{"hello world foo"}));
    // Empty text has no lines at all, whereas a line break does create empty ones: "end\n" gives
    // two lines, the second empty.
    EXPECT_TRUE(lay("", 100.0f).lines.empty());
}

TEST_F(TextLayoutTest, AlignsLinesInTheBox) {
    float w = widthOf("ab");
    struct Case {
        int alignment;
        float x;
    };
    // In these cases the column is the alignment modulo 3: 0 is left, 1 and 4 are centred, 2 and 8
    // are right. The line's x and its first glyph's pen must agree.
    for (Case c : {Case{0, 0.0f}, Case{1, (300.0f - w) / 2}, Case{2, 300.0f - w}, Case{4, (300.0f - w) / 2},
                   Case{8, 300.0f - w}}) {
        TextLayoutResult r = lay("ab", 300.0f, c.alignment);
        EXPECT_NEAR(r.lines[0].x, c.x, 1e-3f) << "alignment " << c.alignment;
        EXPECT_NEAR(r.glyphs[0].pen.x, c.x, 1e-3f);
    }
    // Vertically: upper starts at the top, middle centres the block, lower ends at the bottom.
    TextLayoutResult upper = lay("a\nb", 300.0f, 0), middle = lay("a\nb", 300.0f, 4), lower = lay("a\nb", 300.0f, 7);
    // Two lines make the block. The first baseline moves down by half of the free height when
    // centred and by all of it at the bottom, so comparing against the upper layout cancels the
    // font's ascent.
    float block = 2 * upper.lineHeight;
    EXPECT_GT(upper.lineHeight, 20.0f); // DejaVu: about 1.16 em
    EXPECT_NEAR(middle.lines[0].baseline - upper.lines[0].baseline, (200.0f - block) / 2, 1e-3f);
    EXPECT_NEAR(lower.lines[0].baseline - upper.lines[0].baseline, 200.0f - block, 1e-3f);
    EXPECT_NEAR(upper.lines[1].baseline - upper.lines[0].baseline, upper.lineHeight, 1e-3f);
}

TEST_F(TextLayoutTest, CyrillicAndAccentedLettersHaveGlyphs) {
    for (const char* word : {"Привет", "Größe", "café"}) {
        TextLayoutResult r = lay(word, 1000.0f);
        ASSERT_FALSE(r.glyphs.empty());
        // Glyph index 0 is the font's missing-glyph entry, so any other index means the letter was
        // really found.
        for (const PlacedGlyph& g : r.glyphs) EXPECT_NE(g.glyph.index, 0) << word;
        EXPECT_GT(r.lines[0].width, 0.0f);
    }
}

TEST_F(TextLayoutTest, BoldIsWiderAndGlyphsBakeIntoTheAtlas) {
    TextLayoutSettings s;
    s.fontSize = 20.0f;
    float regular = layoutText(parseRichText("Bold"), s).lines[0].width;
    s.bold = true;
    float bold = layoutText(parseRichText("Bold"), s).lines[0].width;
    EXPECT_GT(bold, regular);

    FontLibrary& fonts = FontLibrary::instance();
    GlyphRef g = fonts.find(U'A', false);
    const BakedGlyph* a = fonts.bake(g, 32);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->size.x, 10.0f);
    EXPECT_GT(a->size.y, 15.0f);
    EXPECT_LT(a->offset.y, 0.0f); // above the baseline
    // Coverage went into the atlas, a byte a pixel, at the glyph's place.
    const UiTexture& atlas = fonts.atlas();
    ASSERT_EQ(atlas.format, UiPixelFormat::Coverage8);
    ASSERT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height));
    // UVs are fractions of the atlas, so multiplying by its width and height gives the pixel where
    // the glyph's rectangle starts.
    int x0 = static_cast<int>(a->uvMin.x * atlas.width), y0 = static_cast<int>(a->uvMin.y * atlas.height);
    int covered = 0;
    // Counts pixels more than half covered. Atlas rows are atlas.width bytes apart, hence the row
    // index times the width plus the column.
    for (int y = 0; y < static_cast<int>(a->size.y); ++y)
        for (int x = 0; x < static_cast<int>(a->size.x); ++x)
            covered += atlas.pixels[static_cast<size_t>(y0 + y) * atlas.width + (x0 + x)] > 128;
    EXPECT_GT(covered, 20);
    // The same glyph at the same size must return the same pointer, which shows that the second
    // call reuses the first entry.
    EXPECT_EQ(fonts.bake(g, 32), a); // baked once
}

} // namespace
} // namespace tb
