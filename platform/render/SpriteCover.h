#pragma once
// Where a sprite drawn whole at a given size can show: a few disjoint rectangles of its drawn
// pixels, outside of which every pixel is fully transparent. Round controls (the stick's ring, the
// fire button, the crosshair) drawn as one quad would shade every clear corner and hollow; a
// software rasteriser shades each pixel a triangle covers, discarded or not, so drawing only these
// rectangles gives the same picture for fewer pixels. Pure (no GL).
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/UiDrawList.h"

namespace tb {

struct CoverRect {
    int x0 = 0, y0 = 0; // drawn pixels, from the top left, inclusive
    int x1 = 0, y1 = 0; // exclusive
    bool operator==(const CoverRect&) const = default;
};

// The cover of `texture` drawn at `width` x `height` pixels, sampled either from the copy scaled
// to that size (SpriteResample.h) or from the original through the bilinear or the nearest filter:
// a drawn pixel outside it reads no texel with any alpha. The rectangles follow the screen's 4x4
// blocks (a block two triangles touch is shaded twice) in bands as tall as the outline allows;
// narrow clear gaps stay inside, so a ring is a handful of quads.
// The whole quad when the rectangles would not shade clearly fewer blocks. Empty when nothing shows (a fully clear texture, no pixels or a size that is not positive).
// `phase`: the screen pixel the drawn top left lands on (its blocks' grid; only its remainder
// by the block counts).
std::vector<CoverRect> spriteCover(const UiTexture& texture, int width, int height, glm::ivec2 phase = glm::ivec2(0));

} // namespace tb
