/*
 * Turns anchors, pivot, offset and size into rectangles, first in the root canvas's layout space,
 * then in screen pixels. chain() finds the topmost canvas and the RectTransforms below it, and
 * layoutRect() passes the canvas's rectangle down through them. toScreen() scales and flips the
 * result for a screen canvas or projects it for a world one. The path is kept until the tree's
 * structure stamp changes, while the rectangles are computed at every call.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace tb {

void RectTransform::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("anchorMin", anchorMin);
    f.field("anchorMax", anchorMax);
    f.field("pivot", pivot);
    f.field("anchoredPosition", anchoredPosition);
    f.field("sizeDelta", sizeDelta);
}

void RectTransform::dumpObjectExtras(nlohmann::json& object) const {
    ScreenRect r = screenRect();
    object["screenRect"] = {r.x, r.y, r.width, r.height};
}

// Anchors are fractions of the parent, and sizeDelta is added to their span. In a parent 200 wide
// from 0, anchors and pivot at 0.5, sizeDelta 100 and anchoredPosition 10 give a pivot point of
// 110 and a span from 60 to 160. With anchors 0 and 1, sizeDelta -20 and no offset, the element
// stretches from 10 to 190.
LayoutRect RectTransform::rectIn(const LayoutRect& parent) const {
    glm::vec2 parentSize = parent.size();
    glm::vec2 anchorLow = parent.min + parentSize * anchorMin;
    glm::vec2 anchorHigh = parent.min + parentSize * anchorMax;
    glm::vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    glm::vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    LayoutRect r;
    r.min = pivotPoint - size * pivot;
    r.max = r.min + size;
    return r;
}

// Climbs by recursion until a root canvas ends it; with none, the topmost object's parent counts
// as an empty rectangle at the origin.
LayoutRect RectTransform::layoutRectOf(const GameObject& object) {
    if (auto* canvas = object.getComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->rootRect();
    const Transform* parent = object.transform().parent();
    LayoutRect parentRect = parent ? layoutRectOf(parent->gameObject()) : LayoutRect{};
    if (auto* rt = object.getComponent<RectTransform>()) return rt->rectIn(parentRect);
    return parentRect;
}

const RectTransform::Chain& RectTransform::chain() const {
    Chain& c = chain_.value;
    const Transform* rootTransform = &gameObject().transform();
    while (rootTransform->parent()) rootTransform = rootTransform->parent();
    const GameObject* root = &rootTransform->gameObject();
    // The same root object with the same stamp: nothing in its tree was re-parented, (de)activated,
    // given or stripped of a component or destroyed since (a stamp only moves on, so an object made
    // where a destroyed root was never carries the old one).
    if (c.root == root && c.rootStamp == root->subtreeStamp()) return c;
    c.root = root;
    c.rootStamp = root->subtreeStamp();
    c.top = nullptr;
    c.links.clear();
    // The topmost object carrying a canvas ends the path (a canvas below it lays out as a plain element).
    const Transform* topAt = nullptr;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (Canvas* canvas = t->gameObject().getComponent<Canvas>()) {
            c.top = canvas;
            topAt = t;
        }
    // Stops short of the canvas's own object, whose rectangle is rootRect(). With no canvas topAt
    // is null, so the walk takes in the scene root as well.
    for (const Transform* t = &gameObject().transform(); t != topAt; t = t->parent())
        if (auto* rt = t->gameObject().getComponent<RectTransform>()) c.links.push_back(rt);
    std::reverse(c.links.begin(), c.links.end());
    return c;
}

LayoutRect RectTransform::layoutRect() const {
    if (UiSystem* ui = UiSystem::current()) ui->refreshWidgets(); // sliders place their fill and handle there
    // As layoutRectOf computes it, from the top down.
    const Chain& c = chain();
    LayoutRect rect = c.top ? c.top->rootRect() : LayoutRect{};
    for (const RectTransform* rt : c.links) rect = rt->rectIn(rect);
    return rect;
}

glm::vec2 RectTransform::size() const { return layoutRect().size(); }

Canvas* RectTransform::canvas() const { return chain().top; }

float RectTransform::scaleFactor() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

ScreenRect RectTransform::toScreen(const Canvas* canvas, const LayoutRect& rect) {
    glm::vec2 screen = Canvas::screenSize();
    if (canvas && canvas->isWorldSpace()) {
        if (!Canvas::hasViewProjection()) return {};
        // The bounding box of the projected corners (canvas units are y down in the model).
        glm::mat4 m = Canvas::viewProjection() * canvas->worldModel();
        glm::vec2 lo(1e30f), hi(-1e30f);
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            glm::vec2 p((i & 1) ? rect.max.x : rect.min.x, (i & 2) ? rect.max.y : rect.min.y);
            glm::vec4 clip = m * glm::vec4(p.x, -p.y, 0.0f, 1.0f);
            // A corner level with or behind the camera has no usable projection: dividing by such
            // a w would mirror it or blow it up. The box then spans the remaining corners.
            if (clip.w <= 1e-6f) continue;
            glm::vec2 ndc = glm::vec2(clip) / clip.w;
            glm::vec2 px((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
            lo = glm::min(lo, px);
            hi = glm::max(hi, px);
            any = true;
        }
        if (!any) return {};
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    return toScreen(canvas ? canvas->scaleFactor() : 1.0f, screen, rect);
}

ScreenRect RectTransform::toScreen(float scale, glm::vec2 screen, const LayoutRect& rect) {
    ScreenRect r;
    r.x = rect.min.x * scale;
    // The top edge, counted from the top of the screen: at scale 2 on a screen 1440 high, a
    // rectangle from y 100 to 150 gives 1440 - 300 = 1140, with a height of 100.
    r.y = screen.y - rect.max.y * scale;
    r.width = (rect.max.x - rect.min.x) * scale;
    r.height = (rect.max.y - rect.min.y) * scale;
    return r;
}

ScreenRect RectTransform::screenRect() const { return toScreen(canvas(), layoutRect()); }

glm::vec2 RectTransform::screenPosition() const {
    LayoutRect r = layoutRect();
    glm::vec2 pivotPoint = r.min + r.size() * pivot;
    Canvas* c = canvas();
    if (c && c->isWorldSpace()) {
        // A rectangle of no size sends the pivot through the same projection; its y is then turned
        // back to count from the bottom.
        ScreenRect s = toScreen(c, LayoutRect{pivotPoint, pivotPoint});
        return {s.x, Canvas::screenSize().y - s.y};
    }
    return pivotPoint * (c ? c->scaleFactor() : 1.0f);
}

} // namespace tb
