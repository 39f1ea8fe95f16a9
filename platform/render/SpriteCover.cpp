#include "platform/render/SpriteCover.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

constexpr int kBlock = 4;           // the software rasteriser shades the screen in blocks of 4x4 pixels
constexpr int kMinGap = 4 * kBlock; // narrower clear gaps stay inside a rectangle (fewer, larger quads)
constexpr int kBandSlack = 3 * kBlock;
constexpr double kWorthIt = 0.85;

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

std::vector<CoverRect> spriteCover(const UiTexture& texture, int width, int height, glm::ivec2 phase) {
    if (width <= 0 || height <= 0) return {};
    const std::vector<CoverRect> whole{CoverRect{0, 0, width, height}};
    const int sw = texture.width, sh = texture.height;
    const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel(texture.format));
    // Without its pixels the texture is drawn as white (the renderer's stand-in): all of it shows.
    if (sw <= 0 || sh <= 0 || texture.pixels.size() < static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh) * bpp)
        return whole;
    const std::size_t alpha = bpp - 1;

    // Texels with any alpha, summed from the top left, so a block of them is counted at once.
    const std::size_t stride = static_cast<std::size_t>(sw) + 1;
    std::vector<int> sums(stride * (static_cast<std::size_t>(sh) + 1), 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x);
            const int shows = texture.pixels[i * bpp + alpha] > 0 ? 1 : 0;
            const std::size_t at = (static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1;
            sums[at] = shows + sums[at - 1] + sums[at - stride] - sums[at - stride - 1];
        }
    auto any = [&](Span xs, Span ys) {
        auto s = [&](int x, int y) { return sums[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]; };
        return s(xs.hi, ys.hi) - s(xs.lo, ys.hi) - s(xs.hi, ys.lo) + s(xs.lo, ys.lo) > 0;
    };
    const std::vector<Span> columns = reach(sw, width), rows = reach(sh, height);

    // The screen's blocks over the drawn pixels: block edges where (drawn pixel + phase) is a
    // multiple of the block, clamped to the drawn size.
    const int px = ((phase.x % kBlock) + kBlock) % kBlock, py = ((phase.y % kBlock) + kBlock) % kBlock;
    auto edge = [](int index, int shift, int size) { return std::clamp(index * kBlock - shift, 0, size); };
    const int blocksX = (width + px + kBlock - 1) / kBlock, blocksY = (height + py + kBlock - 1) / kBlock;
    std::vector<CoverRect> cover;
    std::vector<CoverRect> open; // the band being grown downwards
    std::vector<CoverRect> runs;
    for (int by = 0; by < blocksY; ++by) {
        const int top = edge(by, py, height), bottom = edge(by + 1, py, height);
        const Span ys{rows[static_cast<std::size_t>(top)].lo, rows[static_cast<std::size_t>(bottom - 1)].hi};
        runs.clear();
        for (int bx = 0; bx < blocksX; ++bx) {
            const int left = edge(bx, px, width), right = edge(bx + 1, px, width);
            const Span xs{columns[static_cast<std::size_t>(left)].lo, columns[static_cast<std::size_t>(right - 1)].hi};
            if (!any(xs, ys)) continue;
            if (!runs.empty() && left - runs.back().x1 < kMinGap) runs.back().x1 = right;
            else runs.push_back({left, top, right, bottom});
        }
        // A band grows while its runs stay alike (each edge within a few blocks): its corners then
        // shade a little more, but every rectangle's diagonal is shaded twice, so fewer count more.
        const bool alike =
            runs.size() == open.size() &&
            std::equal(runs.begin(), runs.end(), open.begin(), [](const CoverRect& a, const CoverRect& b) {
                return std::abs(a.x0 - b.x0) <= kBandSlack && std::abs(a.x1 - b.x1) <= kBandSlack;
            });
        if (alike) {
            for (std::size_t i = 0; i < runs.size(); ++i) {
                open[i].x0 = std::min(open[i].x0, runs[i].x0);
                open[i].x1 = std::max(open[i].x1, runs[i].x1);
                open[i].y1 = bottom;
            }
        } else {
            cover.insert(cover.end(), open.begin(), open.end());
            open = runs;
        }
    }
    cover.insert(cover.end(), open.begin(), open.end());
    // Worth it only when clearly fewer blocks are shaded than by the one quad.
    auto cost = [](const CoverRect& r) {
        const int w = r.x1 - r.x0, h = r.y1 - r.y0;
        return static_cast<double>(w) * h + kBlock * std::max(w, h);
    };
    double split = 0.0;
    for (const CoverRect& r : cover) split += cost(r);
    if (!cover.empty() && split > kWorthIt * cost(whole[0])) return whole;
    return cover;
}

} // namespace tb
