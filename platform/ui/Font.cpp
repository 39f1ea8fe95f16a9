#include "platform/ui/Font.h"

#include <string>

#include <stb/stb_truetype.h>

#include "platform/core/FileRead.h"

namespace tb {

Font::Font() : info_(std::make_unique<stbtt_fontinfo>()) {}
Font::~Font() = default;

bool Font::load(const std::string& path, int faceIndex) {
    std::string error;
    return load(path, faceIndex, error);
}

bool Font::load(const std::string& path, int faceIndex, std::string& error) {
    path_ = path;
    loaded_ = false;
    data_.clear();
    if (!readRegularFile(path, data_, error)) return false;
    // stb_truetype trusts the tables' offsets, so a file too short for the header is refused here.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
    if (data_.size() < 12) {
        error = "is not a font file (" + std::to_string(data_.size()) + " bytes)";
        return false;
    }
    int faces = stbtt_GetNumberOfFonts(bytes);
    if (faces <= 0) {
        error = "is not a TrueType or OpenType font";
        return false;
    }
    if (faces > 1 && data_.size() < 12 + 4 * static_cast<size_t>(faces)) {
        error = "is a font collection cut short (" + std::to_string(data_.size()) + " bytes)";
        return false;
    }
    int offset = faceIndex >= 0 && faceIndex < faces ? stbtt_GetFontOffsetForIndex(bytes, faceIndex) : -1;
    if (offset < 0 || static_cast<size_t>(offset) + 12 > data_.size()) {
        error = "has no face " + std::to_string(faceIndex) + " (it holds " + std::to_string(faces) + ")";
        return false;
    }
    if (!stbtt_InitFont(info_.get(), bytes, offset)) {
        error = "face " + std::to_string(faceIndex) + " lacks the tables of a font";
        return false;
    }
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
