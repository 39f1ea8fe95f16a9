#pragma once
// The glyph quads of one label as last drawn, kept while what they came from holds: the characters
// as set in the box (Text::layout), the pixel size the glyphs are baked at, where the box sits on
// the screen and the atlas they were baked into. Colours are worked out at every draw (fades and
// tints change them without moving a glyph).
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/UiDrawList.h"

namespace tb {

struct BakedGlyph;
class FontLibrary;
class Text;
struct TextLayoutResult;

class LabelQuads {
public:
    struct Key {
        std::uint64_t layoutSerial = 0; // Text::layoutSerial of the characters placed
        int pixelSize = 0;              // what the glyphs are baked at
        float ratio = 0.0f;             // output units per baked pixel
        float scale = 0.0f;             // output units per layout unit
        glm::vec2 origin{0.0f};         // the box's top left in output units
        bool world = false;             // world canvases leave pens where they fall, screens round them
        bool operator==(const Key&) const = default;
    };

    // Appends the label's quads to `batch`. The glyphs are looked up in the atlas again only when
    // the characters, their pixel size or the atlas's generation changed; the quads are placed
    // again only when anything in `key` changed (a label that moves, like a damage number rising).
    void emit(const Key& key, const TextLayoutResult& layout, const Text& text, FontLibrary& fonts, UiBatch& batch);
    // The next emit looks the glyphs up again.
    void invalidate() { atlasGeneration_ = 0; }

private:
    struct Glyph {
        std::uint32_t index = 0; // in the layout
        const BakedGlyph* baked = nullptr;
    };
    Key key_;
    std::uint32_t atlasGeneration_ = 0; // what the glyphs were found in; 0: none kept
    std::vector<Glyph> glyphs_;         // those with a bitmap
    bool placed_ = false;               // quads_ were made from key_ and glyphs_
    std::vector<UiQuad> quads_;         // colour left out
};

} // namespace tb
