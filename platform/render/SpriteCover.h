#pragma once
// Where a sprite drawn whole at a given size can show: a few disjoint rectangles of its drawn
// pixels, outside of which every pixel is fully transparent. A software rasteriser shades every
// pixel a triangle covers, discarded or not, so a thin or hollow sprite drawn as one quad (the
// fire button's crosshair, the threat arrows) pays for all its clear texels; drawn as these
// rectangles it gives the same picture for fewer pixels. Pure (no GL).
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
// blocks, in bands as tall as the outline allows, and narrow clear gaps stay inside: a block that
// two triangles touch is shaded twice, so every rectangle's diagonal costs a row of blocks. When
// that would not shade clearly fewer blocks than the one quad (a disc, whose clear corners are a
// fifth of it), the cover is the whole quad. Empty when nothing shows. `phase`: the screen pixel
// the drawn top left lands on (only its remainder by the block counts).
std::vector<CoverRect> spriteCover(const UiTexture& texture, int width, int height, glm::ivec2 phase = glm::ivec2(0));

} // namespace tb
