#pragma once
// Setting a label's characters in its box: line breaks at "\n", word wrapping at spaces and beside
// Chinese or Japanese characters (never before a closing mark such as "，" or after an opening one; a
// word longer than the box breaks between characters), alignment in nine positions. All in layout
// units, measured from the box's top-left corner with y down; the pixels come later.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"

namespace tb {

struct TextLayoutSettings {
    float fontSize = 24.0f; // em size, layout units
    bool bold = false;
    bool wrap = true;
    int alignment = 4; // Text::Alignment: row * 3 + column (upper/middle/lower, left/center/right)
    glm::vec2 boxSize{0.0f};
};

struct PlacedGlyph {
    GlyphRef glyph;
    char32_t codepoint = 0;
    glm::vec2 pen{0.0f}; // x of the pen and y of the baseline
    bool hasColor = false;
    glm::vec4 color{1.0f};
};

struct TextLine {
    std::u32string text; // the characters on the line (without the break)
    float x = 0.0f;      // left edge after alignment
    float width = 0.0f;  // without trailing spaces
    float baseline = 0.0f;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs; // visible and blank characters alike, line by line
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;
    float height = 0.0f; // lines x line height
    std::string lineUtf8(size_t index) const;
};

TextLayoutResult layoutText(const std::vector<RichChar>& chars, const TextLayoutSettings& settings);

} // namespace tb
