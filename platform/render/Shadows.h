#pragma once
// Shadow geometry, pure (no GL): the shadow map's light box and the planar shadows' projection.
#include <glm/glm.hpp>

#include "platform/render/RenderFrame.h"

namespace tb {

struct ShadowMapFit {
    glm::mat4 lightViewProj{1.0f};
    float texelWorld = 0.0f; // one shadow-map texel in world units
    float depthRange = 1.0f; // of the light's box
};

// The light's box around the part of the view (up to the light's shadowDistance) that holds
// geometry, snapped to texels of a map of `mapSize` so the shadows hold still while the camera
// glides. False (and `fit` untouched) when there is nothing to shadow.
bool fitShadowMap(const RenderFrame& frame, float aspect, int mapSize, ShadowMapFit& fit);

// Projects points along the light onto the plane y = height.
glm::mat4 planarShadowMatrix(const glm::vec3& lightDir, float height);

// What planar shadows multiply the ground by: the shadowed over the lit colour of a mid-grey
// surface facing up, under the frame's light and ambient.
glm::vec3 planarShadowTint(const RenderFrame& frame, const glm::vec3& lightDir);

} // namespace tb
