#pragma once
// The faces text is set in (DejaVu Sans regular and bold, then fallbacks for scripts DejaVu lacks,
// such as Chinese) and the glyph atlas: one coverage texture (a byte a pixel, drawn white) that glyphs are
// baked into on first use at the pixel sizes they are drawn at, packed in shelves. When the atlas is
// full it grows, and at its largest it is emptied and refilled (its generation changes, so callers
// rebuild their quads).
//
// The fallback faces are read at the first character the primary face lacks, so a run in a Latin or
// Cyrillic language never holds the large CJK file. When none of them can be read, one error line
// names the files and the package to install, and such characters show as the primary's box glyph.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Font.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

struct GlyphRef {
    const Font* font = nullptr;
    int index = 0;
    int fontId = 0;
    bool embolden = false; // bold asked of a face without a bold cut (the fallbacks): thickened when baked
};

struct BakedGlyph {
    glm::vec2 offset{0.0f}; // top-left of the bitmap from the pen on the baseline, pixels, y down
    glm::vec2 size{0.0f};   // pixels; zero for blanks
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

// One face of a font file; `faceIndex` picks the face of a collection (.ttc).
struct FontFace {
    std::string path;
    int faceIndex = 0;
};

struct FontFaces {
    FontFace regular, bold;
    std::vector<FontFace> fallbacks; // tried in order for characters regular (or bold) lacks
    std::string fallbackPackage;     // the Debian package that installs the first fallback, for the log
};

class FontLibrary {
public:
    // The game's one library, with defaultFaces().
    static FontLibrary& instance();
    // The system fonts the game sets text in.
    static FontFaces defaultFaces();

    // A library of its own (tests and benchmarks; the game uses instance()).
    explicit FontLibrary(FontFaces faces);

    // False when not even the regular face could be read (text then lays out empty).
    bool ok() const;
    const Font& primary(bool bold) const;
    // The first face (bold first when asked, then regular, then the fallbacks) that has the character;
    // else the primary's missing glyph (index 0). Reads the fallbacks at the first miss. Bold
    // characters from a fallback are marked to be emboldened.
    GlyphRef find(char32_t codepoint, bool bold) const;
    // How many fallback faces are loaded (0 until a character needed them).
    int fallbacksLoaded() const;

    // Bakes (once) a glyph at a pixel size per em. Null only when the glyph cannot fit at all.
    const BakedGlyph* bake(const GlyphRef& glyph, int pixelSize);
    const UiTexture& atlas() const { return atlas_; }
    std::uint32_t generation() const { return generation_; }
    size_t bakedCount() const { return baked_.size(); }

    static constexpr int kMaxAtlasSize = 2048;

private:
    void resetAtlas(int size);
    bool allocate(int w, int h, int& x, int& y);
    void loadFallbacks(char32_t firstMissing) const;
    void reportMissing(char32_t codepoint) const;

    FontFaces faces_;
    mutable std::vector<std::unique_ptr<Font>> fonts_; // 0 regular, 1 bold, then fallbacks (read on demand)
    mutable bool fallbacksTried_ = false;
    mutable std::vector<char32_t> reportedMissing_; // characters no face has, logged once each
    UiTexture atlas_;
    std::unordered_map<std::uint64_t, BakedGlyph> baked_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint32_t generation_ = 1;
};

} // namespace tb
