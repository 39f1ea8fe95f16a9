/*
 * Turns presses, moves and releases given in window pixels into handler calls on scene objects. An
 * event's position is flipped to bottom-left origin, the root canvases are hit-tested, findHandler
 * climbs from the hit object to the nearest one that handles the event, and execute or run calls
 * its components. What a press chose stays in pointers_ until the release, so up, click and drag
 * go to the objects picked at press time. Handlers may call back into this class, so state is
 * stored or cleared before they run and the pointer is looked up again afterwards where it is
 * still needed.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <span>

#include "platform/core/ErrorBoundary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

namespace tb {
namespace {

EventSystem* g_current = nullptr;

// The nearest object from `from` upward with an active component implementing H.
template <class H>
GameObject* findHandler(GameObject* from) {
    // The climb starts at `from` itself. A disabled component does not stop it, so the event can
    // pass to a parent; a null `from` gives null.
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject().components())
            if (c->isActiveAndEnabled() && GameObject::as<H>(c.get())) return &t->gameObject();
    }
    return nullptr;
}

// Calls `handler` on each gathered component still alive and active. Each handler gets its own copy
// of the event data. A handler that throws is disabled and its event dropped (ErrorBoundary.h); the
// others still get it.
template <class H>
void run(std::span<const EventTarget<H>> targets, const PointerEventData& data, const char* step,
         void (H::*handler)(PointerEventData&)) {
    for (const EventTarget<H>& target : targets) {
        // `handler` is a raw pointer into the component, so it is used only once the Ref shows
        // that the component still exists; a handler called earlier in this loop may have
        // destroyed or disabled it.
        Component* c = target.component.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        PointerEventData e = data;
        guardStep(*c, step, [&] { (target.handler->*handler)(e); });
    }
}

// Every component of `object` implementing H, gathered first because handlers may add some.
template <class H>
void gather(const GameObject& object, std::vector<EventTarget<H>>& out) {
    out.clear();
    // Disabled components are gathered too. run checks each one at the moment of the call, so a
    // list kept across moves follows components switched on or off since.
    for (auto& c : object.components())
        if (H* h = GameObject::as<H>(c.get())) out.push_back({Ref<Component>(c.get()), h});
}

template <class H>
void execute(GameObject* object, const PointerEventData& data, const char* step,
             void (H::*handler)(PointerEventData&)) {
    // Callers pass findHandler's result or an expired Ref straight in; null means nobody to tell.
    if (!object) return;
    std::vector<EventTarget<H>> targets;
    gather(*object, targets);
    run<H>(targets, data, step, handler);
}

} // namespace

// Event systems stack: with A made and then B, B is current, and destroying B makes A current
// again.
EventSystem::EventSystem() : previous_(g_current) { g_current = this; }

EventSystem::~EventSystem() {
    if (g_current == this) g_current = previous_;
}

EventSystem* EventSystem::current() { return g_current; }

// With a screen 1080 high, y 100 becomes 980. The flip is its own inverse, which pointerUp(int)
// uses to get back to window pixels.
glm::vec2 EventSystem::toBottomLeft(glm::vec2 p) { return {p.x, Canvas::screenSize().y - p.y}; }

std::vector<Graphic*> EventSystem::raycastAll(glm::vec2 pixelTopLeft) const {
    std::vector<Graphic*> hits;
    // Sliders place their fill and handle first, as for any reader of rectangles.
    if (UiSystem* ui = UiSystem::current()) ui->refreshWidgets();
    std::vector<Canvas*> canvases = Canvas::activeRootCanvases();
    // Top canvas first; inside a canvas the last drawn is on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->isWorldSpace()) continue;
        // The kept layout, brought up to what laying the canvas out now would give.
        CanvasLayout& layout = canvas->layout();
        layout.refreshRects(*canvas);
        const std::vector<CanvasLayout::Element>& elements = layout.elements();
        // Marks where this canvas's hits begin, so that only they are reversed below. Hits a, b
        // from the top canvas and c, d from the next, each in draw order, end up as b, a, d, c.
        const size_t first = hits.size();
        const float scale = canvas->scaleFactor();
        const glm::vec2 screen = Canvas::screenSize();
        for (const CanvasLayout::Element& e : elements) {
            // Each element is tested by itself, so a child reaching outside its parent's rectangle
            // can still be hit there.
            if (!RectTransform::toScreen(scale, screen, e.rect).contains(pixelTopLeft)) continue;
            for (Graphic* g : layout.graphicsOf(e))
                if (g->raycastTarget && g->visible()) hits.push_back(g);
        }
        std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
    }
    return hits;
}

Graphic* EventSystem::raycast(glm::vec2 pixelTopLeft) const {
    std::vector<Graphic*> hits = raycastAll(pixelTopLeft);
    return hits.empty() ? nullptr : hits.front();
}

GameObject* EventSystem::hitObject(glm::vec2 pixelTopLeft) const {
    Graphic* g = raycast(pixelTopLeft);
    return g ? &g->gameObject() : nullptr;
}

// Hover is kept on the nearest object with an enter handler, not on the hit graphic, so moving
// between two children of one such object sends nothing. The old object gets its exit before the
// new one gets its enter.
void EventSystem::updateHover(Pointer& p, GameObject* hit) {
    GameObject* enter = findHandler<IPointerEnterHandler>(hit);
    GameObject* before = p.hovered.get();
    if (enter == before) return;
    execute(before, p.data, "onPointerExit", &IPointerExitHandler::onPointerExit);
    p.hovered = enter;
    execute(enter, p.data, "onPointerEnter", &IPointerEnterHandler::onPointerEnter);
}

void EventSystem::pointerDown(int pointerId, glm::vec2 pixelTopLeft) {
    // A second press without a release first ends the earlier one, so its press target still gets
    // onPointerUp.
    if (isPointerDown(pointerId)) pointerUp(pointerId, pixelTopLeft);
    Pointer& p = pointers_[pointerId];
    p.data = PointerEventData{};
    p.data.pointerId = pointerId;
    p.data.position = p.data.pressPosition = toBottomLeft(pixelTopLeft);
    p.down = true;
    GameObject* hit = hitObject(pixelTopLeft);
    updateHover(p, hit);

    GameObject* downTarget = findHandler<IPointerDownHandler>(hit);
    p.clickTarget = findHandler<IPointerClickHandler>(hit);
    // The three targets are found separately and may differ, such as a click handler inside a
    // draggable parent. Without a down handler the click target stands in as press target: it gets
    // no onPointerDown, but it is the one sent onPointerUp.
    p.pressTarget = downTarget ? downTarget : p.clickTarget.get();
    p.dragTarget = findHandler<IDragHandler>(hit);
    // Copied, with all targets already stored, because a down handler may release this pointer and
    // so erase the entry `p` refers to.
    PointerEventData data = p.data;
    execute(downTarget, data, "onPointerDown", &IPointerDownHandler::onPointerDown);
}

void EventSystem::pointerMove(int pointerId, glm::vec2 pixelTopLeft) {
    Pointer& p = pointers_[pointerId];
    glm::vec2 position = toBottomLeft(pixelTopLeft);
    p.data.pointerId = pointerId;
    // Must come before the position is overwritten, as it is measured from the previous one.
    p.data.delta = position - p.data.position;
    p.data.position = position;
    if (!p.down) {
        updateHover(p, hitObject(pixelTopLeft)); // a hovering mouse
        return;
    }
    // While pressed, the pointer keeps its hover as it was, and a move of zero length sends no
    // drag.
    if (p.data.delta == glm::vec2(0.0f) || !p.dragTarget) return;
    p.data.dragging = true;
    PointerEventData data = p.data;
    GameObject* target = p.dragTarget.get();
    // A finger on the stick drags every frame: its handlers are gathered again only when the
    // target's components may have changed.
    if (p.dragHandlersOf.get() != target || p.dragHandlersStamp != target->subtreeStamp()) {
        gather(*target, p.dragHandlers);
        p.dragHandlersOf = target;
        p.dragHandlersStamp = target->subtreeStamp();
    }
    // Moved out while they run: a handler may press, drag or release this very pointer.
    std::vector<EventTarget<IDragHandler>> handlers = std::move(p.dragHandlers);
    // A moved-from vector has no guaranteed content; the test after the handlers relies on it
    // being empty.
    p.dragHandlers.clear();
    run<IDragHandler>(handlers, data, "onDrag", &IDragHandler::onDrag);
    // The list goes back only if the entry still exists, its slot is still empty and it still
    // belongs to this target. Otherwise dragHandlersOf is cleared and the next drag gathers
    // afresh.
    auto again = pointers_.find(pointerId);
    if (again != pointers_.end() && again->second.dragHandlers.empty() && again->second.dragHandlersOf.get() == target)
        again->second.dragHandlers = std::move(handlers);
    else if (again != pointers_.end()) again->second.dragHandlersOf = nullptr;
}

void EventSystem::pointerUp(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return;
    glm::vec2 p = it->second.data.position;
    pointerUp(pointerId, glm::vec2(p.x, Canvas::screenSize().y - p.y));
}

void EventSystem::pointerUp(int pointerId, glm::vec2 pixelTopLeft) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& p = it->second;
    glm::vec2 position = toBottomLeft(pixelTopLeft);
    p.data.delta = position - p.data.position;
    p.data.position = position;
    // Cleared before any handler runs, so a handler releasing this same pointer returns at the
    // check above instead of sending the events twice.
    p.down = false;
    PointerEventData data = p.data;
    GameObject* pressTarget = p.pressTarget.get();
    GameObject* clickTarget = p.clickTarget.get();
    GameObject* hit = hitObject(pixelTopLeft);
    // Cleared before the calls, not after, so that targets set by a handler pressing this pointer
    // again are not wiped.
    p.pressTarget = nullptr;
    p.clickTarget = nullptr;
    p.dragTarget = nullptr;

    execute(pressTarget, data, "onPointerUp", &IPointerUpHandler::onPointerUp);
    // The search runs after onPointerUp, so a click component disabled by that handler no longer
    // counts. Pressing one child of a button and releasing over another still clicks the button.
    if (clickTarget && findHandler<IPointerClickHandler>(hit) == clickTarget)
        execute(clickTarget, data, "onPointerClick", &IPointerClickHandler::onPointerClick);

    // Handlers may have pressed other pointers (the map keeps its nodes, but look this one up again).
    auto again = pointers_.find(pointerId);
    // If a handler pressed this pointer again, that new press owns the entry, which must stay.
    if (again == pointers_.end() || again->second.down) return;
    // Only the mouse keeps its entry between presses; fingers and the pointer of click() lose
    // theirs.
    if (pointerId == kMousePointer) {
        updateHover(again->second, hit);
    } else {
        updateHover(again->second, nullptr); // a lifted finger hovers over nothing
        pointers_.erase(again);
    }
}

bool EventSystem::click(GameObject& object) {
    auto* rt = object.getComponent<RectTransform>();
    if (!rt) {
        Log::info("click: " + object.path() + " has no RectTransform");
        return false;
    }
    if (!object.activeInHierarchy()) {
        Log::info("click: " + object.path() + " is not active");
        return false;
    }
    ScreenRect r = rt->screenRect();
    glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    pointerDown(kClickPointer, centre);
    pointerUp(kClickPointer, centre);
    // True says only that the press and release were sent; an object lying on top may have taken
    // them.
    return true;
}

void EventSystem::cancelAll() {
    for (auto& [id, p] : pointers_) {
        if (!p.down) continue;
        // State is cleared before the handler is called, as in pointerUp.
        p.down = false;
        PointerEventData data = p.data;
        GameObject* target = p.pressTarget.get();
        p.pressTarget = p.clickTarget = p.dragTarget = nullptr;
        execute(target, data, "onPointerUp", &IPointerUpHandler::onPointerUp);
    }
    // The mouse entry stays along with its hovered object, so the next mouse move compares against
    // it.
    std::erase_if(pointers_, [](const auto& entry) { return entry.first != kMousePointer; });
}

bool EventSystem::isPointerDown(int pointerId) const {
    // find rather than operator[], so that asking about an unknown pointer does not create an
    // entry.
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

GameObject* EventSystem::pressTarget(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down ? it->second.pressTarget.get() : nullptr;
}

std::vector<int> EventSystem::pressedPointers() const {
    // A copy in ascending id order, which the caller can walk while releasing pointers.
    std::vector<int> ids;
    for (auto& [id, p] : pointers_)
        if (p.down) ids.push_back(id);
    return ids;
}

} // namespace tb
