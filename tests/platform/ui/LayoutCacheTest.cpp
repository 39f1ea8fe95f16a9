// Each root canvas keeps its last layout: a frame lays out again only what changed, and what it
// draws and where it leaves the elements are always what laying everything out anew would give.
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Screen.h"
#include "platform/ui/CanvasLayout.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Selectable.h"

namespace tb::uitest {
namespace {

// The layout work of one step, from the counters.
struct Work {
    std::uint64_t walks = 0, elements = 0, texts = 0, glyphRuns = 0;
};

Work since(const UiLayoutCounts& before) {
    const UiLayoutCounts& now = uiLayoutCounts();
    return {now.walks - before.walks, now.elementsLaidOut - before.elementsLaidOut,
            now.textLayouts - before.textLayouts, now.glyphRuns - before.glyphRuns};
}

// Active objects in a subtree, itself included: what laying it out again visits.
std::uint64_t activeCount(const GameObject& o) {
    if (!o.activeSelf()) return 0;
    std::uint64_t n = 1;
    for (const Transform* c : o.transform().children()) n += activeCount(c->gameObject());
    return n;
}

void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children()) collect(c->gameObject(), out);
}

std::string hex(glm::vec2 v) {
    char s[96];
    std::snprintf(s, sizeof s, "(%a %a)", static_cast<double>(v.x), static_cast<double>(v.y));
    return s;
}

class LayoutCacheTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        runtime.addSystem(&ui);
        ui.setDrawing(true);
        root = canvas("Canvas");
        panel = image("Panel", root, 100, 100, 600, 400);
        GameObject* p = &panel->gameObject();
        title = element("Title", p, 120, 110, 300, 40)->addComponent<Text>();
        title->text = "Garage";
        icon = image("Icon", p, 450, 120, 64, 64);
        GameObject* s = element("Slider", p, 120, 200, 400, 20);
        s->addComponent<Image>();
        GameObject* fill = element("Fill", s, 120, 200, 400, 20);
        fill->addComponent<Image>();
        GameObject* handle = element("Handle", s, 120, 195, 20, 30);
        handle->addComponent<Image>();
        slider = s->addComponent<Slider>();
        slider->fillRect = fill->getComponent<RectTransform>();
        slider->handleRect = handle->getComponent<RectTransform>();
        slider->maxValue = 10.0f;
        slider->setValue(4.0f);
        GameObject* t = element("Toggle", p, 120, 300, 40, 40);
        t->addComponent<Image>();
        toggle = t->addComponent<Toggle>();
        toggle->graphic = image("Check", t, 125, 305, 30, 30);
        // A plain object between UI elements takes its parent's rectangle.
        group = runtime.createObject("Group", p);
        badge = image("Badge", p, 600, 400, 50, 50); // placed against the panel: the group's rectangle
        badge->transform().setParent(&group->transform(), false);
        score = element("Score", root, 900, 20, 300, 60)->addComponent<Text>();
        score->text = "Coins 120";
        score->fontSize = 32;
        top = canvas("Top", 2);
        image("Dim", top, 0, 0, 1280, 720)->color = glm::vec4(0, 0, 0, 0.3f);
        // A health bar over a tank.
        GameObject* tank = runtime.createObject("Tank");
        tank->transform().setPosition({5.0f, 0.0f, 3.0f});
        bar = runtime.createObject("Bar", tank);
        bar->addComponent<RectTransform>()->sizeDelta = glm::vec2(200.0f, 40.0f);
        auto* barCanvas = bar->addComponent<Canvas>();
        barCanvas->renderMode = Canvas::WorldSpace;
        GameObject* barFill = runtime.createObject("Fill", bar);
        auto* fillRt = barFill->addComponent<RectTransform>();
        fillRt->anchorMin = glm::vec2(0.0f);
        fillRt->anchorMax = glm::vec2(0.5f, 1.0f);
        fillRt->sizeDelta = glm::vec2(0.0f);
        barFill->addComponent<Image>();
        Canvas::setViewCamera({0, 10, -10}, glm::quat(1, 0, 0, 0));
        runtime.frame(0.02f);
        runtime.frame(0.02f);
    }

    std::vector<GameObject*> everyObject() const {
        std::vector<GameObject*> out;
        for (GameObject* r : runtime.rootObjects()) collect(*r, out);
        return out;
    }

    // What the last pass drew, to the bit, and where it left every object.
    std::vector<std::string> picture() const {
        std::vector<std::string> out;
        const UiDrawList& list = ui.drawList();
        for (const UiBatch& b : list.batches) {
            out.push_back(b.worldSpace ? "world batch" : "screen batch");
            for (const UiQuad& q : b.quads) {
                char s[64];
                std::snprintf(s, sizeof s, " tex %p fill %d %a r %a", static_cast<const void*>(q.texture),
                              static_cast<int>(q.fill), static_cast<double>(q.fillAmount),
                              static_cast<double>(q.cornerRadius));
                out.push_back(hex(q.min) + hex(q.max) + hex(q.uvMin) + hex(q.uvMax) + hex({q.color.r, q.color.g}) +
                              hex({q.color.b, q.color.a}) + s);
            }
        }
        out.push_back(list.sceneBehindBackdrop ? "backdrop" : "no backdrop");
        for (GameObject* o : everyObject()) {
            glm::vec3 p = o->transform().position();
            out.push_back(o->path() + " at " + hex({p.x, p.y}) + hex({p.z, 0.0f}));
        }
        return out;
    }

    // What laying every canvas out from the top gives now.
    std::vector<std::string> laidOutAnew() {
        for (Canvas* c : Canvas::activeRootCanvases()) c->layout().invalidate();
        for (GameObject* o : everyObject())
            if (auto* t = o->getComponent<Text>()) t->drawnQuads().invalidate();
        ui.update(true);
        return picture();
    }

    // What a touch at the pixel (origin top left) hits when every canvas is walked from the top
    // now: the screen canvases top first, and in each the last drawn first.
    std::vector<Graphic*> hitsOfAFreshWalk(glm::vec2 pixel) {
        ui.refreshWidgets();
        std::vector<Graphic*> hits;
        const std::vector<Canvas*> canvases = Canvas::activeRootCanvases();
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
            Canvas* c = *it;
            if (c->isWorldSpace()) continue;
            std::vector<Graphic*> inCanvas;
            std::function<void(GameObject&, const LayoutRect&)> visit = [&](GameObject& o, const LayoutRect& r) {
                if (RectTransform::toScreen(c, r).contains(pixel))
                    for (Graphic* g : o.getComponents<Graphic>())
                        if (g->raycastTarget && g->visible()) inCanvas.push_back(g);
                for (Transform* child : o.transform().children()) {
                    GameObject& co = child->gameObject();
                    if (!co.activeSelf()) continue;
                    auto* rt = co.getComponent<RectTransform>();
                    visit(co, rt ? rt->rectIn(r) : r);
                }
            };
            if (c->gameObject().activeInHierarchy()) visit(c->gameObject(), c->rootRect());
            hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
        }
        return hits;
    }

    void expectFresh(const std::string& step) {
        SCOPED_TRACE(step);
        const std::vector<std::string> kept = picture();
        EXPECT_EQ(kept, laidOutAnew());
    }

    GameObject* root = nullptr;
    GameObject* top = nullptr;
    GameObject* group = nullptr;
    GameObject* bar = nullptr;
    Image* panel = nullptr;
    Image* icon = nullptr;
    Image* badge = nullptr;
    Text* title = nullptr;
    Text* score = nullptr;
    Slider* slider = nullptr;
    Toggle* toggle = nullptr;
};

TEST_F(LayoutCacheTest, FramesWithoutAChangeDoNoLayoutWork) {
    const std::vector<std::string> before = picture();
    const UiLayoutCounts counts = uiLayoutCounts();
    for (int i = 0; i < 5; ++i) runtime.frame(0.02f);
    Work w = since(counts);
    EXPECT_EQ(w.walks, 0u);
    EXPECT_EQ(w.elements, 0u);
    EXPECT_EQ(w.texts, 0u);
    EXPECT_EQ(w.glyphRuns, 0u) << "no glyph looked up";
    EXPECT_EQ(picture(), before) << "the same picture drawn again";
    ASSERT_EQ(ui.drawList().batches.size(), 3u);
    EXPECT_GT(ui.drawList().batches[0].quads.size(), 8u) << "images and the labels' glyphs";

    // Headless the same: a reader's refresh after a quiet frame lays nothing out.
    ui.setDrawing(false);
    runtime.frame(0.02f);
    const UiLayoutCounts quiet = uiLayoutCounts();
    ui.refresh();
    EXPECT_FLOAT_EQ(icon->getComponent<RectTransform>()->screenRect().x, 450.0f);
    w = since(quiet);
    EXPECT_EQ(w.walks + w.elements + w.texts, 0u);
}

// Every kind of change is laid out in the frame it happens, and only what it touches.
TEST_F(LayoutCacheTest, EachKindOfChangeIsLaidOutThatFrameAndNoMore) {
    auto rectOf = [](Component* c) { return c->getComponent<RectTransform>(); };
    const std::uint64_t panelSubtree = activeCount(panel->gameObject());
    const std::uint64_t screenElements = activeCount(*root) + activeCount(*top);
    // Root canvases gathered anew: none for a change of rectangles, otherwise only the canvases
    // under which the structure moved.
    enum Expect { Subtree, Walk1, Walk2 };
    struct Case {
        const char* change;
        std::function<void()> apply;
        Expect expect;
        std::uint64_t elements; // laid out again (Subtree)
        std::uint64_t texts;    // labels set anew
    };
    const std::vector<Case> cases = {
        {"the panel moved", [&] { rectOf(panel)->anchoredPosition += glm::vec2(30, -10); }, Subtree, panelSubtree, 0},
        {"the title grew", [&] { rectOf(title)->sizeDelta.x += 40; }, Subtree, 1, 1},
        {"the icon's anchors", [&] { rectOf(icon)->anchorMax = glm::vec2(1.0f, 1.0f); }, Subtree, 1, 0},
        {"the icon's pivot", [&] { rectOf(icon)->pivot = glm::vec2(0.5f); }, Subtree, 1, 0},
        {"the score's text", [&] { score->text = "Coins 95"; }, Subtree, 0, 1},
        {"the score's font size", [&] { score->fontSize = 28; }, Subtree, 0, 1},
        {"a colour and a fill", [&] { panel->color = glm::vec4(0.2f, 0.3f, 0.4f, 1.0f); }, Subtree, 0, 0},
        {"the slider's range, behind its back", [&] { slider->maxValue = 20.0f; }, Subtree, 2, 0},
        {"the toggle off", [&] { toggle->isOn = false; }, Subtree, 0, 0},
        {"the icon hidden", [&] { icon->enabled() ? icon->setEnabled(false) : icon->setEnabled(true); }, Subtree, 0, 0},
        {"the badge's transform moved from outside",
         [&] { badge->transform().setPosition({1, 2, 3}); }, Subtree, 1, 0},
        {"the plain group moved", [&] { group->transform().setLocalPosition({5, 5, 0}); }, Subtree, 2, 0},
        {"the health bar resized", [&] { bar->getComponent<RectTransform>()->sizeDelta.x = 260; }, Subtree, 2, 0},
        {"the top canvas's reference size",
         [&] { top->getComponent<Canvas>()->referenceResolution = glm::vec2(1920, 1080); }, Subtree,
         activeCount(*top), 0},
        {"the screen size, same shape", [&] { Screen::setSize({854, 480}); }, Subtree, screenElements, 0},
        // The layout area changes shape; these labels' boxes keep their size, so their characters stay.
        {"the screen size, square", [&] { Screen::setSize({900, 900}); }, Subtree, screenElements, 0},
        {"the icon deactivated", [&] { icon->gameObject().setActive(false); }, Walk1, 0, 0},
        {"the icon activated", [&] { icon->gameObject().setActive(true); }, Walk1, 0, 0},
        {"an element added", [&] { image("New", root, 10, 600, 80, 80); }, Walk1, 0, 0},
        {"a component added", [&] { icon->gameObject().addComponent<Probe>(); }, Walk1, 0, 0},
        // Shells and effects come and go outside the canvases, also under the tank with the bar.
        {"an object made outside the canvases", [&] { runtime.createObject("Shell"); }, Subtree, 0, 0},
        {"a part added to the tank under the bar",
         [&] { runtime.createObject("Track", &bar->transform().parent()->gameObject()); }, Subtree, 0, 0},
        {"an object destroyed outside the canvases",
         [&] {
             runtime.destroy(runtime.createObject("Smoke"));
             runtime.frame(0.02f);
         },
         Subtree, 0, 0},
        {"the badge re-parented", [&] { badge->transform().setParent(&top->transform(), false); }, Walk2, 0, 0},
        // Gone at the end of the frame that asks (that frame's pass still draws it).
        {"the title destroyed",
         [&] {
             runtime.destroy(&title->gameObject());
             runtime.frame(0.02f);
         },
         Walk1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        const UiLayoutCounts counts = uiLayoutCounts();
        runtime.frame(0.02f);
        const Work w = since(counts);
        if (c.expect != Subtree) {
            EXPECT_EQ(w.walks, c.expect == Walk1 ? 1u : 2u) << "the canvases the change was under";
        } else {
            EXPECT_EQ(w.walks, 0u);
            EXPECT_EQ(w.elements, c.elements);
            EXPECT_EQ(w.texts, c.texts);
        }
        expectFresh(c.change);
    }
}

// A label's glyphs are looked up in the atlas only when its characters or their pixel size change;
// a label that moves is placed anew from the glyphs it had, and a fade or a tint only recolours the
// kept quads (the picture always matches a fresh layout's: checked at the end).
TEST_F(LayoutCacheTest, LabelsLookUpTheirGlyphsOnlyWhenTheirQuadsChange) {
    auto rectOf = [](Component* c) { return c->getComponent<RectTransform>(); };
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::uint64_t glyphRuns;
    };
    const std::vector<Case> cases = {
        {"the score fades", [&] { score->color.a = 0.5f; }, 0},
        {"the title's button tint", [&] { title->stateTint = glm::vec4(0.8f, 0.8f, 0.8f, 1.0f); }, 0},
        {"an image moved beside them", [&] { rectOf(icon)->anchoredPosition.x += 5; }, 0},
        {"the score's text", [&] { score->text = "Coins 80"; }, 1},
        {"the same text set again", [&] { score->text = "Coins 80"; }, 0},
        {"the title's box grew", [&] { rectOf(title)->sizeDelta.x += 40; }, 1},
        // Placed anew where it went, with the glyphs it had (a damage number rises every frame).
        {"the panel the title is on moved", [&] { rectOf(panel)->anchoredPosition.y -= 12; }, 0},
        {"the score in bold", [&] { score->bold = true; }, 1},
        {"the screen size", [&] { Screen::setSize({854, 480}); }, 2},
        {"the title hidden", [&] { title->setEnabled(false); }, 0},
        {"the title shown again where it was", [&] { title->setEnabled(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        const UiLayoutCounts counts = uiLayoutCounts();
        runtime.frame(0.02f);
        EXPECT_EQ(since(counts).glyphRuns, c.glyphRuns);
    }
    // Once at the end: a fresh layout makes every label's quads anew.
    expectFresh("after all the changes");

    // Kept quads are recoloured at every draw; a coloured run keeps its colour as the label fades.
    title->text = "<color=#ff8000>Gar</color>age";
    title->stateTint = glm::vec4(1.0f);
    runtime.frame(0.02f);
    title->color.a = 0.25f;
    const UiLayoutCounts counts = uiLayoutCounts();
    runtime.frame(0.02f);
    EXPECT_EQ(since(counts).glyphRuns, 0u);
    std::vector<glm::vec4> colours; // the title's glyphs come first of the glyphs in the batch
    for (const UiQuad& q : ui.drawList().batches[0].quads)
        if (q.texture == &FontLibrary::instance().atlas() && colours.size() < 6) colours.push_back(q.color);
    ASSERT_EQ(colours.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const glm::vec4 expected = i < 3 ? glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 0.25f) : glm::vec4(1, 1, 1, 0.25f);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(colours[i][k], expected[k], 1e-6f);
    }
}

TEST_F(LayoutCacheTest, ARunOfRandomChangesAlwaysDrawsWhatAFreshLayoutWould) {
    std::mt19937 random(7);
    std::vector<RectTransform*> rects;
    for (GameObject* o : everyObject())
        if (auto* rt = o->getComponent<RectTransform>(); rt && !o->getComponent<Canvas>()) rects.push_back(rt);
    const glm::vec2 screens[] = {{1280, 720}, {854, 480}, {1000, 1000}, {2560, 1080}};
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto nudge = [&] { return static_cast<float>(static_cast<int>(random() % 41) - 20); };
    for (int step = 0; step < 300; ++step) {
        const int changes = 1 + static_cast<int>(random() % 3);
        std::string what;
        for (int k = 0; k < changes; ++k) {
            RectTransform* rt = rects[pick(rects.size())];
            switch (random() % 9) {
            case 0: rt->anchoredPosition += glm::vec2(nudge(), nudge()); what += "move "; break;
            case 1: rt->sizeDelta += glm::vec2(nudge(), nudge()); what += "size "; break;
            case 2: rt->pivot = glm::vec2(static_cast<float>(pick(3)) * 0.5f); what += "pivot "; break;
            case 3: rt->gameObject().setActive(!rt->gameObject().activeSelf()); what += "active "; break;
            case 4: Screen::setSize(screens[pick(4)]); what += "screen "; break;
            case 5: slider->setValue(static_cast<float>(pick(11))); what += "slider "; break;
            case 6: score->text = "Coins " + std::to_string(pick(1000)); what += "text "; break;
            case 7:
                title->color.a = static_cast<float>(pick(5)) * 0.25f;
                title->text = pick(2) ? "Garage" : "<color=#ff8000>Gar</color>age";
                what += "label colour ";
                break;
            default: rt->transform().setLocalPosition({nudge(), nudge(), 0.0f}); what += "transform "; break;
            }
        }
        runtime.frame(0.02f);
        expectFresh("step " + std::to_string(step) + ": " + what);
        if (HasFailure()) break;
    }
}

// A touch can come between a change and the frame's pass (a script moves a button, then the finger
// lands): hit tests read the kept layout brought up to date, find what walking the canvases afresh
// would, and leave the scene as it was for the pass.
TEST_F(LayoutCacheTest, TouchesBetweenFramesHitWhatAFreshWalkWould) {
    std::mt19937 random(11);
    const glm::vec2 screens[] = {{1280, 720}, {854, 480}, {1000, 1000}};
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto nudge = [&] { return static_cast<float>(static_cast<int>(random() % 61) - 30); };
    std::vector<Ref<GameObject>> added; // an added one may go with the parent it was added under
    int comparedHits = 0;
    for (int step = 0; step < 300; ++step) {
        ui.setDrawing(random() % 2 == 0);
        std::string what;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < changes; ++k) {
            // Rectangles, activity and graphics of the screen canvases' elements, as they are now.
            std::vector<RectTransform*> rects;
            std::vector<Graphic*> graphics;
            for (GameObject* o : everyObject()) {
                if (o->getComponent<Canvas>() || !o->getComponent<RectTransform>() ||
                    o->transform().isChildOf(bar->transform()))
                    continue;
                rects.push_back(o->getComponent<RectTransform>());
                for (Graphic* g : o->getComponents<Graphic>()) graphics.push_back(g);
            }
            std::erase_if(added, [](const Ref<GameObject>& o) { return !o; });
            RectTransform* rt = rects[pick(rects.size())];
            switch (random() % 10) {
            case 0: rt->anchoredPosition += glm::vec2(nudge(), nudge()); what += "move "; break;
            case 1: rt->sizeDelta += glm::vec2(nudge(), nudge()); what += "size "; break;
            case 2: rt->gameObject().setActive(!rt->gameObject().activeSelf()); what += "active "; break;
            case 3: Screen::setSize(screens[pick(3)]); what += "screen "; break;
            case 4: slider->setValue(static_cast<float>(pick(11))); what += "slider "; break;
            case 5: {
                Graphic* g = graphics[pick(graphics.size())];
                g->raycastTarget = !g->raycastTarget;
                what += "target ";
                break;
            }
            case 6: {
                Graphic* g = graphics[pick(graphics.size())];
                g->setEnabled(!g->enabled());
                what += "enabled ";
                break;
            }
            case 7:
                added.emplace_back(&image("Added", &rt->gameObject(), static_cast<float>(pick(1200)),
                                          static_cast<float>(pick(650)), 60, 60)
                                        ->gameObject());
                what += "add ";
                break;
            case 8:
                if (!added.empty()) {
                    runtime.destroy(added.back().get());
                    added.pop_back();
                    runtime.frame(0.02f); // gone at the end of the frame
                    what += "destroy ";
                }
                break;
            default:
                rt->transform().setParent(&(pick(2) ? root : top)->transform(), false);
                what += "re-parent ";
                break;
            }
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        std::vector<std::string> placed;
        for (GameObject* o : everyObject()) placed.push_back(o->path() + hex(glm::vec2(o->transform().position())));
        const glm::vec2 screen = Screen::size();
        for (int gy = 0; gy <= 12; ++gy)
            for (int gx = 0; gx <= 16; ++gx) {
                const glm::vec2 pixel(screen.x * static_cast<float>(gx) / 16.0f, screen.y * static_cast<float>(gy) / 12.0f);
                const std::vector<Graphic*> kept = ui.events().raycastAll(pixel);
                ASSERT_EQ(kept, hitsOfAFreshWalk(pixel)) << "at " << pixel.x << ", " << pixel.y;
                comparedHits += kept.empty() ? 0 : 1;
            }
        std::vector<std::string> after;
        for (GameObject* o : everyObject()) after.push_back(o->path() + hex(glm::vec2(o->transform().position())));
        EXPECT_EQ(after, placed) << "a hit test places nothing";
        if (random() % 2 == 0) {
            ui.setDrawing(true);
            runtime.frame(0.02f);
            expectFresh("the pass after the touches");
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(comparedHits, 3000) << "touches that hit something";
}

// Game code reads an element's rectangle, canvas and scale between frames (the stick's ring every
// frame); what it finds is kept per element while its tree keeps its structure, and must always be
// what working it out from the top gives.
TEST_F(LayoutCacheTest, ElementRectanglesReadAnyTimeAreWhatAFreshComputationGives) {
    std::mt19937 random(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto nudge = [&] { return static_cast<float>(static_cast<int>(random() % 41) - 20); };
    const glm::vec2 screens[] = {{1280, 720}, {854, 480}, {1000, 1000}};
    std::vector<GameObject*> made;
    std::vector<Ref<Canvas>> addedCanvases; // one may go with the object it was added to
    for (int step = 0; step < 400; ++step) {
        std::erase_if(addedCanvases, [](const Ref<Canvas>& c) { return !c; });
        const std::vector<GameObject*> objects = everyObject();
        GameObject* o = objects[pick(objects.size())];
        auto* rt = o->getComponent<RectTransform>();
        std::string what;
        switch (random() % 9) {
        case 0:
            if (rt) rt->anchoredPosition += glm::vec2(nudge(), nudge());
            what = "move";
            break;
        case 1:
            if (rt) rt->sizeDelta += glm::vec2(nudge(), nudge());
            what = "size";
            break;
        case 2: Screen::setSize(screens[pick(3)]); what = "screen"; break;
        case 3: {
            // Anywhere, a plain object and the scene root included (cycles are refused).
            GameObject* to = objects[pick(objects.size())];
            o->transform().setParent(pick(5) == 0 ? nullptr : &to->transform(), false);
            what = "re-parent";
            break;
        }
        case 4:
            made.push_back(pick(2) ? &image("Made", o->getComponent<RectTransform>() ? o : root, 10, 10, 50, 50)
                                          ->gameObject()
                                   : runtime.createObject("Plain", o));
            what = "make";
            break;
        case 5:
            if (!made.empty()) {
                runtime.destroy(made[pick(made.size())]);
                made.clear(); // children of a destroyed one may go with it
                runtime.frame(0.02f);
            }
            what = "destroy";
            break;
        case 6:
            if (!o->getComponent<Canvas>()) addedCanvases.emplace_back(o->addComponent<Canvas>());
            what = "canvas added";
            break;
        case 7:
            if (!addedCanvases.empty()) {
                runtime.destroy(addedCanvases.back().get());
                addedCanvases.pop_back();
                runtime.frame(0.02f);
            }
            what = "canvas removed";
            break;
        default:
            if (auto* c = root->getComponent<Canvas>()) c->referenceResolution = glm::vec2(1280.0f + nudge(), 720.0f);
            what = "reference size";
            break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        for (GameObject* each : everyObject()) {
            auto* e = each->getComponent<RectTransform>();
            if (!e) continue;
            const LayoutRect kept = e->layoutRect();
            const LayoutRect fresh = RectTransform::layoutRectOf(*each);
            ASSERT_TRUE(kept.min == fresh.min && kept.max == fresh.max)
                << each->path() << ": " << hex(kept.min) << hex(kept.max) << " against " << hex(fresh.min)
                << hex(fresh.max);
            Canvas* top = nullptr;
            for (Transform* t = &each->transform(); t; t = t->parent())
                if (auto* c = t->gameObject().getComponent<Canvas>()) top = c;
            ASSERT_EQ(e->canvas(), top) << each->path();
            const float scale = top ? (top->isWorldSpace() ? 1.0f
                                                           : Canvas::scaleFor(Screen::size(), top->referenceResolution,
                                                                              top->matchWidthOrHeight))
                                    : 1.0f;
            ASSERT_EQ(e->scaleFactor(), scale) << each->path();
        }
    }
}

} // namespace
} // namespace tb::uitest
