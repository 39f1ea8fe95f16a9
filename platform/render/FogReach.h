#pragma once
// Whether distance fog can show on an instance: the fog the farthest visible point of its box gets,
// next to what a pixel can show. The battle's camera looks down at the ground from a fixed height, so
// the fog starts beyond what it sees and its per-pixel cost (about half the ground's at the levels
// with per-vertex shading) buys nothing there; at those levels the renderer draws such instances
// with a program without fog. Pure maths.
#include <array>

#include <glm/glm.hpp>

#include "platform/render/Culling.h"
#include "platform/render/RenderFrame.h"

namespace tb {

// Below this a fog amount changes no colour by as much as half a step of 8 bits.
constexpr float kInvisibleFog = 0.5f / 255.0f;

// The fog amount at `dist` as the scene shaders compute it (smoothstep from start to end, times
// the maximum; 0 when fog is off).
float fogAmount(const FogSettings& fog, float dist);

struct FogView {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    bool alongView = true; // fog by depth along the view (orthographic, per-vertex shading), else by distance
    const Frustum* frustum = nullptr;
    std::array<glm::vec3, 8> corners{}; // the frustum's corners (see frustumCorners)
};

// The eight corners of the volume a view-projection matrix sees.
std::array<glm::vec3, 8> frustumCorners(const glm::mat4& viewProj);

// The largest fog distance of the world box `lo`..`hi`: over its corners, or (`clipToView`) over
// the part of it inside the view, which is tighter for boxes much larger than the view (the ground).
// Negative when no part of the box is in the view.
float farthestFogDistance(const glm::vec3& lo, const glm::vec3& hi, const FogView& view, bool clipToView);

} // namespace tb
