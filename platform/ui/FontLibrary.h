#pragma once
// The faces text is set in (DejaVu Sans regular and bold, then fallbacks for scripts DejaVu lacks)
// and the glyph atlas: one RGBA texture (white, coverage in alpha) that glyphs are baked into at
// the pixel sizes they are drawn at, packed in shelves. When the atlas is full it grows, and at its
// largest it is emptied and refilled (its generation changes, so callers rebuild their quads).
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
};

struct BakedGlyph {
    glm::vec2 offset{0.0f}; // top-left of the bitmap from the pen on the baseline, pixels, y down
    glm::vec2 size{0.0f};   // pixels; zero for blanks
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

class FontLibrary {
public:
    static FontLibrary& instance();

    // False when not even the regular face could be read (text then lays out empty).
    bool ok() const;
    const Font& primary(bool bold) const;
    // The first face (bold first when asked) that has the character; else the primary's missing glyph.
    GlyphRef find(char32_t codepoint, bool bold) const;

    // Bakes (once) a glyph at a pixel size per em. Null only when the glyph cannot fit at all.
    const BakedGlyph* bake(const GlyphRef& glyph, int pixelSize);
    const UiTexture& atlas() const { return atlas_; }
    std::uint32_t generation() const { return generation_; }
    size_t bakedCount() const { return baked_.size(); }

    static constexpr int kMaxAtlasSize = 2048;

private:
    FontLibrary();
    void resetAtlas(int size);
    bool allocate(int w, int h, int& x, int& y);

    std::vector<std::unique_ptr<Font>> fonts_; // 0 regular, 1 bold, then fallbacks
    UiTexture atlas_;
    std::unordered_map<std::uint64_t, BakedGlyph> baked_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint32_t generation_ = 1;
};

} // namespace tb
