#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLayout.h"

namespace tb {
namespace {

// World canvases bake glyphs at this many pixels per canvas unit (their size on screen is unknown).
constexpr float kWorldTextBakeScale = 2.0f;
// A full-screen panel at least this opaque hides the scene enough to freeze it (see UiDrawList).
constexpr float kBackdropAlpha = 0.5f;

bool isModalBackdrop(const Image& image, const UiQuad& q, glm::vec2 screen) {
    constexpr float kSlack = 1.0f; // pixels
    return image.raycastTarget && !q.texture && q.color.a >= kBackdropAlpha && q.fill == UiFill::None &&
           q.cornerRadius <= 0.0f && q.min.x <= kSlack && q.min.y <= kSlack && q.max.x >= screen.x - kSlack &&
           q.max.y >= screen.y - kSlack;
}

struct OutputSpace {
    bool world = false;
    float scale = 1.0f; // output units per layout unit
    float screenHeight = 0.0f;
    // A layout point (y up) in output units (y down).
    glm::vec2 map(glm::vec2 p) const {
        return world ? glm::vec2(p.x, -p.y) : glm::vec2(p.x * scale, screenHeight - p.y * scale);
    }
};

UiFill toFill(int method) {
    switch (method) {
    case Image::Horizontal: return UiFill::Horizontal;
    case Image::Radial360: return UiFill::Radial;
    default: return UiFill::None;
    }
}

void emitImage(const Image& image, glm::vec2 topLeft, glm::vec2 bottomRight, float scale, UiBatch& batch) {
    UiQuad q;
    q.min = topLeft;
    q.max = bottomRight;
    const Sprite* sprite = image.sprite.get();
    if (sprite && image.preserveAspect && sprite->width() > 0 && sprite->height() > 0) {
        glm::vec2 size = bottomRight - topLeft;
        float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        glm::vec2 fitted =
            size.x / size.y > aspect ? glm::vec2(size.y * aspect, size.y) : glm::vec2(size.x, size.x / aspect);
        glm::vec2 centre = (topLeft + bottomRight) * 0.5f;
        q.min = centre - fitted * 0.5f;
        q.max = centre + fitted * 0.5f;
    }
    q.color = image.drawColor();
    q.texture = sprite ? &sprite->texture() : nullptr;
    q.cornerRadius = image.cornerRadius * scale;
    q.fill = toFill(image.fillMethod);
    q.fillAmount = std::clamp(image.fillAmount, 0.0f, 1.0f);
    batch.quads.push_back(q);
}

} // namespace

namespace {
UiSystem* g_current = nullptr;
} // namespace

UiSystem::UiSystem() : previous_(g_current) { g_current = this; }

UiSystem::~UiSystem() {
    if (g_current == this) g_current = previous_;
}

UiSystem* UiSystem::current() { return g_current; }

void UiSystem::afterLateUpdate(float) {
    if (drawing_) update(true);
    else stale_ = widgetsStale_ = true;
}

void UiSystem::refresh() {
    if (!stale_) return;
    stale_ = widgetsStale_ = false; // first: the pass itself reads rectangles
    update(false);
}

void UiSystem::refreshWidgets() {
    if (!widgetsStale_) return;
    widgetsStale_ = false;
    // Copied (into a list kept for it: this runs every frame): a widget's update may enable or
    // disable others. Once cleared above, the flag keeps this from running inside itself.
    widgetScratch_ = Selectable::live();
    for (Selectable* s : widgetScratch_) s->refreshVisuals();
}

void UiSystem::setViewCamera(const glm::vec3& position, const glm::quat& rotation) {
    Canvas::setViewCamera(position, rotation);
}

void UiSystem::setViewProjection(const glm::mat4& viewProjection) { Canvas::setViewProjection(viewProjection); }

void UiSystem::update(bool buildDrawList) {
    FontLibrary* fonts = buildDrawList ? &FontLibrary::instance() : nullptr;
    // A glyph atlas that had to start over while the list was built leaves stale quads: build again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint32_t generation = fonts ? fonts->generation() : 0;
        drawList_.clear();
        for (Canvas* canvas : Canvas::activeRootCanvases()) buildCanvas(*canvas, buildDrawList);
        if (!fonts || fonts->generation() == generation) break;
    }
}

void UiSystem::buildCanvas(Canvas& canvas, bool draw) {
    CanvasLayout& layout = canvas.layout();
    layout.update(canvas);
    if (!draw) return;
    OutputSpace out;
    out.world = canvas.isWorldSpace();
    out.scale = out.world ? 1.0f : canvas.scaleFactor();
    out.screenHeight = Canvas::screenSize().y;
    drawList_.batches.emplace_back();
    UiBatch* batch = &drawList_.batches.back();
    batch->worldSpace = out.world;
    if (out.world) batch->model = canvas.worldModel();
    for (const CanvasLayout::Element& e : layout.elements()) {
        const LayoutRect& rect = e.rect;
        glm::vec2 topLeft = out.map(glm::vec2(rect.min.x, rect.max.y));
        glm::vec2 bottomRight = out.map(glm::vec2(rect.max.x, rect.min.y));
        for (Graphic* graphic : layout.graphicsOf(e)) {
            if (!graphic->visible()) continue;
            if (auto* image = GameObject::as<Image>(graphic)) {
                emitImage(*image, topLeft, bottomRight, out.scale, *batch);
                if (!out.world && isModalBackdrop(*image, batch->quads.back(), Canvas::screenSize()))
                    drawList_.sceneBehindBackdrop = true;
            } else if (GameObject::as<Text>(graphic)) emitText(*e.object, rect, *batch, out.world, out.scale);
        }
    }
}

void UiSystem::emitText(GameObject& object, const LayoutRect& rect, UiBatch& batch, bool world, float scale) {
    auto* text = object.getComponent<Text>();
    if (!text || text->text.empty() || text->fontSize <= 0) return;
    const TextLayoutResult& layout = text->layout(rect.size());
    FontLibrary& fonts = FontLibrary::instance();
    float bakeScale = world ? kWorldTextBakeScale : scale;
    int pixelSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(text->fontSize) * bakeScale)), 4, 256);
    // Output units per baked pixel: about 1 on the screen, so pens snap to whole pixels there.
    float ratio = static_cast<float>(text->fontSize) * scale / static_cast<float>(pixelSize);
    glm::vec2 origin = world ? glm::vec2(rect.min.x, -rect.max.y)
                             : glm::vec2(rect.min.x * scale, Canvas::screenSize().y - rect.max.y * scale);
    LabelQuads::Key key;
    key.layoutSerial = text->layoutSerial();
    key.pixelSize = pixelSize;
    key.ratio = ratio;
    key.scale = scale;
    key.origin = origin;
    key.world = world;
    text->drawnQuads().emit(key, layout, *text, fonts, batch);
}

} // namespace tb
