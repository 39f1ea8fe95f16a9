#pragma once
// UTF-8 decoding and the rich-text markup of labels: <color=#RRGGBB>...</color> (also #RRGGBBAA and
// a few colour names), nestable, and <b>...</b>. A tag that is not understood, or a closing tag
// with nothing open, is shown as text; a colour left open runs to the end.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace tb {

struct RichChar {
    char32_t codepoint = 0;
    bool hasColor = false; // inside a colour tag
    glm::vec4 color{1.0f};
    bool bold = false;
};

// Invalid sequences decode as U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// Plain text when `markup` is false.
std::vector<RichChar> parseRichText(std::string_view text, bool markup = true);

// "#RRGGBB", "#RRGGBBAA" or a colour name; false when it is neither.
bool parseColorValue(std::string_view value, glm::vec4& color);

} // namespace tb
