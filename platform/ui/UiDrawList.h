#pragma once
// What the UI hands the renderer each frame: batches of textured, rounded, fillable quads.
// The UI module fills it without any GL; the renderer draws it (screen batches last, over the 3D scene).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace tb {

// How a UiTexture's bytes are laid out. Coverage is one byte a pixel, drawn as white with that
// alpha: the glyph atlas, a quarter of an RGBA copy on the CPU and in the driver.
enum class UiPixelFormat : std::uint8_t { Rgba8, Coverage8 };

constexpr int bytesPerPixel(UiPixelFormat format) { return format == UiPixelFormat::Coverage8 ? 1 : 4; }

// A CPU-side image that the renderer uploads when `version` changes (font atlas, sprites).
struct UiTexture {
    int width = 0;
    int height = 0;
    UiPixelFormat format = UiPixelFormat::Rgba8;
    std::vector<std::uint8_t> pixels; // width * height * bytesPerPixel(format), rows top to bottom
    std::uint32_t version = 1;
    // A lighter picture the leanest quality level draws in its place (a sprite's <name>Lean.png
    // beside it), or none.
    const UiTexture* lean = nullptr;
};

enum class UiFill : std::uint8_t { None, Horizontal, Radial };

struct UiQuad {
    glm::vec2 min{0.0f};                // top-left corner; screen pixels (origin top left) or canvas units
    glm::vec2 max{0.0f};                // bottom-right corner
    glm::vec4 color{1.0f};              // multiplied with the texture
    const UiTexture* texture = nullptr; // none: plain colour
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{1.0f};
    float cornerRadius = 0.0f; // same units as min/max; 0 = square corners
    UiFill fill = UiFill::None;
    float fillAmount = 1.0f; // 0..1; horizontal fills from the left, radial clockwise from the top
};

struct UiBatch {
    // Screen batches are in pixels. World batches are in canvas units, placed by `model`
    // (canvas x to the right, y down, like the screen), and drawn with depth testing.
    bool worldSpace = false;
    glm::mat4 model{1.0f};
    std::vector<UiQuad> quads;
};

struct UiDrawList {
    std::vector<UiBatch> batches; // drawn in order
    // A modal backdrop (a full-screen plain panel, mostly opaque, catching pointers) is drawn: the
    // 3D scene under it is dimmed and out of play, so the renderer may show its last picture again
    // instead of drawing it anew.
    bool sceneBehindBackdrop = false;
    void clear() {
        batches.clear();
        sceneBehindBackdrop = false;
    }
};

} // namespace tb
