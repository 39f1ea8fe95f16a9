#include "platform/render/UiBatches.h"

#include <algorithm>

namespace tb {

void UiBatches::clear() {
    vertices.clear();
    segments.clear();
}

int UiBatches::build(const UiDrawList& list) {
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
            if (segments.empty() || segments.back().texture != q.texture || segments.back().kind != kind ||
                segments.back().world != batch.worldSpace || segments.back().model != batch.model) {
                segments.push_back(
                    {batch.worldSpace, batch.model, q.texture, kind, static_cast<int>(vertices.size()), 0});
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
