// Renders each mission scene of the catalog from above, with the scene's own sun and colours, into
// the preview picture that mission select shows, and records the picture in the catalog entry.
// Usage: render_previews [ASSET_DIR] (default: the source tree's assets).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiTextures.h"

namespace {

using namespace tb;
namespace fs = std::filesystem;

constexpr int kWidth = 512, kHeight = 288; // the preview frame's shape, 16:9
constexpr float kPitch = 60.0f;            // degrees below the horizon: from above, still reading as 3D

// The ground's extent (x, z) of a mission scene: its "Scenery/Ground" box.
glm::vec2 groundSize(Runtime& runtime) {
    if (GameObject* ground = runtime.find("Scenery/Ground"))
        if (auto* mesh = ground->getComponent<MeshRenderer>()) return {mesh->size.x, mesh->size.z};
    return {80.0f, 80.0f};
}

bool renderScene(const std::string& scene, const fs::path& picture, Window& window, Renderer& renderer) {
    Runtime runtime;
    if (!runtime.loadSceneNow(scene)) return false;
    // Nothing runs: no tank is spawned and no screen is drawn, only the scenery with its light.
    SceneRenderer sceneRenderer(&window, &renderer);
    RenderFrame frame;
    sceneRenderer.buildFrame(frame);
    frame.ui = nullptr;
    frame.fog.start = frame.fog.end = 1.0e5f;
    frame.light.shadowDistance = 260.0f; // the whole map, seen from afar

    glm::vec2 ground = groundSize(runtime);
    RenderCamera& camera = frame.camera;
    camera.projection = Projection::Orthographic;
    camera.rotation = eulerToQuat({kPitch, 0.0f, 0.0f});
    camera.position = -camera.forward() * 120.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 400.0f;
    // The whole map in height (its depth seen at the pitch), with a small margin.
    camera.orthoSize = 0.5f * ground.y * std::sin(glm::radians(kPitch)) * 1.06f;
    if (Camera* sceneCamera = runtime.findComponent<Camera>(true)) camera.clearColor = sceneCamera->backgroundColor;
    frame.screenSize = glm::vec2(kWidth, kHeight);

    renderer.render(frame, window.drawableSize());
    return renderer.saveScreenshot(picture.string());
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(TB_SOURCE_ASSET_DIR);
    setAssetRoot(assets);
    fs::path catalogFile = assets / "Data" / "MapList.json";
    std::ifstream in(catalogFile);
    nlohmann::ordered_json catalog = nlohmann::ordered_json::parse(in, nullptr, false);
    if (catalog.is_discarded() || !catalog.contains("m_Details") || !catalog["m_Details"].is_array()) {
        std::fprintf(stderr, "render_previews: %s is not a mission catalog\n", catalogFile.string().c_str());
        return 1;
    }

    WindowDesc desc;
    desc.title = "previews";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.vsync = false;
    std::string error;
    auto window = Window::create(desc, &error);
    if (!window) {
        std::fprintf(stderr, "render_previews: no GL context: %s\n", error.c_str());
        return 1;
    }
    Renderer renderer;
    if (!renderer.ok()) {
        std::fprintf(stderr, "render_previews: %s\n", renderer.error().c_str());
        return 1;
    }
    setUiTextureForgetter([&](const UiTexture* t) { renderer.forgetUiTexture(t); });
    // Sprites the scenes loaded are let go while the renderer still lives.
    struct ReleaseAssets {
        ~ReleaseAssets() {
            AssetCache::clear();
            setUiTextureForgetter(nullptr);
        }
    } releaseAssets;
    registerAllComponents();
    Screen::setSize(glm::vec2(kWidth, kHeight));

    for (auto& entry : catalog["m_Details"]) {
        const std::string sceneName = entry.value("m_SceneName", "");
        const std::string sprite = "Sprites/Preview" + sceneName;
        fs::path picture = assets / (sprite + ".png");
        if (sceneName.empty() || !renderScene("Scenes/" + sceneName, picture, *window, renderer)) {
            std::fprintf(stderr, "render_previews: cannot render the scene of mission %s\n",
                         entry.value("m_Name", "?").c_str());
            return 1;
        }
        entry["m_Image"] = sprite;
        std::printf("%s\n", picture.string().c_str());
    }
    std::ofstream out(catalogFile);
    out << catalog.dump(2) << "\n";
    if (!out) {
        std::fprintf(stderr, "render_previews: cannot write %s\n", catalogFile.string().c_str());
        return 1;
    }
    return 0;
}
