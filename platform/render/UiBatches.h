#pragma once
// The UI's quads turned into triangles for the GPU: one vertex run per texture, shader kind and
// batch transform, in the order the UI drew them. Pure (no GL); the renderer uploads and draws.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Shaders.h"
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
    int first = 0; // vertex index
    int count = 0; // vertices
};

struct UiBatches {
    std::vector<UiVertex> vertices;
    std::vector<UiSegment> segments;

    void clear();
    // Replaces the contents with `list`; empty, invisible and unfilled quads are left out.
    // Returns the number of quads kept.
    int build(const UiDrawList& list);
    bool any(bool world) const;
};

} // namespace tb
