#include "platform/render/SpriteCover.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

constexpr int kBandRows = 4; // the software rasteriser shades blocks of 4x4 pixels
constexpr int kMinGap = 8;   // narrower clear gaps stay inside a rectangle (fewer, larger quads)

struct Span {
    int lo = 0, hi = 0; // source texels, half open
};

// For each drawn pixel along one axis, the source texels any of the ways of sampling may read:
// the scaled copy's tent (half-width one drawn pixel, at least one texel) and the bilinear and
// nearest filters (the two texels around the centre), with the edge clamped.
std::vector<Span> reach(int source, int drawn) {
    std::vector<Span> spans(static_cast<std::size_t>(drawn));
    const double scale = static_cast<double>(source) / static_cast<double>(drawn);
    const double radius = std::max(1.0, scale);
    for (int d = 0; d < drawn; ++d) {
        const double centre = (d + 0.5) * scale - 0.5;
        const int lo = static_cast<int>(std::floor(centre - radius));
        const int hi = static_cast<int>(std::ceil(centre + radius)) + 1;
        spans[static_cast<std::size_t>(d)] = {std::clamp(lo, 0, source - 1), std::clamp(hi, 1, source)};
    }
    return spans;
}

} // namespace

std::vector<CoverRect> spriteCover(const UiTexture& texture, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const int sw = texture.width, sh = texture.height;
    const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel(texture.format));
    // Without its pixels the texture is drawn as white (the renderer's stand-in): all of it shows.
    if (sw <= 0 || sh <= 0 || texture.pixels.size() < static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * bpp)
        return {CoverRect{0, 0, width, height}};
    const std::size_t alpha = bpp - 1;

    // Texels with any alpha, summed from the top left, so a block of them is counted at once.
    const std::size_t stride = static_cast<std::size_t>(sw) + 1;
    std::vector<int> sums(stride * (static_cast<std::size_t>(sh) + 1), 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x);
            const int shows = texture.pixels[i * bpp + alpha] > 0 ? 1 : 0;
            const std::size_t at = (static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1;
            sums[at] = shows + sums[at - 1] + sums[at - stride] - sums[at - stride - 1];
        }
    auto any = [&](Span xs, Span ys) {
        auto s = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]; };
        return s(xs.hi, ys.hi) - s(xs.lo, ys.hi) - s(xs.hi, ys.lo) + s(xs.lo, ys.lo) > 0;
    };
    const std::vector<Span> columns = reach(sw, width), rows = reach(sh, height);

    std::vector<CoverRect> cover;
    std::vector<CoverRect> open; // the last band's rectangles, grown downwards while the next band matches
    std::vector<CoverRect> band;
    std::vector<char> shows(static_cast<std::size_t>(width));
    for (int top = 0; top < height; top += kBandRows) {
        const int bottom = std::min(top + kBandRows, height);
        const Span ys{rows[static_cast<std::size_t>(top)].lo, rows[static_cast<std::size_t>(bottom - 1)].hi};
        for (int x = 0; x < width; ++x) shows[static_cast<std::size_t>(x)] = any(columns[static_cast<std::size_t>(x)], ys);
        band.clear();
        for (int x = 0; x < width;) {
            if (!shows[static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < width && shows[static_cast<std::size_t>(end)]) ++end;
            if (!band.empty() && x - band.back().x1 < kMinGap) band.back().x1 = end;
            else band.push_back({x, top, end, bottom});
            x = end;
        }
        const bool same = band.size() == open.size() &&
                          std::equal(band.begin(), band.end(), open.begin(), [](const CoverRect& a, const CoverRect& b) {
                              return a.x0 == b.x0 && a.x1 == b.x1;
                          });
        if (same) {
            for (CoverRect& r : open) r.y1 = bottom;
        } else {
            cover.insert(cover.end(), open.begin(), open.end());
            open = band;
        }
    }
    cover.insert(cover.end(), open.begin(), open.end());
    return cover;
}

} // namespace tb
