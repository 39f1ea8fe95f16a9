/*
 * Works out the size, scale and placement of UI roots and lists the ones to draw. Enabling a
 * canvas enters it in a shared registry, which activeRootCanvases() filters and sorts. The view
 * camera and projection are also shared by all canvases, and must be set before worldModel() can
 * turn a canvas to the camera.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/PoseInterpolation.h"
#include "platform/core/Screen.h"

namespace tb {
namespace {

// Camera and projection arrive through separate setters, so each has its own flag and one may be
// known without the other.
struct ViewState {
    bool hasCamera = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool hasProjection = false;
    glm::mat4 viewProjection{1.0f};
};
ViewState g_view;

struct Registered {
    Ref<Canvas> canvas;
    long serial;
};
std::vector<Registered>& registry() {
    static std::vector<Registered> r;
    return r;
}
long g_nextSerial = 1;

} // namespace

void Canvas::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("renderMode", renderMode);
    f.field("sortingOrder", sortingOrder);
    f.field("referenceResolution", referenceResolution);
    f.field("matchWidthOrHeight", matchWidthOrHeight);
    f.field("worldUnitsPerPixel", worldUnitsPerPixel);
    f.field("faceCamera", faceCamera);
}

glm::vec2 Canvas::screenSize() { return Screen::size(); }

// Match 0 follows the width alone and 1 the height alone. A 2560 x 720 screen against 1280 x 720
// at 0.5 gives exp(0.5 * ln 2), about 1.41. Sizes that are not positive have no usable logarithm
// and give 1.
float Canvas::scaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // Blend the width and height ratios in log space, so doubling one side and halving the other cancels.
    float logWidth = std::log(screen.x / reference.x);
    float logHeight = std::log(screen.y / reference.y);
    return std::exp((1.0f - match) * logWidth + match * logHeight);
}

float Canvas::scaleFactor() const {
    if (isWorldSpace()) return 1.0f;
    const glm::vec2 screen = Screen::size();
    // The inputs include public fields that can change without a call, so they are compared on
    // each request instead of being marked stale by a setter.
    if (screen != scaleScreen_ || referenceResolution != scaleReference_ || matchWidthOrHeight != scaleMatch_) {
        scaleScreen_ = screen;
        scaleReference_ = referenceResolution;
        scaleMatch_ = matchWidthOrHeight;
        scale_ = scaleFor(screen, referenceResolution, matchWidthOrHeight);
    }
    return scale_;
}

bool Canvas::isRootCanvas() const {
    // An ancestor's canvas counts without a check that it is enabled, so disabling the outer one
    // does not turn this one into a root.
    for (const Transform* t = gameObject().transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

LayoutRect Canvas::rootRect() const {
    // A 1920 x 1080 screen with a 1280 x 720 reference has factor 1.5, so the area is 1280 x 720
    // units.
    if (!isWorldSpace()) return LayoutRect{glm::vec2(0.0f), Screen::size() / scaleFactor()};
    glm::vec2 size(100.0f), pivot(0.5f);
    if (auto* rt = getComponent<RectTransform>()) {
        size = rt->sizeDelta;
        pivot = rt->pivot;
    }
    // The pivot is the origin: size 200 x 40 with pivot (0.5, 0) spans (-100, 0) to (100, 40).
    return LayoutRect{-size * pivot, size * (1.0f - pivot)};
}

glm::mat4 Canvas::worldModel() const {
    const Transform& t = transform();
    // A canvas riding on a moving object (a tank's health bar) is drawn with it, between steps.
    DrawnOffset drawn = PoseInterpolation::offsetFor(t);
    // Takes over the camera's rotation instead of aiming at its position, so the canvas stays
    // parallel to the view plane wherever it stands. Its own rotation is then ignored.
    glm::quat rotation = (faceCamera && g_view.hasCamera) ? g_view.rotation : drawn.rotation(t.rotation());
    glm::vec3 scale = t.lossyScale() * worldUnitsPerPixel;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), drawn.point(t.position())) * glm::mat4_cast(rotation);
    // Canvas units run y down (like the screen); the world runs y up.
    return glm::scale(m, glm::vec3(scale.x, -scale.y, scale.z));
}

void Canvas::setViewCamera(const glm::vec3& position, const glm::quat& rotation) {
    g_view.hasCamera = true;
    g_view.position = position;
    g_view.rotation = rotation;
}
void Canvas::setViewProjection(const glm::mat4& viewProjection) {
    g_view.hasProjection = true;
    g_view.viewProjection = viewProjection;
}
bool Canvas::hasViewProjection() { return g_view.hasProjection; }
const glm::mat4& Canvas::viewProjection() { return g_view.viewProjection; }
void Canvas::clearView() { g_view = ViewState{}; }

void Canvas::onEnable() {
    // Each enabling takes a new serial, so a canvas switched off and on again moves above others
    // of equal sortingOrder.
    enableSerial_ = g_nextSerial++;
    registry().push_back({Ref<Canvas>(this), enableSerial_});
}

void Canvas::onDisable() {
    std::erase_if(registry(), [this](const Registered& r) { return !r.canvas || r.canvas.get() == this; });
}

std::vector<Canvas*> Canvas::activeRootCanvases() {
    // Entries whose canvas is gone must go first, since the loop and the sort below dereference
    // every one.
    std::erase_if(registry(), [](const Registered& r) { return !r.canvas; });
    std::vector<Registered> live;
    for (const Registered& r : registry())
        if (r.canvas->isActiveAndEnabled() && r.canvas->isRootCanvas()) live.push_back(r);
    std::stable_sort(live.begin(), live.end(), [](const Registered& a, const Registered& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.serial < b.serial;
    });
    // These are plain pointers that keep nothing alive, so use the list before canvases can be
    // destroyed.
    std::vector<Canvas*> out;
    out.reserve(live.size());
    for (const Registered& r : live) out.push_back(r.canvas.get());
    return out;
}

} // namespace tb
