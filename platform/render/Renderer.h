#pragma once
// The forward renderer (OpenGL 3.3 core or GLES 3.0; needs a current context, e.g. from Window).
//
// One call draws one frame from a RenderFrame (see RenderFrame.h):
//  0. under a modal backdrop (UiDrawList::sceneBehindBackdrop) steps 1-3 are skipped and the
//     scene's last picture is shown, once steady with the backdrop and the screen UI under it
//     already on it (UiBatches::heldPrefix);
//  1. shadow map: the shadow casters seen from the directional light into a depth texture whose
//     size follows the quality level; the light's box is fitted to the part of the view (up to
//     `shadowDistance`) that holds geometry, snapped to texels so it does not shimmer. Levels
//     without a map may draw planar shadows instead: the casters flattened onto the ground plane
//     after the opaque meshes, darkening each pixel once (stencil);
//  2. the scene, into an offscreen target at the quality's render scale and MSAA: opaque mesh
//     instances (instanced, one draw per mesh), then translucent ones back to front, then the
//     particles (camera-facing soft discs, sorted back to front), then the UI's world batches with
//     depth test. Lighting: hemisphere ambient (sky/ground), one directional light with PCF
//     shadows, a faint highlight and rim, a filmic tone curve, gamma 2.2, distance fog (with
//     per-vertex shading, instances the fog cannot reach get a program without it, FogReach.h).
//     Opaque instances entirely behind a big box's face seen from the front (the ground) are drawn
//     only in the rectangle of the view that face leaves uncovered, or not at all (then without
//     the colour clear either, see ViewOccluder.h);
//  3. resolve and scale to the drawable size, then the UI's screen batches as a pixel overlay
//     (origin top left, in `screenSize` units scaled to the drawable; textures sampled texel for
//     pixel where they can be, sprites from copies scaled to the size they are drawn at);
//  4. a copy to the window's framebuffer. The picture stays readable (readPixels, saveScreenshot)
//     until the next frame (see RendererOptions::keepLastFrame for the copy-free variant);
//  5. a wait for the previous frame's fence, only once this frame's commands are in (at most one
//     frame in flight, while the rasteriser's work on the last one overlaps this one's recording;
//     before step 0 at levels without QualityLevel::overlapFrames).
// Quality follows QualitySettings::current(), read at the start of every frame.
// Renderer.cpp runs these as named passes, one function each; the maths they share lives in
// Culling.h (bounds, frustum), ViewOccluder.h, FogReach.h and Shadows.h (the light's box, planar
// shadows), the GL wrappers in GlResources.h and the UI's vertex runs in UiBatches.h.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"

namespace tb {

struct UiTexture;

struct RenderStats {
    int drawCalls = 0;
    int uiDrawCalls = 0;    // of drawCalls: one per run of UI quads with the same texture and program
    int instancesDrawn = 0; // main pass, after culling
    int instancesCulled = 0;
    int instancesHidden = 0;  // in the view but behind a face that covers it all (ViewOccluder.h)
    int instancesClipped = 0; // of instancesDrawn: behind such a face, drawn where it leaves the view uncovered
    bool groundCleared = false; // the ground painted by the colour clear (QualityLevel::groundAsClear)
    int shadowCasters = 0;    // shadow pass, after culling
    int particles = 0;
    int uiQuads = 0;
    int uiSpriteCopies = 0; // sprites held scaled to the size they are drawn at
    int uiCovered = 0;      // of uiQuads: sprites drawn only where they show (SpriteCover.h)
    std::int64_t triangles = 0;
    glm::ivec2 sceneSize{0}; // offscreen scene target (drawable x render scale)
    glm::ivec2 drawableSize{0};
    int msaaSamples = 0;
    int shadowMapSize = 0;
    bool sceneReused = false; // the scene's last picture shown again under a modal backdrop
    bool uiHeld = false;      // with the backdrop and the UI under it already drawn on it
};

struct RendererOptions {
    // Default: follow the context (epoxy_is_desktop_gl()).
    enum class ShaderDialect { Auto, Desktop330, Es300 } dialect = ShaderDialect::Auto;
    bool presentToWindow = true; // each frame ends up in framebuffer 0 (off: only readPixels sees it)
    // On: the renderer keeps the finished picture in a target of its own and copies it to the
    // window, so readPixels and saveScreenshot work at any time until the next frame (also after
    // Window::swap). Off: the last stage draws straight into the window, which saves a full-screen
    // copy per frame; readPixels then reads the window's back buffer and must come before swap.
    bool keepLastFrame = true;
    // Whole screen sprites drawn only where they show (UiBatches::covers); off draws the same
    // pixels as one quad each.
    bool spriteCovers = true;
};

class Renderer {
public:
    explicit Renderer(RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when a shader failed to build (the message is in error() and the debug log).
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    bool usesGles() const { return gles_; }

    MeshCache& meshes() { return meshes_; }

    // Draws one frame into a picture of `drawableSize` pixels (the window's drawable size).
    void render(const RenderFrame& frame, glm::ivec2 drawableSize);

    // The last frame: RGBA8, rows from the top. False before the first frame.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    bool saveScreenshot(const std::string& path) const; // PNG

    // The UI module calls this when a UiTexture it handed out is destroyed.
    void forgetUiTexture(const UiTexture* texture);

    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    MeshCache meshes_;
    RenderStats stats_;
    bool ok_ = false;
    bool gles_ = false;
    std::string error_;
};

} // namespace tb
