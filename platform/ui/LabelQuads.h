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

    // Appends the label's quads to `batch`, making them anew only when `key` or the atlas's
    // generation differs from the last time.
    void emit(const Key& key, const TextLayoutResult& layout, const Text& text, FontLibrary& fonts, UiBatch& batch);
    // The next emit makes them anew.
    void invalidate() { atlasGeneration_ = 0; }

private:
    Key key_;
    std::uint32_t atlasGeneration_ = 0;  // 0: none kept
    std::vector<UiQuad> quads_;          // colour left out
    std::vector<std::uint32_t> glyphOf_; // each quad's glyph in the layout
};

} // namespace tb
