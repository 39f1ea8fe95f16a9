#pragma once
// The bridge from the scene to the renderer: every frame after the late steps it collects the active
// camera, light, mesh renderers, particle effects and the UI's draw list into a RenderFrame and
// draws it. Without a renderer (headless) it does nothing at all.
#include <functional>

#include "platform/core/RuntimeSystem.h"
#include "platform/render/RenderFrame.h"

namespace tb {

class MeshCache;
class MeshRenderer;
class Renderer;
class Window;
struct UiDrawList;

class SceneRenderer : public RuntimeSystem {
public:
    SceneRenderer(Window* window, Renderer* renderer);

    // The UI's draw list of this frame, asked for after the late steps.
    void setUiSource(std::function<const UiDrawList*()> source) { uiSource_ = std::move(source); }

    void afterLateUpdate(float dt) override;
    // Fills `frame` from the scene (meshes need the renderer's mesh cache).
    void buildFrame(RenderFrame& frame);
    // What one mesh renderer draws, at its object's world pose.
    static MeshInstance meshInstance(const MeshRenderer& renderer, MeshCache& meshes);
    long framesDrawn() const { return framesDrawn_; }

private:
    Window* window_;
    Renderer* renderer_;
    RenderFrame frame_;
    std::function<const UiDrawList*()> uiSource_;
    long framesDrawn_ = 0;
};

} // namespace tb
