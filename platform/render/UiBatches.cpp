#include "platform/render/UiBatches.h"

#include <algorithm>

namespace tb {

namespace {

constexpr int kMaxSpriteSide = 2048; // larger sprites keep the bilinear filter

// How a screen quad with a texture is sampled: texel for pixel as it is, from a scaled copy, or
// filtered (sub-rectangles drawn at another size, rotated or mirrored ones).
void chooseSampling(const UiQuad& q, glm::vec2 pixels, bool& nearest, glm::ivec2& sprite) {
    nearest = false;
    sprite = glm::ivec2(0);
    const UiTexture& t = *q.texture;
    if (t.width <= 0 || t.height <= 0) return;
    const glm::vec2 uvSpan = q.uvMax - q.uvMin;
    if (uvSpan.x <= 0.0f || uvSpan.y <= 0.0f) return;
    const glm::vec2 texels = uvSpan * glm::vec2(t.width, t.height);
    const glm::vec2 gap = glm::abs(texels - pixels);
    if (gap.x < 0.5f && gap.y < 0.5f) {
        nearest = true;
        return;
    }
    const bool whole = glm::all(glm::lessThan(glm::abs(q.uvMin), glm::vec2(1e-4f))) &&
                       glm::all(glm::lessThan(glm::abs(q.uvMax - glm::vec2(1.0f)), glm::vec2(1e-4f)));
    const glm::ivec2 size(glm::round(pixels));
    if (!whole || size.x < 1 || size.y < 1 || size.x > kMaxSpriteSide || size.y > kMaxSpriteSide) return;
    nearest = true;
    sprite = size;
}

} // namespace

void UiBatches::clear() {
    vertices.clear();
    segments.clear();
}

int UiBatches::build(const UiDrawList& list, glm::vec2 pixelsPerUnit) {
    clear();
    int quads = 0;
    for (const UiBatch& batch : list.batches) {
        for (const UiQuad& q : batch.quads) {
            glm::vec2 lo = glm::min(q.min, q.max), hi = glm::max(q.min, q.max);
            glm::vec2 half = (hi - lo) * 0.5f;
            if (half.x <= 0.0f || half.y <= 0.0f) continue;
            if (q.color.a <= 0.0f) continue;
            if (q.fill != UiFill::None && q.fillAmount <= 0.0f) continue;
            const int kind = q.fill != UiFill::None  ? shaders::kUiFilled
                             : q.cornerRadius > 0.0f ? shaders::kUiRounded
                             : q.texture             ? shaders::kUiTextured
                                                     : shaders::kUiFlat;
            bool nearest = false;
            glm::ivec2 sprite(0);
            if (kind == shaders::kUiTextured && !batch.worldSpace && pixelsPerUnit.x > 0.0f && pixelsPerUnit.y > 0.0f)
                chooseSampling(q, (hi - lo) * pixelsPerUnit, nearest, sprite);
            if (segments.empty() || segments.back().texture != q.texture || segments.back().kind != kind ||
                segments.back().world != batch.worldSpace || segments.back().model != batch.model ||
                segments.back().nearest != nearest || segments.back().sprite != sprite) {
                segments.push_back({batch.worldSpace, batch.model, q.texture, kind, nearest, sprite,
                                    static_cast<int>(vertices.size()), 0});
            }
            glm::vec2 centre = (lo + hi) * 0.5f;
            float mode = q.fill == UiFill::Horizontal ? 1.0f : q.fill == UiFill::Radial ? 2.0f : 0.0f;
            auto corner = [&](glm::vec2 p, glm::vec2 uv) {
                UiVertex v{};
                v.position[0] = p.x;
                v.position[1] = p.y;
                v.uv[0] = uv.x;
                v.uv[1] = uv.y;
                v.color[0] = q.color.r;
                v.color[1] = q.color.g;
                v.color[2] = q.color.b;
                v.color[3] = q.color.a;
                v.local[0] = p.x - centre.x;
                v.local[1] = p.y - centre.y;
                v.rect[0] = half.x;
                v.rect[1] = half.y;
                v.rect[2] = std::max(0.0f, q.cornerRadius);
                v.rect[3] = std::clamp(q.fillAmount, 0.0f, 1.0f);
                v.mode = mode;
                vertices.push_back(v);
            };
            glm::vec2 tl = lo, tr(hi.x, lo.y), br = hi, bl(lo.x, hi.y);
            glm::vec2 uvTl = q.uvMin, uvTr(q.uvMax.x, q.uvMin.y), uvBr = q.uvMax, uvBl(q.uvMin.x, q.uvMax.y);
            corner(tl, uvTl);
            corner(tr, uvTr);
            corner(br, uvBr);
            corner(tl, uvTl);
            corner(br, uvBr);
            corner(bl, uvBl);
            segments.back().count += 6;
            quads++;
        }
    }
    return quads;
}

bool UiBatches::any(bool world) const {
    bool found = false;
    for (const UiSegment& s : segments) found = found || s.world == world;
    return found;
}

} // namespace tb
