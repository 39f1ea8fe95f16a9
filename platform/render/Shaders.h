#pragma once
// GLSL sources of the renderer, written once for both "#version 330 core" (desktop GL 3.3) and
// "#version 300 es" (GLES 3.0, WebGL 2): only what both accept (layout locations on inputs and
// outputs, no uniform blocks, no border clamping, highp everywhere).
#include <string>

namespace tb::shaders {

enum class Stage { Vertex, Fragment };

// The version line and precision defaults for the target.
std::string header(bool gles, Stage stage);

// Shadow filter sizes that the scene program is built for (SHADOW_TAPS).
constexpr int kShadowTapVariants[] = {0, 1, 4, 9};

// UI quad programs (UI_KIND), cheapest first: a software rasteriser pays for every line of a
// fragment shader on every pixel, whichever branch the quad takes.
enum UiKind { kUiFlat = 0, kUiTextured = 1, kUiRounded = 2, kUiFilled = 3, kUiKindCount = 4 };

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kPlanarShadowFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace tb::shaders
