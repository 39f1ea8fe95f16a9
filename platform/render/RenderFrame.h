#pragma once
// What one frame draws: the camera, the light, ambient and fog, the mesh instances, the particles
// and the UI. Pure data (no GL); the scene bridge fills one of these every frame (clear() keeps
// the vectors' memory) and hands it to Renderer::render.
//
// Colours are sRGB (as authored, four floats 0..1); the renderer lights in linear space and writes
// sRGB. Emissive colours add to the lit colour and are not shadowed.
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/ParticleEmitter.h"
#include "platform/render/RenderCamera.h"

namespace tb {

class Mesh;
struct UiDrawList;

struct DirectionalLight {
    glm::vec3 direction = glm::normalize(glm::vec3(-0.35f, -0.8f, 0.5f)); // the way the light travels
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.15f;
    bool shadows = true;
    float shadowStrength = 0.8f;   // 1 = shadowed parts get no direct light at all
    float shadowDistance = 80.0f;  // shadows are drawn up to this far along the view direction
    float shadowDepthBias = 0.05f; // world units along the light
    float shadowNormalBias = 1.5f; // surfaces are pushed out along their normal by this many texels
    // Planar shadows (the cheaper technique of the lower quality levels) lie on this horizontal
    // plane: just above the ground at y = 0 and the flat strips drawn on it.
    float shadowPlaneHeight = 0.08f;
};

struct AmbientLight {
    glm::vec3 skyColor{0.62f, 0.70f, 0.82f};    // light from above ...
    glm::vec3 groundColor{0.42f, 0.38f, 0.33f}; // ... and from below, blended by the normal
    float intensity = 0.55f;
};

struct FogSettings {
    bool enabled = true;
    glm::vec3 color{0.70f, 0.78f, 0.86f};
    float start = 60.0f;    // distance (view depth for orthographic cameras) where fog begins
    float end = 220.0f;     // and where it is thickest
    float maxAmount = 0.6f; // fog never covers more than this fraction
};

struct MeshInstance {
    const Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f}; // alpha < 1 draws it blended, after the opaque ones
    glm::vec3 emissive{0.0f};
    bool castShadows = true;
    bool receiveShadows = true;
    bool moving = false; // rides a body physics moves (a tank, a shell), as opposed to the scenery
};

struct ParticleBatch {
    std::vector<ParticleVertex> particles; // world space
    float additive = 0.0f;                 // 0 = alpha blended smoke, 1 = additive glow (fire, sparks)
    float softness = 1.0f;                 // 0 = hard-edged disc, 1 = soft falloff to the rim
};

struct RenderFrame {
    RenderCamera camera;
    DirectionalLight light;
    AmbientLight ambient;
    FogSettings fog;
    std::vector<MeshInstance> instances;
    std::vector<ParticleBatch> particles;
    const UiDrawList* ui = nullptr;
    // The size of the screen in the units of the UI and of input (window coordinates); the
    // renderer scales it to the drawable. Zero: the drawable size.
    glm::vec2 screenSize{0.0f};

    void clear() {
        instances.clear();
        particles.clear();
        ui = nullptr;
    }
};

} // namespace tb
