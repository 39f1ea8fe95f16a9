#include "platform/ui/LabelQuads.h"

#include "platform/ui/CanvasLayout.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace tb {

void LabelQuads::emit(const Key& key, const TextLayoutResult& layout, const Text& text, FontLibrary& fonts,
                      UiBatch& batch) {
    const std::uint32_t generation = fonts.generation();
    if (atlasGeneration_ != generation || !(key_ == key)) {
        ++uiLayoutCounts().glyphRuns;
        quads_.clear();
        glyphOf_.clear();
        for (size_t i = 0; i < layout.glyphs.size(); ++i) {
            const PlacedGlyph& g = layout.glyphs[i];
            const BakedGlyph* baked = fonts.bake(g.glyph, key.pixelSize);
            if (!baked || baked->size.x <= 0.0f) continue;
            glm::vec2 pen = key.origin + g.pen * key.scale;
            if (!key.world) pen = glm::round(pen);
            UiQuad q;
            q.min = pen + baked->offset * key.ratio;
            q.max = q.min + baked->size * key.ratio;
            q.uvMin = baked->uvMin;
            q.uvMax = baked->uvMax;
            q.texture = &fonts.atlas();
            quads_.push_back(q);
            glyphOf_.push_back(static_cast<std::uint32_t>(i));
        }
        key_ = key;
        // An atlas that started over while these were baked leaves some of them stale: the UI
        // pass builds again, and these are made anew then.
        atlasGeneration_ = fonts.generation() == generation ? generation : 0;
    }
    const glm::vec4 base = text.drawColor();
    for (size_t k = 0; k < quads_.size(); ++k) {
        const PlacedGlyph& g = layout.glyphs[glyphOf_[k]];
        UiQuad q = quads_[k];
        q.color = g.hasColor ? glm::vec4(glm::vec3(g.color), g.color.a * text.color.a) * text.stateTint : base;
        batch.quads.push_back(q);
    }
}

} // namespace tb
