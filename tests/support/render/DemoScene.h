#pragma once
// Ready-made scenes for the renderer's tests, screenshots and benchmarks (no game code):
//  - the test scene: a red unit box standing on a grey 10 x 10 ground under an orthographic camera;
//  - the mission-like scene: a 100 x 100 ground, `props` static props (houses, trees, rocks,
//    crates), `tanks` tanks of six parts each (hull, two tracks, turret, barrel, hatch), a few
//    explosions, world-space health bars and a screen overlay (joystick, fire button, top bar),
//    under the battle camera's orthographic view with shadows.
#include <vector>

#include "platform/anim/ParticleEmitter.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/UiDrawList.h"

namespace tb {

// Rotation from Euler degrees in the game's order: Z, then X, then Y (q = qy * qx * qz).
glm::quat eulerDegreesZXY(const glm::vec3& degrees);

struct DemoSceneOptions {
    int tanks = 40;
    int props = 300;
    int explosions = 3;
    bool ui = true;
    unsigned seed = 7;
};

class DemoScene {
public:
    DemoScene() = default;
    DemoScene(const DemoScene&) = delete; // frame.ui points at ui
    DemoScene& operator=(const DemoScene&) = delete;

    RenderFrame frame;
    UiDrawList ui;
    std::vector<ParticleEmitter> emitters;
    std::vector<float> emitterAdditive;
    glm::vec2 screenSize{1280.0f, 720.0f};

    // Advance the particles by dt and rebuild the frame's particle batches.
    void update(float dt);
    void refreshParticles();
};

void buildTestScene(MeshCache& meshes, DemoScene& scene);
void buildMissionScene(MeshCache& meshes, DemoScene& scene, const DemoSceneOptions& options = {});

} // namespace tb
