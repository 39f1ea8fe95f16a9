#include "platform/render/UiBatches.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

constexpr int kMaxSpriteSide = 2048; // larger sprites keep the bilinear filter

bool wholeTexture(const UiQuad& q) {
    return glm::all(glm::lessThan(glm::abs(q.uvMin), glm::vec2(1e-4f))) &&
           glm::all(glm::lessThan(glm::abs(q.uvMax - glm::vec2(1.0f)), glm::vec2(1e-4f)));
}

// Whether no pixel centre of a quad from `lo` to `hi` (pixels, along one axis) falls on a boundary
// between its `texels`. Split into rectangles, the quad's uvs reach each pixel by other sums than
// over the whole quad: where a centre sits on a boundary (a sprite at half a pixel), rounding may
// pick the texel beside, and a rectangle's edge there may take the pixel or leave it.
bool clearOfTies(float lo, float hi, int texels) {
    constexpr double kMargin = 1e-3; // texels; the sums' rounding is some 1e-5
    const double scale = static_cast<double>(texels) / (static_cast<double>(hi) - lo);
    for (double centre = std::floor(lo) + 0.5; centre < hi; centre += 1.0) {
        const double u = (centre - lo) * scale;
        if (std::abs(u - std::round(u)) < kMargin) return false;
    }
    return true;
}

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
    const bool whole = wholeTexture(q);
    const glm::ivec2 size(glm::round(pixels));
    // Scaled copies are made of pictures only; the glyph atlas is drawn in parts anyway.
    if (!whole || t.format != UiPixelFormat::Rgba8 || size.x < 1 || size.y < 1 || size.x > kMaxSpriteSide ||
        size.y > kMaxSpriteSide)
        return;
    nearest = true;
    sprite = size;
}

// FNV-1a over the held prefix: its vertices and, per segment, how it is drawn and from what.
std::uint64_t hashPrefix(const UiBatches& b) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    mix(b.vertices.data(), static_cast<std::size_t>(b.heldPrefix) * sizeof(UiVertex));
    for (const UiSegment& s : b.segments) {
        if (s.world || s.first >= b.heldPrefix) continue;
        const std::uint64_t fields[] = {reinterpret_cast<std::uintptr_t>(s.texture),
                                        s.texture ? s.texture->version : 0u,
                                        static_cast<std::uint64_t>(s.texture ? s.texture->width : 0),
                                        static_cast<std::uint64_t>(s.texture ? s.texture->height : 0),
                                        static_cast<std::uint64_t>(s.kind),
                                        s.nearest ? 1u : 0u,
                                        static_cast<std::uint64_t>(s.sprite.x),
                                        static_cast<std::uint64_t>(s.sprite.y),
                                        static_cast<std::uint64_t>(s.first),
                                        static_cast<std::uint64_t>(s.count)};
        mix(fields, sizeof fields);
    }
    return h;
}

} // namespace

std::size_t UiBatches::CoverKeyHash::operator()(const CoverKey& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    for (const int v : {static_cast<int>(k.version), k.texels.x, k.texels.y, k.size.x, k.size.y, k.phase.x, k.phase.y})
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

const std::vector<CoverRect>* UiBatches::cover(const UiTexture& texture, glm::ivec2 size, glm::ivec2 phase) {
    phase = ((phase % 4) + 4) % 4;
    CoverEntry& e = covers_[CoverKey{&texture, texture.version, {texture.width, texture.height}, size, phase}];
    const bool steady = e.made || (e.lastBuild != 0 && e.lastBuild + 1 >= builds_);
    e.lastBuild = builds_;
    if (!steady) return nullptr;
    if (!e.made) {
        e.rects = spriteCover(texture, size.x, size.y, phase);
        e.made = true;
    }
    return &e.rects;
}

void UiBatches::clear() {
    covered = 0;
    vertices.clear();
    segments.clear();
    heldPrefix = 0;
    heldKey = 0;
}

int UiBatches::build(const UiDrawList& list, glm::vec2 pixelsPerUnit, glm::vec2 screenSize) {
    clear();
    ++builds_;
    int quads = 0;
    for (const UiBatch& batch : list.batches) {
        for (const UiQuad& given : batch.quads) {
            UiQuad leaner;
            const bool swap = leanSprites && !batch.worldSpace && given.texture && given.texture->lean;
            if (swap) {
                leaner = given;
                leaner.texture = given.texture->lean;
            }
            const UiQuad& q = swap ? leaner : given;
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
            const glm::vec2 centre = (lo + hi) * 0.5f;
            const float mode = q.fill == UiFill::Horizontal ? 1.0f : q.fill == UiFill::Radial ? 2.0f : 0.0f;
            // Corners only where they round: a plain rounded panel is its rim (rounded shader) around
            // a plain middle (flat shader), each pixel still drawn once, and the middle's pixels
            // the same as the rounded shader gives them there (fully inside, alpha 1).
            const float radius = std::max(0.0f, q.cornerRadius);
            const glm::vec2 inset(radius + 1.0f / std::max(pixelsPerUnit.x, 1e-3f),
                                  radius + 1.0f / std::max(pixelsPerUnit.y, 1e-3f));
            const bool rim = kind == shaders::kUiRounded && !q.texture && !batch.worldSpace && pixelsPerUnit.x > 0.0f &&
                             pixelsPerUnit.y > 0.0f && radius * pixelsPerUnit.x >= 2.0f &&
                             glm::all(glm::greaterThan(half - inset, glm::vec2(0.0f)));
            auto piece = [&](int pieceKind, glm::vec2 a, glm::vec2 b) {
                const bool opaque = pieceKind == shaders::kUiFlat && q.color.a == 1.0f; // above 1 the blend subtracts
                if (segments.empty() || segments.back().texture != q.texture || segments.back().kind != pieceKind ||
                    segments.back().world != batch.worldSpace || segments.back().model != batch.model ||
                    segments.back().nearest != nearest || segments.back().sprite != sprite ||
                    segments.back().opaque != opaque) {
                    segments.push_back({batch.worldSpace, batch.model, q.texture, pieceKind, nearest, sprite, opaque,
                                        static_cast<int>(vertices.size()), 0});
                }
                auto corner = [&](glm::vec2 p) {
                    // The quad's own corners keep their uvs exactly; the rim's inner corners between.
                    const glm::vec2 t = (p - lo) / (hi - lo);
                    auto along = [](float f, float a, float b) {
                        return f <= 0.0f ? a : f >= 1.0f ? b : a + (b - a) * f;
                    };
                    const glm::vec2 uv(along(t.x, q.uvMin.x, q.uvMax.x), along(t.y, q.uvMin.y, q.uvMax.y));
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
                    v.rect[2] = radius;
                    v.rect[3] = std::clamp(q.fillAmount, 0.0f, 1.0f);
                    v.mode = mode;
                    vertices.push_back(v);
                };
                const glm::vec2 tl = a, tr(b.x, a.y), br = b, bl(a.x, b.y);
                corner(tl);
                corner(tr);
                corner(br);
                corner(tl);
                corner(br);
                corner(bl);
                segments.back().count += 6;
            };
            constexpr float kSlack = 1.0f; // screen units
            if (list.sceneBehindBackdrop && !batch.worldSpace && screenSize.x > 0.0f && kind == shaders::kUiFlat &&
                lo.x <= kSlack && lo.y <= kSlack && hi.x >= screenSize.x - kSlack && hi.y >= screenSize.y - kSlack)
                heldPrefix = static_cast<int>(vertices.size()) + 6;
            // A whole sprite sampled texel for pixel: only the rectangles where it can show.
            const std::vector<CoverRect>* shows = nullptr;
            glm::ivec2 drawn(0);
            if (covers && nearest && (sprite.x > 0 || wholeTexture(q))) {
                drawn = sprite.x > 0 ? sprite : glm::ivec2(q.texture->width, q.texture->height);
                if (clearOfTies(lo.x * pixelsPerUnit.x, hi.x * pixelsPerUnit.x, drawn.x) &&
                    clearOfTies(lo.y * pixelsPerUnit.y, hi.y * pixelsPerUnit.y, drawn.y))
                    shows = cover(*q.texture, drawn, glm::ivec2(glm::round(lo * pixelsPerUnit)));
                covered += shows && *shows != std::vector<CoverRect>{CoverRect{0, 0, drawn.x, drawn.y}} ? 1 : 0;
            }
            if (shows) {
                const glm::vec2 step = (hi - lo) / glm::vec2(drawn);
                auto at = [&](glm::ivec2 p) {
                    return glm::vec2(p.x <= 0 ? lo.x : p.x >= drawn.x ? hi.x : lo.x + step.x * static_cast<float>(p.x),
                                     p.y <= 0 ? lo.y : p.y >= drawn.y ? hi.y : lo.y + step.y * static_cast<float>(p.y));
                };
                for (const CoverRect& r : *shows) piece(kind, at({r.x0, r.y0}), at({r.x1, r.y1}));
            } else if (rim) {
                const glm::vec2 innerLo = lo + inset, innerHi = hi - inset;
                piece(kind, lo, {hi.x, innerLo.y});                     // top
                piece(kind, {lo.x, innerHi.y}, hi);                     // bottom
                piece(kind, {lo.x, innerLo.y}, {innerLo.x, innerHi.y}); // left
                piece(kind, {innerHi.x, innerLo.y}, {hi.x, innerHi.y}); // right
                piece(shaders::kUiFlat, innerLo, innerHi);
            } else {
                piece(kind, lo, hi);
            }
            quads++;
        }
    }
    if (heldPrefix > 0) heldKey = hashPrefix(*this);
    if ((builds_ & 63u) == 0)
        std::erase_if(covers_, [this](const auto& entry) { return builds_ - entry.second.lastBuild > 120; });
    return quads;
}

void UiBatches::forget(const UiTexture* texture) {
    std::erase_if(covers_, [texture](const auto& entry) { return entry.first.texture == texture; });
}

bool UiBatches::any(bool world) const {
    bool found = false;
    for (const UiSegment& s : segments) found = found || s.world == world;
    return found;
}

} // namespace tb
