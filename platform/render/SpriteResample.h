#pragma once
// A sprite scaled once on the CPU to the size it is drawn at, so that the GPU samples it texel for
// pixel with the nearest filter: a software rasteriser pays several times a flat fill for every
// bilinearly filtered pixel, and the big touch controls are drawn every frame. Pure (no GL).
#include <cstdint>
#include <vector>

namespace tb {

// RGBA8 (straight alpha, rows top to bottom) from `src` (sw x sh) to dw x dh. Each output pixel is
// a tent-weighted average of the source around its centre, as wide as one output pixel (so
// enlarging is bilinear and shrinking averages every source pixel it covers). Colours are averaged
// weighted by their alpha, so transparent texels never tint the edges. Empty when a size is not
// positive or `src` is too short.
std::vector<std::uint8_t> resampleSprite(const std::vector<std::uint8_t>& src, int sw, int sh, int dw, int dh);

} // namespace tb
