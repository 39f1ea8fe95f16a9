/*
 * Converts between UTF-8 and code points, and turns marked-up text into one RichChar per shown
 * character. parseRichText() decodes first, then walks the code points with a stack of open
 * colours and a count of open bold tags, stamping the current state on each character it emits. A
 * tag it cannot use is not an error: its opening bracket is emitted and the rest goes through as
 * text.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <utility>

namespace tb {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow, with -1 for a byte that cannot
        // lead: 0xE2 shifted right by 4 is 0xE, so two follow.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) { // a stray continuation byte or a cut-off sequence
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; the loop below adds six from each following byte. E2
        // 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // kMinimum turns down overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach. Moving on by one byte, not by the whole sequence, lets a good character
        // right after a broken lead byte still be read.
        if (!valid || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Expects valid code points, such as decodeUtf8() yields, since the length is picked by size
// alone: 0x20AC lies below 0x10000 and becomes the three bytes E2 82 AC.
std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    unsigned rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},  {"white", 0xffffff}, {"red", 0xff0000},     {"green", 0x008000},  {"blue", 0x0000ff},
    {"yellow", 0xffff00}, {"cyan", 0x00ffff},  {"magenta", 0xff00ff}, {"orange", 0xffa500}, {"grey", 0x808080},
    {"gray", 0x808080},   {"lime", 0x00ff00},  {"purple", 0x800080},  {"brown", 0xa52a2a},
};

std::u32string_view view(const std::u32string& s, size_t from, size_t n) {
    return std::u32string_view(s).substr(from, n);
}

// `prefix` must be lower case, since only the text is lowered. A non-ASCII character is compared
// as 0, which keeps std::tolower within its range and matches no letter.
bool startsWithAscii(std::u32string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<int>(s[i] < 128 ? s[i] : 0)) != prefix[i]) return false;
    return true;
}

} // namespace

// `color` is written on success alone; a false return leaves it as it was.
bool parseColorValue(std::string_view v, glm::vec4& color) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float parts[4] = {1, 1, 1, 1};
        // Each pass reads the pair of digits after k: #FF8000 gives 255, 128 and 0 over 255, and
        // alpha stays 1 unless the nine-character form brings a fourth pair.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            int hi = hexDigit(v[k + 1]), lo = hexDigit(v[k + 2]);
            if (hi < 0 || lo < 0) return false;
            parts[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        color = glm::vec4(parts[0], parts[1], parts[2], parts[3]);
        return true;
    }
    for (const NamedColor& n : kNamedColors) {
        std::string_view name(n.name);
        if (name.size() != v.size()) continue;
        bool same = true;
        for (size_t i = 0; i < v.size() && same; ++i) same = std::tolower(static_cast<unsigned char>(v[i])) == name[i];
        if (same) {
            color = glm::vec4(((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f,
                              1.0f);
            return true;
        }
    }
    return false;
}

std::vector<RichChar> parseRichText(std::string_view text, bool markup) {
    std::u32string cps = decodeUtf8(text);
    std::vector<RichChar> out;
    out.reserve(cps.size());
    std::vector<glm::vec4> colors;
    int boldDepth = 0;
    auto emit = [&](char32_t cp) {
        RichChar rc;
        rc.codepoint = cp;
        rc.hasColor = !colors.empty();
        if (rc.hasColor) rc.color = colors.back();
        rc.bold = boldDepth > 0;
        out.push_back(rc);
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        if (!markup || cps[i] != U'<') {
            emit(cps[i]);
            continue;
        }
        size_t close = cps.find(U'>', i + 1);
        if (close == std::u32string::npos) {
            emit(cps[i]);
            continue;
        }
        std::u32string_view tag = view(cps, i + 1, close - i - 1);
        bool handled = false;
        if (startsWithAscii(tag, "color=")) {
            std::string value;
            bool ascii = true;
            for (char32_t c : tag.substr(6)) {
                // The narrowing cast below can turn a wider character into a letter (U+0172 into
                // 'r'), so a single non-ASCII character rules the value out.
                if (c >= 128) ascii = false;
                value.push_back(static_cast<char>(c));
            }
            glm::vec4 color;
            if (ascii && parseColorValue(value, color)) {
                colors.push_back(color);
                handled = true;
            }
        } else if (tag.size() == 6 && startsWithAscii(tag, "/color")) {
            // A closing tag with nothing open stays unhandled and so shows as text.
            if (!colors.empty()) {
                colors.pop_back();
                handled = true;
            }
        } else if (tag.size() == 1 && (tag[0] == U'b' || tag[0] == U'B')) {
            ++boldDepth;
            handled = true;
        } else if (tag.size() == 2 && startsWithAscii(tag, "/b")) {
            if (boldDepth > 0) {
                --boldDepth;
                handled = true;
            }
        }
        if (handled) {
            // Lands on the closing bracket, which the loop's own ++i then steps over.
            i = close;
        } else {
            emit(cps[i]); // shown as text; the rest of the tag follows as ordinary characters
        }
    }
    return out;
}

} // namespace tb
