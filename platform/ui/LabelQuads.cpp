#include "platform/ui/LabelQuads.h"

#include "platform/ui/CanvasLayout.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace tb {

void LabelQuads::emit(const Key& key, const TextLayoutResult& layout, const Text& text, FontLibrary& fonts,
                      UiBatch& batch) {
    const std::uint32_t generation = fonts.generation();
    if (atlasGeneration_ != generation || key_.layoutSerial != key.layoutSerial || key_.pixelSize != key.pixelSize) {
        ++uiLayoutCounts().glyphRuns;
        glyphs_.clear();
        for (size_t i = 0; i < layout.glyphs.size(); ++i) {
            // Kept by address: the atlas keeps every glyph it baked until it starts over.
            const BakedGlyph* baked = fonts.bake(layout.glyphs[i].glyph, key.pixelSize);
            if (baked && baked->size.x > 0.0f) glyphs_.push_back({static_cast<std::uint32_t>(i), baked});
        }
        // An atlas that started over while these were baked leaves some of them stale: the UI
        // pass builds again, and these are looked up anew then.
        atlasGeneration_ = fonts.generation() == generation ? generation : 0;
        placed_ = false;
    }
    if (!placed_ || !(key_ == key)) {
        quads_.clear();
        for (const Glyph& g : glyphs_) {
            glm::vec2 pen = key.origin + layout.glyphs[g.index].pen * key.scale;
            if (!key.world) pen = glm::round(pen);
            UiQuad q;
            q.min = pen + g.baked->offset * key.ratio;
            q.max = q.min + g.baked->size * key.ratio;
            q.uvMin = g.baked->uvMin;
            q.uvMax = g.baked->uvMax;
            q.texture = &fonts.atlas();
            quads_.push_back(q);
        }
        key_ = key;
        placed_ = true;
    }
    const glm::vec4 base = text.drawColor();
    for (size_t k = 0; k < quads_.size(); ++k) {
        const PlacedGlyph& g = layout.glyphs[glyphs_[k].index];
        UiQuad q = quads_[k];
        q.color = g.hasColor ? glm::vec4(glm::vec3(g.color), g.color.a * text.color.a) * text.stateTint : base;
        batch.quads.push_back(q);
    }
}

} // namespace tb
