/*
 * Scales an RGBA image in two passes, first across and then down, using filter weights worked out
 * once per output column and row. Colours are multiplied by alpha before the passes and divided by
 * it afterwards, so both passes must run on the premultiplied floats.
 */
#include "platform/render/SpriteResample.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

struct Tap {
    int index;
    float weight;
};

// For each output position along one axis, the source taps of a tent filter whose half-width is
// one output pixel in source units (at least one source pixel), normalised to sum 1.
std::vector<std::vector<Tap>> axisTaps(int srcSize, int dstSize) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(dstSize));
    const float scale = static_cast<float>(srcSize) / static_cast<float>(dstSize);
    const float radius = std::max(1.0f, scale);
    for (int d = 0; d < dstSize; ++d) {
        const float centre = (static_cast<float>(d) + 0.5f) * scale - 0.5f; // in source pixel indices
        // Source positions strictly inside the tent, as its ends weigh nothing. From 4 to 2
        // pixels, output 0 has centre 0.5 and radius 2, so s runs from -1 to 2 with weights 0.25,
        // 0.75, 0.75, 0.25, each then halved. At equal sizes one tap of weight 1 remains, an exact
        // copy.
        const int lo = static_cast<int>(std::floor(centre - radius)) + 1;
        const int hi = static_cast<int>(std::ceil(centre + radius)) - 1;
        float sum = 0.0f;
        auto& list = taps[static_cast<std::size_t>(d)];
        for (int s = lo; s <= hi; ++s) {
            float w = 1.0f - std::abs(static_cast<float>(s) - centre) / radius;
            if (w <= 0.0f) continue;
            // Taps beyond the border repeat the edge pixel, so one index may appear more than once
            // in a list.
            list.push_back({std::clamp(s, 0, srcSize - 1), w});
            sum += w;
        }
        if (list.empty()) list.push_back({std::clamp(static_cast<int>(std::lround(centre)), 0, srcSize - 1), 1.0f});
        else
            for (Tap& t : list) t.weight /= sum;
    }
    return taps;
}

} // namespace

std::vector<std::uint8_t> resampleSprite(const std::vector<std::uint8_t>& src, int sw, int sh, int dw, int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return {};
    const auto sw_ = static_cast<std::size_t>(sw), sh_ = static_cast<std::size_t>(sh);
    if (src.size() < sw_ * sh_ * 4) return {};
    // Premultiplied floats, then the two passes of the separable filter.
    std::vector<float> pre(sw_ * sh_ * 4);
    // Colour stays on the 0 to 255 scale while alpha becomes 0 to 1. Opaque red averaged evenly
    // with a clear pixel gives 127.5 at alpha 0.5, which divides back to full red.
    for (std::size_t i = 0; i < sw_ * sh_; ++i) {
        const float a = static_cast<float>(src[i * 4 + 3]) / 255.0f;
        for (int c = 0; c < 3; ++c) pre[i * 4 + c] = static_cast<float>(src[i * 4 + c]) * a;
        pre[i * 4 + 3] = a;
    }
    const auto xTaps = axisTaps(sw, dw), yTaps = axisTaps(sh, dh);
    const auto dw_ = static_cast<std::size_t>(dw), dh_ = static_cast<std::size_t>(dh);
    // This buffer has the new width but still the source height, so yTaps index its rows directly.
    std::vector<float> rows(dw_ * sh_ * 4, 0.0f); // scaled across, not yet down
    for (std::size_t y = 0; y < sh_; ++y)
        for (std::size_t x = 0; x < dw_; ++x)
            for (const Tap& t : xTaps[x])
                for (int c = 0; c < 4; ++c)
                    rows[(y * dw_ + x) * 4 + c] += t.weight * pre[(y * sw_ + static_cast<std::size_t>(t.index)) * 4 + c];
    std::vector<std::uint8_t> out(dw_ * dh_ * 4);
    for (std::size_t y = 0; y < dh_; ++y) {
        for (std::size_t x = 0; x < dw_; ++x) {
            float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const Tap& t : yTaps[y])
                for (int c = 0; c < 4; ++c) p[c] += t.weight * rows[(static_cast<std::size_t>(t.index) * dw_ + x) * 4 + c];
            std::uint8_t* o = &out[(y * dw_ + x) * 4];
            const float a = std::clamp(p[3], 0.0f, 1.0f);
            // Fully clear pixels get black, avoiding a division by zero; the clamp catches
            // rounding past 255.
            for (int c = 0; c < 3; ++c)
                o[c] = a > 0.0f ? static_cast<std::uint8_t>(std::clamp(std::lround(p[c] / a), 0L, 255L)) : 0;
            o[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return out;
}

} // namespace tb
