/*
 * Lays out decoded characters in three passes: measure each one, gather them into lines, then
 * align the lines and write out positioned glyphs. The passes share character indices, so the
 * measurements run parallel to the input, and a line holds indices with pen positions relative to
 * its own start. Only the last pass adds the box alignment.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <string_view>

namespace tb {

std::string TextLayoutResult::lineUtf8(size_t index) const {
    return index < lines.size() ? encodeUtf8(lines[index].text) : std::string();
}

namespace {

struct Measured {
    GlyphRef glyph;
    float advance = 0.0f; // including the kerning with the character before it in the same word
};

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Chinese and Japanese text has no spaces: a line may break beside any ideograph or kana.
bool isIdeographic(char32_t c) {
    // Hangul syllables are outside these ranges, so Korean text wraps at its spaces like Latin
    // text.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation that must not start a line (closing marks) or end one (opening marks).
bool closesPhrase(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、：；！？）」』】》〉”’…·%,.:;!?)]}";
    return kClosing.find(c) != std::u32string_view::npos;
}
bool opensPhrase(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【《〈“‘([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

bool mayBreakBetween(char32_t before, char32_t after) {
    // Between "中" and "文" a line may break, and between "A" and "中" too, but not between "中" and
    // "，" or between "（" and "中".
    return (isIdeographic(before) || isIdeographic(after)) && !closesPhrase(after) && !opensPhrase(before);
}

} // namespace

TextLayoutResult layoutText(const std::vector<RichChar>& chars, const TextLayoutSettings& s) {
    TextLayoutResult result;
    FontLibrary& fonts = FontLibrary::instance();
    if (chars.empty() || !fonts.ok() || s.fontSize <= 0.0f) return result;

    const Font& lineFont = fonts.primary(s.bold);
    float lineScale = lineFont.scaleForEm(s.fontSize);
    float ascent = lineFont.ascent() * lineScale;
    // descent is subtracted because it is negative below the baseline. The primary font sets the
    // height for all lines, so a glyph from another font does not change the spacing.
    result.lineHeight = (lineFont.ascent() - lineFont.descent() + lineFont.lineGap()) * lineScale;

    std::vector<Measured> m(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i].codepoint;
        if (c == U'\n' || c == U'\r') continue;
        GlyphRef g = fonts.find(c == U'\t' ? U' ' : c, s.bold || chars[i].bold);
        // Taken from the glyph's own font, which need not be the primary one.
        float scale = g.font->scaleForEm(s.fontSize);
        float advance = g.font->advance(g.index) * scale;
        if (c == U'\t') advance *= 4.0f;
        if (i > 0 && m[i - 1].glyph.font == g.font && !isSpace(c) && !isSpace(chars[i - 1].codepoint))
            advance += g.font->kerning(m[i - 1].glyph.index, g.index) * scale;
        m[i] = {g, advance};
    }

    // Lines as lists of character indices with their x positions.
    struct Line {
        std::vector<std::pair<size_t, float>> items;
        float width = 0.0f; // pen position after the last non-space
        float pen = 0.0f;
    };
    std::vector<Line> lines;
    bool limit = s.wrap && s.boxSize.x > 0.0f;
    // The slack keeps rounding from wrapping text in a box made exactly as wide as it.
    float maxWidth = s.boxSize.x + 1e-3f;

    size_t i = 0;
    // Reaching i == chars.size() is intended: text ending in a newline, such as "a\n", gets a
    // second, empty line.
    while (i <= chars.size()) {
        // One hard line: [i, end).
        size_t end = i;
        while (end < chars.size() && chars[end].codepoint != U'\n') ++end;
        Line line;
        // Tells spaces after a wrap, which are dropped, from indentation at the start of a hard
        // line, which is kept.
        bool lineBroken = false; // the current line follows a wrap inside this hard line
        auto commit = [&] {
            lines.push_back(std::move(line));
            line = Line{};
            lineBroken = true;
        };
        auto place = [&](size_t k) {
            line.items.push_back({k, line.pen});
            line.pen += m[k].advance;
        };
        size_t k = i;
        while (k < end) {
            if (chars[k].codepoint == U'\r') {
                ++k;
                continue;
            }
            // A token is a run of spaces, or of other characters up to the next permitted break:
            // "ab中，文 c" splits into "ab", "中，", "文", a space and "c".
            size_t tokenEnd = k;
            bool spaces = isSpace(chars[k].codepoint);
            float tokenWidth = 0.0f;
            while (tokenEnd < end && isSpace(chars[tokenEnd].codepoint) == spaces &&
                   chars[tokenEnd].codepoint != U'\r') {
                tokenWidth += m[tokenEnd++].advance;
                if (!spaces && tokenEnd < end &&
                    mayBreakBetween(chars[tokenEnd - 1].codepoint, chars[tokenEnd].codepoint))
                    break;
            }
            if (spaces) {
                // Spaces at a wrap point vanish; elsewhere they take their room.
                if (!(lineBroken && line.items.empty()))
                    for (size_t c = k; c < tokenEnd; ++c) place(c);
            } else {
                if (limit && !line.items.empty() && line.pen + tokenWidth > maxWidth) {
                    // Drop the spaces before the break.
                    while (!line.items.empty() && isSpace(chars[line.items.back().first].codepoint))
                        line.items.pop_back();
                    commit();
                }
                for (size_t c = k; c < tokenEnd; ++c) {
                    // Splits a token wider than the box: at 20 units a character, a width of 50
                    // takes two a line. The check for an empty line puts at least one character on
                    // each, however narrow the box.
                    if (limit && !line.items.empty() && line.pen + m[c].advance > maxWidth) commit();
                    place(c);
                    // Updated only here, so trailing spaces never count towards the width used for
                    // alignment.
                    line.width = line.pen;
                }
            }
            k = tokenEnd;
        }
        lines.push_back(std::move(line));
        i = end + 1;
        if (end == chars.size()) break;
    }

    int column = s.alignment % 3, row = s.alignment / 3;
    result.height = static_cast<float>(lines.size()) * result.lineHeight;
    // Negative when the text is taller than the box: centred, a height of 120 in a box of 100
    // starts at -10 and overflows equally at both ends.
    float top = row == 0 ? 0.0f : row == 1 ? (s.boxSize.y - result.height) * 0.5f : s.boxSize.y - result.height;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& l = lines[li];
        TextLine out;
        out.width = l.width;
        out.x = column == 0 ? 0.0f : column == 1 ? (s.boxSize.x - l.width) * 0.5f : s.boxSize.x - l.width;
        out.baseline = top + static_cast<float>(li) * result.lineHeight + ascent;
        for (auto& [index, x] : l.items) {
            out.text.push_back(chars[index].codepoint);
            PlacedGlyph g;
            g.glyph = m[index].glyph;
            g.codepoint = chars[index].codepoint;
            g.pen = glm::vec2(out.x + x, out.baseline);
            g.hasColor = chars[index].hasColor;
            g.color = chars[index].color;
            result.glyphs.push_back(g);
        }
        result.lines.push_back(std::move(out));
    }
    return result;
}

} // namespace tb
