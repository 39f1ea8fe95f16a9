// Builds a UI scene that uses every kind of element, presses one button and moves the stick, then
// renders one frame offscreen and saves it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTextures.h"

namespace {

using namespace tb;

// The runtime in which the helpers below create their objects. It is not owned: main points it at
// its local Runtime, and must do so before the first helper call.
Runtime* g_runtime = nullptr;

// An element anchored at `anchor` of its parent, pivot there too, offset and sized in layout units.
GameObject* element(const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
    GameObject* o = g_runtime->createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    // With anchors and pivot equal, the offset runs from a point of the parent to the same point
    // of the element. The fire button's {1, 0} with {-60, 60} puts its bottom right corner 60 left
    // of and 60 above the parent's.
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->anchoredPosition = offset;
    rt->sizeDelta = size;
    return o;
}

Image* image(const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, glm::vec4 color,
             const char* sprite = nullptr) {
    auto* img = element(name, parent, anchor, offset, size)->addComponent<Image>();
    img->color = color;
    if (sprite) {
        std::string error;
        img->sprite = Asset<Sprite>::load(sprite, error);
        // A sprite that fails to load is only reported; the element stays and the preview goes on.
        if (!img->sprite) std::fprintf(stderr, "%s\n", error.c_str());
    }
    return img;
}

Text* label(const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, const char* text,
            int fontSize, int alignment = Text::MiddleLeft, bool bold = false) {
    auto* t = element(name, parent, anchor, offset, size)->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = alignment;
    t->bold = bold;
    return t;
}

// The box carries the Toggle, with the check mark and the caption as its children. It hangs from
// the parent's top left corner, so a negative y offset moves it down.
Toggle* toggle(const char* name, GameObject* parent, glm::vec2 offset, bool on, const char* caption) {
    Image* box = image(name, parent, {0, 1}, offset, {40, 40}, {0.95f, 0.95f, 0.95f, 1}, nullptr);
    box->cornerRadius = 8;
    Image* check =
        image("Check", &box->gameObject(), {0.5f, 0.5f}, {0, 0}, {30, 30}, {0.15f, 0.6f, 0.2f, 1}, "Sprites/Check");
    auto* t = box->gameObject().addComponent<Toggle>();
    t->graphic = check;
    t->targetGraphic = box;
    // The starting state is set once both graphics are linked.
    t->setIsOnWithoutNotify(on);
    // Starts 55 from the box's left edge, 15 past its 40-unit width.
    label("Caption", &box->gameObject(), {0, 0.5f}, {55, 0}, {300, 40}, caption, 22);
    return t;
}

// Builds the bar, then a fill and a handle, each inside an area stretched over the bar, and links
// them to a Slider on the bar itself.
Slider* slider(const char* name, GameObject* parent, glm::vec2 offset, float value) {
    Image* bar = image(name, parent, {0, 1}, offset, {360, 16}, {0.25f, 0.28f, 0.33f, 1});
    bar->cornerRadius = 8;
    GameObject* area = element("Fill Area", &bar->gameObject(), {0, 0}, {0, 0}, {0, 0});
    auto* areaRt = area->getComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta make the area exactly as large as the bar.
    areaRt->anchorMax = glm::vec2(1.0f);
    Image* fill = image("Fill", area, {0, 0}, {0, 0}, {0, 0}, {0.95f, 0.7f, 0.15f, 1});
    fill->cornerRadius = 8;
    // Stretched in height only. The fill is built with no width of its own; it is handed to the
    // Slider as fillRect.
    fill->getComponent<RectTransform>()->anchorMax.y = 1.0f;
    GameObject* handleArea = element("Handle Slide Area", &bar->gameObject(), {0, 0}, {0, 0}, {0, 0});
    handleArea->getComponent<RectTransform>()->anchorMax = glm::vec2(1.0f);
    Image* handle = image("Handle", handleArea, {0, 0}, {0, 0}, {32, 32}, {1, 1, 1, 1}, "Sprites/Circle");
    auto* hrt = handle->getComponent<RectTransform>();
    hrt->anchorMax.y = 1.0f;
    hrt->pivot = glm::vec2(0.5f);
    // With the height stretched, sizeDelta.y adds to the bar's: 16 + 16 = 32, which makes the
    // handle a 32 x 32 circle. It replaces the size given at creation.
    hrt->sizeDelta = glm::vec2(32, 16);
    auto* s = bar->gameObject().addComponent<Slider>();
    s->fillRect = fill->getComponent<RectTransform>();
    s->handleRect = hrt;
    s->targetGraphic = handle;
    // Comes after the fill and handle are linked, so the value has parts to act on.
    s->setValueWithoutNotify(value);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "ui_preview.png";
    glm::ivec2 size(1280, 720);
    // Expects a size such as 1920x1080. Numbers that are not matched keep their defaults, so "800"
    // alone gives 800 x 720.
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &size.x, &size.y);

    WindowDesc desc;
    desc.title = "ui preview";
    desc.width = size.x;
    desc.height = size.y;
    desc.vsync = false;
    std::string error;
    auto window = Window::create(desc, &error);
    if (!window) {
        std::fprintf(stderr, "ui_preview: no GL context: %s\n", error.c_str());
        return 1;
    }
    // Created after the window, whose GL context it needs, and so destroyed before it.
    Renderer renderer;
    if (!renderer.ok()) {
        std::fprintf(stderr, "ui_preview: %s\n", renderer.error().c_str());
        return 1;
    }
    // The callback refers to the local renderer, so it is taken back at the end of main.
    setUiTextureForgetter([&](const UiTexture* t) { renderer.forgetUiTexture(t); });

    Runtime runtime;
    g_runtime = &runtime;
    registerUiComponents();
    UiSystem ui;
    ui.setDrawing(true);
    runtime.addSystem(&ui);
    Screen::setSize(glm::vec2(window->size()));

    // A world-space bar over the middle of the ground, facing the camera.
    RenderCamera camera;
    // Ten up and ten back, tilted 45 degrees down: the line of sight passes through the origin,
    // where the tank's canvas stands.
    camera.position = glm::vec3(0, 10, -10);
    camera.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    camera.orthoSize = 6.0f;
    GameObject* tankCanvas = runtime.createObject("TankCanvas");
    tankCanvas->transform().setPosition({0, 0, 0});
    tankCanvas->addComponent<RectTransform>()->sizeDelta = glm::vec2(200, 30);
    tankCanvas->addComponent<Canvas>()->renderMode = Canvas::WorldSpace;
    Image* back = image("Back", tankCanvas, {0.5f, 0.5f}, {0, 0}, {200, 30}, {0.1f, 0.1f, 0.1f, 0.8f});
    back->cornerRadius = 6;
    // The same size as the dark backing and placed over it; a fill of 0.65 shows 130 of the 200
    // units and leaves the backing visible for the rest.
    Image* health = image("Health", tankCanvas, {0, 0.5f}, {0, 0}, {200, 30}, {0.2f, 0.85f, 0.3f, 1});
    health->fillMethod = Image::Horizontal;
    health->fillAmount = 0.65f;
    health->cornerRadius = 6;

    GameObject* hud = runtime.createObject("Hud");
    hud->addComponent<RectTransform>();
    hud->addComponent<Canvas>();
    // Joystick bottom left, its knob pushed up and right; fire button bottom right.
    Image* ring = image("Joystick", hud, {0, 0}, {60, 60}, {220, 220}, {1, 1, 1, 1}, "Sprites/JoystickRing");
    // The pushed position is just a fixed offset, no input is involved. Its centre lies about 64
    // from the ring's, so with its own radius of 45 it ends at 109, within the ring's 110.
    image("Knob", &ring->gameObject(), {0.5f, 0.5f}, {45, 45}, {90, 90}, {1, 1, 1, 1}, "Sprites/JoystickKnob");
    Image* fire = image("Fire", hud, {1, 0}, {-60, 60}, {150, 150}, {0.85f, 0.2f, 0.15f, 0.9f}, "Sprites/Circle");
    image("Crosshair", &fire->gameObject(), {0.5f, 0.5f}, {0, 0}, {80, 80}, {1, 1, 1, 1}, "Sprites/Crosshair");
    Image* countdown = image("Countdown", hud, {1, 1}, {-30, -30}, {110, 110}, {1.0f, 0.5f, 0.1f, 1}, "Sprites/Circle");
    countdown->fillMethod = Image::Radial360;
    // 0.7 of a turn is 252 degrees of the disc.
    countdown->fillAmount = 0.7f;
    label("Seconds", &countdown->gameObject(), {0.5f, 0.5f}, {0, 0}, {110, 110}, "18", 40, Text::MiddleCenter, true);

    GameObject* dialogCanvas = runtime.createObject("Dialog");
    dialogCanvas->addComponent<RectTransform>();
    // Given an explicit order because the dialog shares the screen with the Hud canvas.
    dialogCanvas->addComponent<Canvas>()->sortingOrder = 1;
    Image* panel = image("Panel", dialogCanvas, {0.5f, 0.5f}, {0, 20}, {620, 520}, {0.08f, 0.1f, 0.14f, 0.88f});
    panel->cornerRadius = 28;
    GameObject* p = &panel->gameObject();
    label("Title", p, {0.5f, 1}, {0, -20}, {560, 50}, "Mission 3", 36, Text::MiddleCenter, true);
    // Coloured spans inside a text that needs more than one line, so markup and wrapping appear
    // together.
    label("Objectives", p, {0, 1}, {30, -80}, {560, 70},
          "Destroy all enemy tanks within <color=#FFD24A>120</color> seconds without <color=#FF5A4A>taking "
          "damage</color>",
          22, Text::UpperLeft);
    // Cyrillic letters, to show text beyond the Latin alphabet.
    label("Russian", p, {0, 1}, {30, -150}, {560, 30}, "Уничтожьте все вражеские танки", 22);
    // One toggle on and one off, so both states appear in the picture.
    toggle("Medal1", p, {30, -195}, true, "Win the battle");
    toggle("Medal2", p, {30, -245}, false, "Win within the time limit");
    slider("Music", p, {30, -315}, 0.7f);
    slider("Quality", p, {30, -355}, 0.25f);
    image("Coin", p, {0, 1}, {30, -390}, {48, 48}, {1, 1, 1, 1}, "Sprites/Coin");
    label("CoinText", p, {0, 1}, {90, -390}, {200, 48}, "1250", 30, Text::MiddleLeft, true);
    image("Medal", p, {1, 1}, {-30, -385}, {56, 56}, {1, 1, 1, 1}, "Sprites/Medal");
    image("Lock", p, {1, 1}, {-100, -390}, {44, 44}, {1, 1, 1, 1}, "Sprites/Lock");
    // Both buttons hang from the bottom centre, 110 to either side; at 200 wide they leave a gap
    // of 20.
    Image* start = image("StartBtn", p, {0.5f, 0}, {-110, 24}, {200, 56}, {0.2f, 0.6f, 0.95f, 1});
    start->cornerRadius = 14;
    start->gameObject().addComponent<Button>()->targetGraphic = start;
    label("Text", &start->gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 56}, "Start", 26, Text::MiddleCenter, true);
    Image* quit = image("QuitBtn", p, {0.5f, 0}, {110, 24}, {200, 56}, {0.2f, 0.6f, 0.95f, 1});
    quit->cornerRadius = 14;
    quit->gameObject().addComponent<Button>()->targetGraphic = quit;
    label("Text", &quit->gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 56}, "Quit", 26, Text::MiddleCenter, true);

    // Hold the quit button down so its pressed tint shows.
    runtime.frame(1.0f / 60.0f);
    ScreenRect q = quit->getComponent<RectTransform>()->screenRect();
    // Pressed at its centre and never released, so the button is still held in the frame that is
    // saved.
    ui.events().pointerDown(0, {q.x + q.width / 2, q.y + q.height / 2});

    glm::vec2 viewport(window->size());
    // The view must be in place before the second frame, whose draw list is the one rendered: the
    // world-space bar depends on it.
    ui.setViewCamera(camera.position, camera.rotation);
    ui.setViewProjection(CameraMath::viewProjection(camera, viewport));
    runtime.frame(1.0f / 60.0f);

    RenderFrame frame;
    frame.camera = camera;
    // A pointer to the UI system's own list, so `ui` has to outlive the render call. No meshes are
    // added to the frame; the picture holds the interface alone.
    frame.ui = &ui.drawList();
    frame.screenSize = viewport;
    renderer.render(frame, window->drawableSize());
    if (!renderer.saveScreenshot(out)) {
        std::fprintf(stderr, "ui_preview: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %d quads, %d draw calls\n", out.c_str(), renderer.stats().uiQuads, renderer.stats().drawCalls);
    // `ui` is declared after `runtime` and destroyed before it, so it is taken out first, and the
    // runtime is not left holding a dead system.
    runtime.removeSystem(&ui);
    setUiTextureForgetter(nullptr);
    return 0;
}
