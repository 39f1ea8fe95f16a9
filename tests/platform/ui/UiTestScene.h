/*
 * Provides the fixture on which the UI tests build their scenes, along with a component that logs
 * the pointer events it receives. Tests create a canvas, hang elements under it, drive input
 * through the UiSystem and then compare the log. The log is one list shared by the whole process,
 * so the fixture clears it before each test.
 */
#pragma once
// Small builders for UI test scenes: a 1280 x 720 screen canvas (scale 1) and elements placed by
// their pixel rectangle (origin top left), whatever their parent.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace tb::uitest {

// A function-local static gives every Probe the same list, even when several source files include
// this header.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Records every pointer event it gets as "object.kind".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IDragHandler {
public:
    PointerEventData last;
    void onPointerDown(PointerEventData& e) override { note("down", e); }
    void onPointerUp(PointerEventData& e) override { note("up", e); }
    void onPointerClick(PointerEventData& e) override { note("click", e); }
    void onDrag(PointerEventData& e) override { note("drag", e); }

private:
    void note(const char* kind, PointerEventData& e) {
        // Keeps a copy, so a test can inspect the event after the handler has returned.
        last = e;
        calls().push_back(gameObject().name() + "." + kind);
    }
};

class UiScene : public ::testing::Test {
protected:
    // Resets state held outside the fixture, which would otherwise leak from one test to the next.
    // A derived fixture with its own SetUp must call this one first.
    void SetUp() override {
        registerUiComponents();
        Screen::setSize({1280.0f, 720.0f});
        Canvas::clearView();
        calls().clear();
    }
    void TearDown() override { Screen::setSize({1280.0f, 720.0f}); }

    GameObject* canvas(const std::string& name, int sortingOrder = 0) {
        GameObject* o = runtime.createObject(name);
        o->addComponent<RectTransform>();
        o->addComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // An element at pixel rectangle (x, y, w, h), origin top left, under `parent`.
    GameObject* element(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        GameObject* o = runtime.createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        ScreenRect p = parent->getComponent<RectTransform>()->screenRect();
        float s = rt->scaleFactor();
        // Anchors and pivot sit at the parent's top left corner, since y grows upwards in anchor
        // space.
        rt->anchorMin = rt->anchorMax = glm::vec2(0.0f, 1.0f);
        rt->pivot = glm::vec2(0.0f, 1.0f);
        // Converts to an offset from the parent, with y flipped, then to canvas units. With a
        // parent at (100, 100) and scale 1, pixel (105, 105) becomes (5, -5).
        rt->anchoredPosition = glm::vec2(x - p.x, -(y - p.y)) / s;
        rt->sizeDelta = glm::vec2(w, h) / s;
        return o;
    }
    Image* image(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        return element(name, parent, x, y, w, h)->addComponent<Image>();
    }
    // Returns the log and empties it, so the next call sees only newer events.
    static std::vector<std::string> take() { return std::exchange(calls(), {}); }

    Runtime runtime;
    UiSystem ui;
};

using Calls = std::vector<std::string>;

} // namespace tb::uitest
