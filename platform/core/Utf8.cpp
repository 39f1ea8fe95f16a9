/*
 * Validates UTF-8 in one pass, decoding each sequence to judge its code point; empty text is
 * valid.
 */
#include "platform/core/Utf8.h"

namespace tb {

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int more;
        // least is the smallest code point that needs this length: C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong.
        char32_t code, least;
        if ((lead & 0xE0) == 0xC0) more = 1, code = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) more = 2, code = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) more = 3, code = lead & 0x07, least = 0x10000;
        else return false; // a continuation byte without a lead, or 0xF8..0xFF
        // Checked before the loop, which reads that many bytes.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            code = (code << 6) | (*p & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    return true;
}

} // namespace tb
