#pragma once
// The UI's quads turned into triangles for the GPU: one vertex run per texture, shader kind, way of
// sampling and batch transform, in the order the UI drew them. Pure (no GL); the renderer uploads
// and draws.
//
// Screen quads that show a texture are sampled texel for pixel wherever possible (nearest filter,
// which a software rasteriser shades several times cheaper than a bilinear one): a quad whose
// texels already match its pixels (glyphs from the font atlas) as it is, and a whole-texture
// sprite drawn at another size from a copy scaled once to that size (SpriteResample.h).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Shaders.h"
#include "platform/render/SpriteCover.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

struct UiVertex {
    float position[2];
    float uv[2];
    float color[4];
    float local[2]; // from the quad's centre
    float rect[4];  // half width, half height, corner radius, fill amount
    float mode;     // fill: 0 none, 1 horizontal, 2 radial
};
static_assert(sizeof(UiVertex) == 15 * sizeof(float));

struct UiSegment {
    bool world = false;
    glm::mat4 model{1.0f};
    const UiTexture* texture = nullptr;
    int kind = shaders::kUiFilled;
    bool nearest = false; // texel for pixel
    glm::ivec2 sprite{0}; // > 0: draw `texture` from a copy scaled to this many pixels
    // Plain opaque colour: drawn without the blend, which gives the same pixels and spares a
    // software rasteriser the read of each one it covers (a dialog's panels fill most of the view).
    bool opaque = false;
    int first = 0;        // vertex index
    int count = 0;        // vertices
};

struct UiBatches {
    std::vector<UiVertex> vertices;
    std::vector<UiSegment> segments;
    // Under a modal backdrop: the screen vertices up to the last plain quad over the whole screen
    // (the backdrop itself and what it dims), and a hash of what they draw (vertices, textures and
    // their versions). While both the held scene and this key stay, the renderer draws that part
    // once onto the held picture instead of every frame. 0 vertices: no such quad.
    int heldPrefix = 0;
    std::uint64_t heldKey = 0;
    // Whole sprites drawn texel for pixel as the rectangles where they show (SpriteCover.h); off:
    // one quad each, the same pixels.
    bool covers = true;
    int covered = 0; // quads the last build drew that way
    // Screen sprites drawn from their lighter form where they have one (UiTexture::lean).
    bool leanSprites = false;

    void clear();
    // Replaces the contents with `list`; empty, invisible and unfilled quads are left out.
    // `pixelsPerUnit`: drawable pixels per screen unit (0: never texel for pixel); `screenSize`
    // in screen units (0: no held prefix). Returns the number of quads kept.
    int build(const UiDrawList& list, glm::vec2 pixelsPerUnit = glm::vec2(0.0f),
              glm::vec2 screenSize = glm::vec2(0.0f));
    bool any(bool world) const;
    // Drops what is kept about a texture that goes (a new one may take its address and version).
    void forget(const UiTexture* texture);

private:
    // A whole sprite's cover (SpriteCover.h) by texture, its version and drawn size, kept while it
    // is drawn. A size first seen this build draws the whole quad: a sprite that grows or shrinks
    // every frame (a pop-in) would otherwise have its cover worked out again every frame.
    struct CoverKey {
        const UiTexture* texture = nullptr;
        std::uint32_t version = 0;
        glm::ivec2 texels{0}; // the texture's own size
        glm::ivec2 size{0};   // drawn
        glm::ivec2 phase{0};  // on the screen's blocks
        bool operator==(const CoverKey&) const = default;
    };
    struct CoverKeyHash {
        std::size_t operator()(const CoverKey& k) const;
    };
    struct CoverEntry {
        std::vector<CoverRect> rects;
        bool made = false;
        std::uint64_t lastBuild = 0;
    };
    const std::vector<CoverRect>* cover(const UiTexture& texture, glm::ivec2 size, glm::ivec2 phase);
    std::unordered_map<CoverKey, CoverEntry, CoverKeyHash> covers_;
    std::uint64_t builds_ = 0;
};

} // namespace tb
