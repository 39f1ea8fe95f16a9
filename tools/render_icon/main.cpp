// Renders the player's first tank from its template, three-quarters from the front and above, on a
// square of sky colour, once at a large size; every icon size is an area-averaged reduction of that
// picture (small icons stay smooth), with the corners rounded off through the alpha channel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "app/GameSetup.h"
#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Prefab.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"

// Mesa's software rasteriser keeps a few allocations of its own until exit, which the sanitizer build's
// leak checker sees from an "<unknown module>" no suppression can name: leak checking is off for this
// program (the address checks stay on).
extern "C" const char* __lsan_default_options() { // NOLINT
    return "detect_leaks=0";
}

namespace {

using namespace tb;

constexpr const char* kTank = "Prefabs/PlayerTank1";
constexpr int kMasterSize = 1024;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr float kCornerRadius = 0.18f; // of the icon's side

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Every mesh of the template and its children, at the prototypes' own poses; parts switched off in
// the template are not drawn, as in the game.
void addMeshes(GameObject& object, MeshCache& meshes, RenderFrame& frame) {
    if (!object.activeSelf()) return;
    if (auto* mr = object.getComponent<MeshRenderer>())
        frame.instances.push_back(SceneRenderer::meshInstance(*mr, meshes));
    for (Transform* child : object.transform().children()) addMeshes(child->gameObject(), meshes, frame);
}

RenderFrame iconFrame(GameObject& tank, MeshCache& meshes) {
    RenderFrame frame;
    addMeshes(tank, meshes, frame);
    // A ground slab under the tank catches its shadow, so it stands on something.
    MeshInstance ground;
    ground.mesh = &meshes.get(PrimitiveKind::Cylinder);
    ground.model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.05f, 0)), glm::vec3(4.6f, 0.1f, 4.6f));
    ground.color = glm::vec4(0.47f, 0.62f, 0.38f, 1.0f);
    ground.castShadows = false;
    frame.instances.push_back(ground);

    frame.camera.projection = Projection::Perspective;
    frame.camera.fovYDegrees = 27.0f;
    const glm::vec3 target(0.0f, 0.55f, 0.1f);
    frame.camera.position = target + glm::vec3(-4.4f, 4.8f, 7.2f);
    frame.camera.rotation = CameraMath::lookRotation(target - frame.camera.position);
    frame.camera.clearColor = glm::vec4(0.98f, 0.70f, 0.30f, 1.0f);
    frame.light.direction = glm::normalize(glm::vec3(0.45f, -1.0f, -0.25f));
    frame.light.shadowDistance = 20.0f;
    frame.fog.enabled = false;
    return frame;
}

// Coverage of the rounded square at pixel (x, y) of a size x size picture, 4x4 samples.
float badgeCoverage(int x, int y, int size) {
    const float radius = kCornerRadius * size;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float px = x + (sx + 0.5f) / 4.0f, py = y + (sy + 0.5f) / 4.0f;
            float dx = std::max({radius - px, 0.0f, px - (size - radius)});
            float dy = std::max({radius - py, 0.0f, py - (size - radius)});
            inside += dx * dx + dy * dy <= radius * radius;
        }
    return inside / 16.0f;
}

// The master picture averaged down to size x size (box filter over the covered source area).
Picture reduce(const Picture& master, int size) {
    Picture out{size, size, std::vector<std::uint8_t>(static_cast<size_t>(size) * size * 4)};
    const double scale = static_cast<double>(master.width) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int x0 = static_cast<int>(x * scale), x1 = static_cast<int>((x + 1) * scale);
            int y0 = static_cast<int>(y * scale), y1 = static_cast<int>((y + 1) * scale);
            double sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += master.rgba[(static_cast<size_t>(sy) * master.width + sx) * 4 + c];
            const double n = static_cast<double>(x1 - x0) * (y1 - y0);
            std::uint8_t* p = &out.rgba[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(sum[c] / n));
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * badgeCoverage(x, y, size)));
        }
    return out;
}

// The share of pixels of `icon` that differ clearly (by more than kClearDifference in a channel) from
// the PNG at `file`; negative when the file cannot be read or has another size. Rounding and a
// renderer's small shading changes stay below that; a changed tank does not.
constexpr int kClearDifference = 24;
constexpr double kMaxChangedShare = 0.005;

double changedShare(const Picture& icon, const std::string& file) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) return -1.0;
    long changed = 0;
    const bool sameSize = w == icon.width && h == icon.height;
    for (size_t i = 0; sameSize && i < icon.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(icon.rgba[i + c]) - int(pixels[i + c])));
        changed += worst > kClearDifference;
    }
    stbi_image_free(pixels);
    return sameSize ? static_cast<double>(changed) / (static_cast<double>(w) * h) : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    // render_icon [OUT_DIR] writes the icons; render_icon --compare DIR checks the ones stored there.
    const bool compare = argc > 1 && std::string(argv[1]) == "--compare";
    const int dirArg = compare ? 2 : 1;
    const std::filesystem::path outDir =
        argc > dirArg ? std::filesystem::path(argv[dirArg])
                      : std::filesystem::path(TB_SOURCE_ASSET_DIR).parent_path() / "packaging" / "icons";
    WindowDesc desc;
    desc.title = "render_icon";
    desc.width = desc.height = kMasterSize;
    desc.highDpi = false;
    desc.vsync = false;
    desc.hidden = true;
    std::string error;
    auto window = Window::create(desc, &error);
    if (!window) {
        std::fprintf(stderr, "render_icon: no GL context: %s\n", error.c_str());
        return 1;
    }
    Renderer renderer;
    if (!renderer.ok()) {
        std::fprintf(stderr, "render_icon: %s\n", renderer.error().c_str());
        return 1;
    }
    QualitySettings::set(QualitySettings::kMaxLevel);

    registerAllComponents();
    Asset<Prefab> tank = Asset<Prefab>::load(kTank, error);
    if (!tank) {
        std::fprintf(stderr, "render_icon: %s\n", error.c_str());
        return 1;
    }
    RenderFrame frame = iconFrame(tank->root(), renderer.meshes());
    renderer.render(frame, glm::ivec2(kMasterSize));
    Picture master;
    if (!renderer.readPixels(master.rgba, master.width, master.height) || master.width != master.height) {
        std::fprintf(stderr, "render_icon: no picture read back\n");
        return 1;
    }

    int stale = 0;
    for (int size : kSizes) {
        Picture icon = reduce(master, size);
        std::filesystem::path dir = outDir / std::to_string(size);
        std::string file = (dir / "tankbattle.png").string();
        if (compare) {
            double share = changedShare(icon, file);
            bool same = share >= 0.0 && share <= kMaxChangedShare;
            std::printf("%s: %s (%.2f%% of pixels changed)\n", file.c_str(), same ? "up to date" : "STALE",
                        100.0 * share);
            stale += !same;
            continue;
        }
        std::filesystem::create_directories(dir);
        if (!stbi_write_png(file.c_str(), size, size, 4, icon.rgba.data(), size * 4)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    if (stale)
        std::fprintf(stderr, "render_icon: %d icons differ from the tank; run render_icon to draw them again\n", stale);
    return stale ? 1 : 0;
}
