#pragma once
// One TrueType or OpenType face read with stb_truetype: glyph lookup and metrics in font units. A
// collection file (.ttc) holds several faces; `faceIndex` picks one. The file is mapped, not read:
// only the tables and glyphs in use take memory (a CJK fallback face is 5 MB, of which a screen of
// Chinese touches a fraction).
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace tb {

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // False (with the reason in `error`) when the file cannot be read, is not a font, or has no face
    // `faceIndex`.
    bool load(const std::string& path, int faceIndex = 0);
    bool load(const std::string& path, int faceIndex, std::string& error);
    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }

    int glyphIndex(char32_t codepoint) const; // 0: the face has no such glyph
    // Scale from font units to a size in which one em is `emSize` units.
    float scaleForEm(float emSize) const;
    // Font units.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; } // negative
    int lineGap() const { return lineGap_; }
    int advance(int glyph) const;
    int kerning(int glyphA, int glyphB) const;

    const stbtt_fontinfo& info() const { return *info_; }

private:
    void release();

    std::unique_ptr<stbtt_fontinfo> info_;
    const unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;             // bytes_ is a mapping of the file, else it points into copy_
    std::vector<unsigned char> copy_; // the file read whole, where it cannot be mapped
    std::string path_;
    bool loaded_ = false;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

} // namespace tb
