#include "platform/ui/CanvasLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {

UiLayoutCounts& uiLayoutCounts() {
    static UiLayoutCounts counts;
    return counts;
}

void CanvasLayout::applyWidgetState(Selectable& widget) {
    widget.applyTint();
    if (auto* toggle = GameObject::as<Toggle>(&widget)) toggle->updateGraphic();
    if (auto* slider = GameObject::as<Slider>(&widget)) slider->updateVisuals();
}

void CanvasLayout::update(Canvas& canvas) { bringUpToDate(canvas, true); }

void CanvasLayout::refreshRects(Canvas& canvas) { bringUpToDate(canvas, false); }

void CanvasLayout::bringUpToDate(Canvas& canvas, bool settle) {
    // Every pointer kept here is good only while the structure is the one it was gathered from.
    if (structureStamp_ != canvas.gameObject().subtreeStamp()) {
        walk(canvas, settle);
        return;
    }
    if (settle)
        for (Selectable* widget : widgets_) applyWidgetState(*widget);
    const bool world = canvas.isWorldSpace();
    const float scale = world ? 1.0f : canvas.scaleFactor();
    const LayoutRect root = canvas.rootRect();
    if (world != world_ || scale != scale_ || root.min != root_.min || root.max != root_.max) {
        world_ = world;
        scale_ = scale;
        root_ = root;
        if (!elements_.empty()) relayOut(0, settle);
    } else {
        const int count = static_cast<int>(elements_.size());
        for (int i = 0; i < count;) {
            const Element& e = elements_[static_cast<size_t>(i)];
            // Screen elements' transforms hold their pivots' screen points: one moved from outside
            // (or, for the canvas, anything above it) is put back.
            const Transform& t = e.object->transform();
            const bool moved = settle && !world_ && (i == 0 ? t.worldStamp() : t.changeStamp()) > placedStamp_;
            if (moved || (e.rectTransform && RectInputs::of(*e.rectTransform) != e.inputs)) {
                relayOut(i, settle);
                i = e.end;
            } else {
                ++i;
            }
        }
    }
    if (!settle) return;
    if (unplaced_) {
        for (const Element& e : elements_) place(e);
        unplaced_ = false;
    }
    placedStamp_ = Transform::currentStamp();
}

void CanvasLayout::walk(Canvas& canvas, bool settle) {
    ++uiLayoutCounts().walks;
    const GameObject& top = canvas.gameObject();
    // An inactive canvas gathers nothing, and that is not kept.
    structureStamp_ = top.activeInHierarchy() ? top.subtreeStamp() : 0;
    elements_.clear();
    graphics_.clear();
    widgets_.clear();
    world_ = canvas.isWorldSpace();
    scale_ = world_ ? 1.0f : canvas.scaleFactor();
    root_ = canvas.rootRect();
    if (top.activeInHierarchy()) add(canvas.gameObject(), -1, root_, settle);
    if (settle) {
        unplaced_ = false;
        placedStamp_ = Transform::currentStamp();
    } else {
        unplaced_ = true;
    }
}

void CanvasLayout::add(GameObject& object, int parent, const LayoutRect& rect, bool settle) {
    const auto index = static_cast<int>(elements_.size());
    Element e;
    e.object = &object;
    e.rectTransform = object.getComponent<RectTransform>();
    e.parent = parent;
    e.rect = rect;
    if (e.rectTransform) e.inputs = RectInputs::of(*e.rectTransform);
    e.firstGraphic = static_cast<std::uint32_t>(graphics_.size());
    for (auto& c : object.components()) {
        if (auto* widget = GameObject::as<Selectable>(c.get())) {
            widgets_.push_back(widget);
            if (settle) applyWidgetState(*widget); // before the children's rectangles: a slider moves its fill
        }
        if (auto* graphic = GameObject::as<Graphic>(c.get())) graphics_.push_back(graphic);
    }
    e.graphicCount = static_cast<std::uint32_t>(graphics_.size()) - e.firstGraphic;
    elements_.push_back(e);
    ++uiLayoutCounts().elementsLaidOut;
    if (settle) place(elements_.back());
    // By index: laying out raises no callbacks, but the list is read afresh at every step anyway.
    const Transform& t = object.transform();
    for (size_t k = 0; k < t.children().size(); ++k) {
        GameObject& child = t.children()[k]->gameObject();
        if (!child.activeSelf()) continue;
        const LayoutRect& own = elements_[static_cast<size_t>(index)].rect;
        auto* rt = child.getComponent<RectTransform>();
        add(child, index, rt ? rt->rectIn(own) : own, settle);
    }
    elements_[static_cast<size_t>(index)].end = static_cast<int>(elements_.size());
}

void CanvasLayout::relayOut(int first, bool settle) {
    const int end = elements_[static_cast<size_t>(first)].end;
    for (int i = first; i < end; ++i) {
        Element& e = elements_[static_cast<size_t>(i)];
        if (e.parent < 0) {
            e.rect = root_;
        } else {
            const LayoutRect& parentRect = elements_[static_cast<size_t>(e.parent)].rect;
            e.rect = e.rectTransform ? e.rectTransform->rectIn(parentRect) : parentRect;
        }
        if (e.rectTransform) e.inputs = RectInputs::of(*e.rectTransform);
        ++uiLayoutCounts().elementsLaidOut;
        if (settle) place(e);
        else unplaced_ = true;
    }
}

void CanvasLayout::place(const Element& e) {
    if (world_ || !e.rectTransform) return;
    // Screen elements sit in the world at their pivot's screen pixel (origin bottom left), so code
    // reading an element's transform position gets its screen point.
    const glm::vec2 pivotPoint = e.rect.min + e.rect.size() * e.rectTransform->pivot;
    const glm::vec3 position(pivotPoint * scale_, 0.0f);
    if (e.object->transform().position() != position) e.object->transform().setPosition(position);
}

} // namespace tb
