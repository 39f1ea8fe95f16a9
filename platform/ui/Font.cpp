#include "platform/ui/Font.h"

#include <string>

#include <stb/stb_truetype.h>

#include "platform/core/FileRead.h"

namespace tb {

Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

bool Font::load(const std::string& path) {
    path_ = path;
    loaded_ = false;
    std::string bytes, error;
    if (!readRegularFile(path, bytes, error) || bytes.empty()) return false;
    data_.assign(bytes.begin(), bytes.end());
    int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info_.get(), data_.data(), offset)) return false;
    stbtt_GetFontVMetrics(info_.get(), &ascent_, &descent_, &lineGap_);
    loaded_ = true;
    return true;
}

int Font::glyphIndex(char32_t codepoint) const {
    return loaded_ ? stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint)) : 0;
}

float Font::scaleForEm(float emSize) const {
    return loaded_ ? stbtt_ScaleForMappingEmToPixels(info_.get(), emSize) : 0.0f;
}

int Font::advance(int glyph) const {
    if (!loaded_) return 0;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &bearing);
    return advance;
}

int Font::kerning(int glyphA, int glyphB) const {
    return loaded_ ? stbtt_GetGlyphKernAdvance(info_.get(), glyphA, glyphB) : 0;
}

} // namespace tb
