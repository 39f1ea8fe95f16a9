// The per-frame UI pass and pointer hit-testing on a screen like the mission dialog over the battle
// HUD: a few canvases, about 40 elements per panel, a dozen labels.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace tb;

GameObject* element(Runtime& rt, GameObject* parent, float x, float y, float w, float h) {
    GameObject* o = rt.createObject("E", parent);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = glm::vec2(0, 1);
    r->anchoredPosition = glm::vec2(x, -y);
    r->sizeDelta = glm::vec2(w, h);
    return o;
}

// `panels` canvases, each a panel with rows of an image, a label and a button.
void buildScene(Runtime& rt, int panels) {
    for (int p = 0; p < panels; ++p) {
        GameObject* c = rt.createObject("Canvas");
        c->addComponent<RectTransform>();
        c->addComponent<Canvas>()->sortingOrder = p;
        GameObject* panel = element(rt, c, 100.0f + p * 20, 80, 600, 560);
        panel->addComponent<Image>()->cornerRadius = 20;
        for (int row = 0; row < 12; ++row) {
            GameObject* icon = element(rt, panel, 20, 20.0f + row * 44, 40, 40);
            icon->addComponent<Image>();
            GameObject* label = element(rt, panel, 70, 20.0f + row * 44, 380, 40);
            label->addComponent<Text>()->text =
                "Objective <color=#FFD24A>" + std::to_string(row) + "</color> reward 250";
            GameObject* button = element(rt, panel, 470, 20.0f + row * 44, 110, 40);
            button->addComponent<Image>();
            button->addComponent<Button>();
        }
    }
}

void BM_UiPassLayoutOnly(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) ui.update(false);
    state.counters["elements"] = static_cast<double>(rt.objectCount());
}
BENCHMARK(BM_UiPassLayoutOnly)->Arg(1)->Arg(4);

// The same pass when every canvas is laid out from the top each time (what a pass cost before
// canvases kept their layout) and when one element moves each pass.
void BM_UiPassLayoutFromTheTop(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (Canvas* c : Canvas::activeRootCanvases()) c->layout().invalidate();
        ui.update(false);
    }
}
BENCHMARK(BM_UiPassLayoutFromTheTop)->Arg(1)->Arg(4);

void BM_UiPassOneElementMoving(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, static_cast<int>(state.range(0)));
    RectTransform* moving = nullptr;
    for (Canvas* c : Canvas::activeRootCanvases())
        moving = c->transform().child(0)->child(0)->gameObject().getComponent<RectTransform>();
    float x = 0.0f;
    for (auto _ : state) {
        moving->anchoredPosition.x = (x += 1.0f);
        ui.update(false);
    }
}
BENCHMARK(BM_UiPassOneElementMoving)->Arg(1)->Arg(4);

void BM_UiPassWithDrawList(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, static_cast<int>(state.range(0)));
    ui.update(true); // glyphs baked once
    size_t quads = 0;
    for (auto _ : state) {
        ui.update(true);
        quads = 0;
        for (auto& b : ui.drawList().batches) quads += b.quads.size();
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_UiPassWithDrawList)->Arg(1)->Arg(4);

void BM_PointerPressAndRelease(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui.events().pointerDown(0, {600, 300});
        ui.events().pointerUp(0, {600, 300});
    }
}
BENCHMARK(BM_PointerPressAndRelease)->Arg(1)->Arg(4);

// What game code reading a nested element does every frame (the autopilot and the stick read the
// ring's screen point, width and scale): the element's rectangle worked out from its canvas down.
void BM_ElementRectRead(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, 1);
    RectTransform* ring = nullptr;
    for (Canvas* c : Canvas::activeRootCanvases())
        ring = c->transform().child(0)->child(5)->gameObject().getComponent<RectTransform>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring->screenPosition());
        benchmark::DoNotOptimize(ring->width() * ring->scaleFactor());
    }
}
BENCHMARK(BM_ElementRectRead);

class DragSink : public Component, public IPointerDownHandler, public IDragHandler {
public:
    int drags = 0;
    void onPointerDown(PointerEventData&) override {}
    void onDrag(PointerEventData&) override { ++drags; }
};

// A held finger moving every frame, as a thumb on the stick does.
void BM_PointerDrag(benchmark::State& state) {
    Runtime rt;
    UiSystem ui;
    buildScene(rt, 1);
    GameObject* stick = nullptr;
    for (Canvas* c : Canvas::activeRootCanvases()) stick = &c->transform().child(0)->child(5)->gameObject();
    auto* sink = stick->addComponent<DragSink>();
    const ScreenRect r = stick->getComponent<RectTransform>()->screenRect();
    const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    ui.events().pointerDown(0, centre);
    float dx = 0.0f;
    for (auto _ : state) ui.events().pointerMove(0, centre + glm::vec2(dx += 0.5f, 0.0f));
    if (sink->drags == 0) state.SkipWithError("the finger missed the element");
}
BENCHMARK(BM_PointerDrag);

void BM_TextLayoutWrapped(benchmark::State& state) {
    std::string text = "Destroy all enemy tanks within <color=#FFD24A>120</color> seconds without taking damage. "
                       "Уничтожьте все вражеские танки.";
    TextLayoutSettings s;
    s.fontSize = 22;
    s.boxSize = glm::vec2(300, 200);
    for (auto _ : state) benchmark::DoNotOptimize(layoutText(parseRichText(text), s));
}
BENCHMARK(BM_TextLayoutWrapped);

} // namespace
