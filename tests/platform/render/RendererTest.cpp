// The window and the renderer on a real GL context: SDL's offscreen video driver on Mesa's software
// renderer (no X server). Pictures are checked pixel by pixel where the maths says things must be;
// screenshots go to the build folder (render_*.png) for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "tests/support/render/DemoScene.h"

// Mesa's software driver is unloaded at exit with a few allocations of its own still held, so the
// leak checker sees them from an "<unknown module>" that no suppression can name. Leak checking is
// off for this program only (the address checks stay on); the pure modules' tests keep it.
extern "C" const char* __lsan_default_options() { // NOLINT
    return "detect_leaks=0";
}

namespace tb {
namespace {

std::string outPath(const std::string& name) { return std::string(TB_BINARY_DIR) + "/" + name; }

std::unique_ptr<Window> openWindow(glm::ivec2 size, bool gles = false) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowDesc d;
    d.title = "render test";
    d.width = size.x;
    d.height = size.y;
    d.gles = gles;
    d.allowGlesFallback = false;
    std::string error;
    auto w = Window::create(d, &error);
    EXPECT_TRUE(w) << "no GL context on this machine: " << error;
    return w;
}

struct Picture {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    glm::ivec3 at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const std::uint8_t* p =
            &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    glm::ivec3 at(glm::vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

Picture grab(const Renderer& r) {
    Picture p;
    EXPECT_TRUE(r.readPixels(p.rgba, p.width, p.height));
    return p;
}

float luminance(glm::ivec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

bool isRed(glm::ivec3 c) { return c.r > 140 && c.g < 70 && c.b < 70; }

// Slab test: does the segment from `from` to `to` pass through the box?
bool segmentHitsBox(glm::vec3 from, glm::vec3 to, glm::vec3 lo, glm::vec3 hi) {
    glm::vec3 d = to - from;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - from[i]) / d[i], b = (hi[i] - from[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// A ground point that the camera sees and whose path to the light crosses the test scene's box.
std::optional<glm::vec3> shadowedGroundPoint(const DemoScene& scene) {
    const glm::vec3 toward = -glm::normalize(scene.frame.light.direction);
    const glm::vec3 eye = scene.frame.camera.position;
    for (float x = -1.2f; x <= 1.2f; x += 0.1f) {
        for (float z = -1.2f; z <= 1.6f; z += 0.1f) {
            glm::vec3 g(x, 0.0f, z);
            if (std::abs(x) < 0.7f && std::abs(z) < 0.7f) continue;
            glm::vec3 lo(-0.55f, 0.0f, -0.55f), hi(0.55f, 1.05f, 0.55f);
            if (!segmentHitsBox(g + toward * 0.1f, g + toward * 5.0f, {-0.4f, 0.1f, -0.4f}, {0.4f, 0.9f, 0.4f}))
                continue;
            if (segmentHitsBox(g, eye, lo, hi)) continue;
            return g;
        }
    }
    return std::nullopt;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        QualitySettings::set(3);
        window = openWindow({640, 480});
        if (!window) GTEST_SKIP() << "no GL context";
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        QualitySettings::set(QualitySettings::kDefaultLevel);
    }
    Picture draw(DemoScene& scene, glm::ivec2 size = {640, 480}) {
        renderer->render(scene.frame, size);
        window->swap();
        return grab(*renderer);
    }
    glm::vec2 screenOf(const DemoScene& scene, glm::vec3 world, glm::ivec2 size = {640, 480}) {
        return glm::vec2(CameraMath::worldToScreen(scene.frame.camera, glm::vec2(size), world));
    }
    // The test scene drawn, and how bright the ground at `g` is against the open ground beside the
    // box (1: no shadow there).
    float groundShadeAt(DemoScene& scene, glm::vec3 g) {
        const Picture pic = draw(scene);
        return luminance(pic.at(screenOf(scene, g))) / luminance(pic.at(screenOf(scene, {2.5f, 0.0f, -2.5f})));
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, WindowReportsItsSizes) {
    EXPECT_EQ(window->size(), glm::ivec2(640, 480));
    EXPECT_EQ(window->drawableSize(), glm::ivec2(640, 480));
    EXPECT_FLOAT_EQ(window->pixelScale(), 1.0f);
    EXPECT_FALSE(window->isGles());
    // At least 3.3 core (Mesa hands out its newest core profile, 4.5).
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(window->glVersion().c_str(), "%d.%d", &major, &minor), 2) << window->glVersion();
    EXPECT_GE(major * 10 + minor, 33) << window->glVersion();
    EXPECT_NE(window->sdlWindow(), nullptr);
    window->setVsync(false);
    window->setVsync(true);
    window->toggleFullscreen(); // the offscreen driver may refuse; it must not break the window
    window->setFullscreen(false);
    window->swap();
}

TEST_F(RendererTest, RedBoxOnGreyGroundUnderTheOrthographicCamera) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    Picture pic = draw(scene);
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    EXPECT_TRUE(renderer->saveScreenshot(outPath("render_test_scene.png")));

    // The box: its top face, its front faces and its centre.
    for (glm::vec3 p : {glm::vec3(0, 1, 0), glm::vec3(0, 0.5f, 0), glm::vec3(0.2f, 1.0f, -0.2f)}) {
        glm::ivec3 c = pic.at(screenOf(scene, p));
        EXPECT_TRUE(isRed(c)) << "box at " << p.x << "," << p.y << "," << p.z << ": " << c.r << " " << c.g << " "
                              << c.b;
    }

    // The background: a corner of the screen whose ray misses the ground.
    const RenderCamera& cam = scene.frame.camera;
    glm::ivec3 clear = glm::ivec3(glm::round(glm::vec3(cam.clearColor) * 255.0f));
    int backgroundCorners = 0;
    for (glm::ivec2 px : {glm::ivec2(2, 2), glm::ivec2(637, 2), glm::ivec2(2, 477), glm::ivec2(637, 477)}) {
        Ray ray = CameraMath::screenToWorldRay(cam, {640, 480}, glm::vec2(px) + 0.5f);
        float t = -ray.origin.y / ray.direction.y;
        glm::vec3 hit = ray.at(t);
        if (std::abs(hit.x) <= 5.2f && std::abs(hit.z) <= 5.2f) continue; // lands on the ground
        ++backgroundCorners;
        glm::ivec3 c = pic.at(px.x, px.y);
        EXPECT_LE(glm::length(glm::vec3(c - clear)), 3.0f) << "corner " << px.x << "," << px.y;
    }
    EXPECT_GT(backgroundCorners, 0);

    // The ground: grey, lit in the open, darker in the box's shadow.
    glm::vec3 lit(2.5f, 0.0f, -2.5f);
    glm::ivec3 litColor = pic.at(screenOf(scene, lit));
    EXPECT_LT(std::abs(litColor.r - litColor.g), 25) << "grey ground";
    EXPECT_LT(std::abs(litColor.g - litColor.b), 30) << "grey ground";
    EXPECT_GT(luminance(litColor), 90.0f);
    std::optional<glm::vec3> g = shadowedGroundPoint(scene);
    ASSERT_TRUE(g);
    glm::ivec3 shadowed = pic.at(screenOf(scene, *g));
    EXPECT_LT(luminance(shadowed), 0.75f * luminance(litColor))
        << "shadow at " << g->x << "," << g->z << ": " << shadowed.r << " vs lit " << litColor.r;
}

TEST_F(RendererTest, PlanarShadowsAreAsDarkAsMappedOnes) {
    // Level 3 flattens the box onto the ground, level 4 reads a shadow map: the same ground point
    // is shadowed in both, and about as dark; the light ground beside it is the same.
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    std::optional<glm::vec3> g = shadowedGroundPoint(scene);
    ASSERT_TRUE(g);
    float ratio[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        QualitySettings::set(3 + i);
        ratio[i] = groundShadeAt(scene, *g);
        EXPECT_EQ(renderer->stats().shadowMapSize, i == 0 ? 0 : QualitySettings::current().shadowMapSize);
        EXPECT_GT(renderer->stats().shadowCasters, 0) << "level " << 3 + i;
        EXPECT_LT(ratio[i], 0.75f) << "level " << 3 + i;
    }
    EXPECT_NEAR(ratio[0], ratio[1], 0.12f);
}

TEST_F(RendererTest, LevelTwoShadowsWhatMovesAndLeavesTheSceneryUnshadowed) {
    // The test scene's box as scenery and as a tank on its body, at levels 1 to 3: its shadow on
    // the ground is there from level 2 when it moves, from level 3 when it stands.
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    std::optional<glm::vec3> g = shadowedGroundPoint(scene);
    ASSERT_TRUE(g);
    struct Case {
        int level;
        bool moving;
        bool shadowed;
    };
    for (const Case c : {Case{1, true, false}, Case{2, false, false}, Case{2, true, true}, Case{3, false, true},
                         Case{3, true, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.moving ? ", moving" : ", scenery"));
        QualitySettings::set(c.level);
        scene.frame.instances[1].moving = c.moving;
        const float ratio = groundShadeAt(scene, *g);
        EXPECT_EQ(renderer->stats().shadowCasters > 0, c.shadowed);
        if (c.shadowed) EXPECT_LT(ratio, 0.75f);
        else EXPECT_GT(ratio, 0.95f);
    }
}

TEST_F(RendererTest, ModalBackdropShowsTheLastSceneAgain) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    UiDrawList ui;
    ui.batches.emplace_back();
    UiQuad dim;
    dim.max = {640, 480};
    dim.color = {0, 0, 0, 0.5f};
    ui.batches.back().quads.push_back(dim);
    ui.sceneBehindBackdrop = true;
    scene.frame.ui = &ui;
    scene.frame.screenSize = {640, 480};
    const glm::vec2 boxTop = screenOf(scene, {0, 1, 0});
    Picture first = draw(scene);
    EXPECT_FALSE(renderer->stats().sceneReused) << "the first frame under it draws the scene";
    EXPECT_GT(renderer->stats().instancesDrawn, 0);
    // The box moves away: under the backdrop the picture holds still and nothing is drawn.
    scene.frame.instances[1].model = glm::translate(glm::mat4(1.0f), glm::vec3(3.5f, 0.5f, 3.5f));
    Picture held = draw(scene);
    EXPECT_TRUE(renderer->stats().sceneReused);
    EXPECT_EQ(renderer->stats().instancesDrawn, 0);
    EXPECT_EQ(held.at(boxTop), first.at(boxTop));
    EXPECT_GT(held.at(boxTop).r, 60) << "the dimmed box is still there";
    // The backdrop goes: the scene is drawn again, without the box at the old place.
    ui.sceneBehindBackdrop = false;
    ui.batches.clear();
    Picture live = draw(scene);
    EXPECT_FALSE(renderer->stats().sceneReused);
    EXPECT_FALSE(isRed(live.at(boxTop)));
}

TEST_F(RendererTest, SteadyBackdropAndWhatItDimsAreDrawnOnce) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    // A HUD button, the backdrop, and a dialog over it.
    UiDrawList ui;
    ui.batches.emplace_back();
    UiQuad hud;
    hud.min = {20, 20};
    hud.max = {120, 80};
    hud.color = {0.9f, 0.2f, 0.1f, 1.0f};
    hud.cornerRadius = 12.0f;
    UiQuad dim;
    dim.max = {640, 480};
    dim.color = {0, 0, 0, 0.6f};
    UiQuad dialog;
    dialog.min = {160, 120};
    dialog.max = {480, 360};
    dialog.color = {0.2f, 0.25f, 0.3f, 0.95f};
    dialog.cornerRadius = 20.0f;
    ui.batches.back().quads = {hud, dim, dialog};
    ui.sceneBehindBackdrop = true;
    scene.frame.ui = &ui;
    scene.frame.screenSize = {640, 480};
    const Picture first = draw(scene);
    bool held = false;
    for (int i = 0; i < 5; ++i) {
        const Picture again = draw(scene);
        held = held || renderer->stats().uiHeld;
        EXPECT_EQ(again.rgba, first.rgba) << "frame " << i;
    }
    EXPECT_TRUE(held) << "after a few steady frames the backdrop and the HUD under it are on the held picture";
    EXPECT_TRUE(renderer->stats().uiHeld);
    // The HUD under the backdrop changes: drawn again at once, as a first frame with it would be.
    ui.batches.back().quads[0].color = {0.1f, 0.3f, 0.9f, 1.0f};
    const Picture changed = draw(scene);
    EXPECT_FALSE(renderer->stats().uiHeld);
    EXPECT_NE(changed.rgba, first.rgba);
    const glm::ivec3 button = changed.at(70, 50);
    EXPECT_GT(button.b, button.r) << "the new colour, dimmed";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(draw(scene).rgba, changed.rgba) << "frame " << i;
}

TEST_F(RendererTest, ParticlesOffScreenAreNotDrawn) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    ParticleBatch batch;
    batch.particles.push_back({{0.0f, 0.5f, 0.0f}, 0.5f, {1, 1, 1, 1}});
    batch.particles.push_back({{400.0f, 0.5f, 0.0f}, 0.5f, {1, 1, 1, 1}});
    batch.particles.push_back({scene.frame.camera.position - scene.frame.camera.forward() * 5.0f, 0.5f, {1, 1, 1, 1}});
    scene.frame.particles = {batch};
    draw(scene);
    EXPECT_EQ(renderer->stats().particles, 1);
}

TEST_F(RendererTest, ProjectionIsNotMirrored) {
    // A green box on the world's +X side, a blue one on its +Z side: under a camera looking down
    // with +Z up on the screen, green must be to the right of the centre and blue above it.
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    RenderFrame& f = scene.frame;
    f.camera.rotation = eulerDegreesZXY({90, 0, 0});
    f.camera.position = {0, 20, 0};
    f.instances[1].color = {0.5f, 0.5f, 0.5f, 1.0f};
    MeshInstance green = f.instances[1], blue = f.instances[1];
    green.model = glm::translate(glm::mat4(1.0f), glm::vec3(2.5f, 0.5f, 0));
    green.color = {0, 1, 0, 1};
    blue.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f, 2.5f));
    blue.color = {0, 0, 1, 1};
    f.instances.push_back(green);
    f.instances.push_back(blue);
    Picture pic = draw(scene);
    glm::ivec3 right = pic.at(320 + static_cast<int>(2.5f / 4.0f * 240.0f), 240);
    glm::ivec3 up = pic.at(320, 240 - static_cast<int>(2.5f / 4.0f * 240.0f));
    EXPECT_GT(right.g, right.r + 60) << right.r << " " << right.g << " " << right.b;
    EXPECT_GT(up.b, up.r + 60) << up.r << " " << up.g << " " << up.b;
}

TEST_F(RendererTest, EveryQualityLevelDrawsTheBox) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    for (int level = 1; level <= 5; ++level) {
        QualitySettings::set(level);
        Picture pic = draw(scene);
        const QualityLevel& q = QualitySettings::current();
        EXPECT_EQ(pic.width, 640);
        EXPECT_EQ(renderer->stats().sceneSize.x, static_cast<int>(std::round(640 * q.renderScale))) << level;
        EXPECT_EQ(renderer->stats().shadowMapSize, q.shadowMapSize) << level;
        EXPECT_EQ(renderer->stats().msaaSamples, q.msaaSamples) << level;
        EXPECT_TRUE(isRed(pic.at(screenOf(scene, {0, 1, 0})))) << "level " << level;
    }
}

TEST_F(RendererTest, FollowsTheDrawableSize) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    for (glm::ivec2 size : {glm::ivec2(320, 240), glm::ivec2(500, 300), glm::ivec2(640, 480)}) {
        Picture pic = draw(scene, size);
        EXPECT_EQ(pic.width, size.x);
        EXPECT_EQ(pic.height, size.y);
        EXPECT_TRUE(isRed(pic.at(screenOf(scene, {0, 1, 0}, size)))) << size.x;
    }
}

TEST_F(RendererTest, ScreenUiRoundedCornersFillsAndTextures) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    UiTexture tex;
    tex.width = 2;
    tex.height = 1;
    tex.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    UiBatch b;
    UiQuad round;
    round.min = {20, 20};
    round.max = {120, 120};
    round.color = {0, 0, 1, 1};
    round.cornerRadius = 40;
    UiQuad hfill;
    hfill.min = {200, 20};
    hfill.max = {300, 60};
    hfill.color = {0, 1, 0, 1};
    hfill.fill = UiFill::Horizontal;
    hfill.fillAmount = 0.5f;
    UiQuad radial;
    radial.min = {350, 20};
    radial.max = {450, 120};
    radial.color = {1, 1, 0, 1};
    radial.fill = UiFill::Radial;
    radial.fillAmount = 0.25f;
    UiQuad textured;
    textured.min = {500, 20};
    textured.max = {600, 60};
    textured.texture = &tex;
    UiQuad opaque; // drawn without the blend; the half-transparent quad after it still blends
    opaque.min = {140, 300};
    opaque.max = {180, 400};
    opaque.color = {1, 0, 1, 1};
    UiQuad half;
    half.min = {20, 300};
    half.max = {120, 400};
    half.color = {1, 1, 1, 0.5f};
    b.quads = {round, hfill, radial, textured, opaque, half};
    scene.ui.batches.push_back(b);
    scene.frame.ui = nullptr;
    Picture base = draw(scene); // what is under the UI
    scene.frame.ui = &scene.ui;
    Picture pic = draw(scene);
    renderer->saveScreenshot(outPath("render_ui.png"));

    EXPECT_EQ(pic.at(70, 70), glm::ivec3(0, 0, 255));
    EXPECT_EQ(pic.at(22, 22), base.at(22, 22)) << "rounded corner cut";
    EXPECT_EQ(pic.at(70, 21), glm::ivec3(0, 0, 255)) << "straight edge kept";
    EXPECT_EQ(pic.at(220, 40), glm::ivec3(0, 255, 0));
    EXPECT_EQ(pic.at(280, 40), base.at(280, 40)) << "beyond the fill";
    EXPECT_EQ(pic.at(425, 45), glm::ivec3(255, 255, 0)) << "first quarter, clockwise from the top";
    EXPECT_EQ(pic.at(375, 95), base.at(375, 95)) << "beyond the radial fill";
    // A 2 x 1 texture, filtered: red on the left, blue on the right.
    EXPECT_LE(glm::length(glm::vec3(pic.at(515, 40) - glm::ivec3(255, 0, 0))), 12.0f);
    EXPECT_LE(glm::length(glm::vec3(pic.at(585, 40) - glm::ivec3(0, 0, 255))), 12.0f);
    glm::ivec3 blended = pic.at(70, 350), behind = base.at(70, 350);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(blended[i], (behind[i] + 255) / 2, 2) << "half-transparent white";
    EXPECT_EQ(pic.at(160, 350), glm::ivec3(255, 0, 255));
    EXPECT_EQ(renderer->stats().uiQuads, 6);

    // A new version of the texture is uploaded again.
    tex.pixels = {0, 255, 0, 255, 0, 255, 0, 255};
    tex.version++;
    pic = draw(scene);
    EXPECT_LE(glm::length(glm::vec3(pic.at(515, 40) - glm::ivec3(0, 255, 0))), 12.0f);
    renderer->forgetUiTexture(&tex);
}

// A sprite drawn at another size than its own is scaled once, after its size has held for a frame;
// one whose size changes every frame (a pop-in) is drawn filtered and never copied.
TEST_F(RendererTest, ScreenSpritesScaledOnceTheirSizeHolds) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    UiTexture tex;
    tex.width = 2;
    tex.height = 1;
    tex.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    UiBatch b;
    UiQuad q;
    q.min = {500, 20};
    q.max = {600, 60};
    q.texture = &tex;
    b.quads = {q};
    scene.ui.batches = {b};
    scene.frame.ui = &scene.ui;
    for (int frame = 0; frame < 3; ++frame) {
        Picture pic = draw(scene);
        EXPECT_EQ(renderer->stats().uiSpriteCopies, frame == 0 ? 0 : 1) << frame;
        EXPECT_LE(glm::length(glm::vec3(pic.at(515, 40) - glm::ivec3(255, 0, 0))), 12.0f) << frame;
        EXPECT_LE(glm::length(glm::vec3(pic.at(585, 40) - glm::ivec3(0, 0, 255))), 12.0f) << frame;
    }
    for (int frame = 0; frame < 6; ++frame) {
        scene.ui.batches[0].quads[0].max.x = 610.0f + 7.0f * static_cast<float>(frame);
        Picture pic = draw(scene);
        EXPECT_EQ(renderer->stats().uiSpriteCopies, 1) << "no copy per animated size";
        EXPECT_LE(glm::length(glm::vec3(pic.at(515, 40) - glm::ivec3(255, 0, 0))), 12.0f) << frame;
    }
    renderer->forgetUiTexture(&tex);
    draw(scene);
    EXPECT_EQ(renderer->stats().uiSpriteCopies, 0) << "a forgotten texture takes its copies along";
    scene.frame.ui = nullptr;
}

// Thin sprites (a circle and a bar, clear elsewhere) drawn only where they show give the picture
// of one quad each, pixel for pixel: enlarged, shrunk, at their own size and at half a pixel, over
// the scene and over each other.
TEST_F(RendererTest, ScreenSpritesDrawnWhereTheyShowGiveTheSamePicture) {
    UiTexture ring;
    ring.width = ring.height = 64;
    ring.pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
            std::uint8_t* p = &ring.pixels[static_cast<std::size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(4 * x);
            p[1] = 200;
            p[2] = static_cast<std::uint8_t>(4 * y);
            p[3] = (r > 27.0f && r < 31.0f) || (std::abs(x - 32) < 2 && r < 31.0f) ? 230 : 0;
        }
    UiBatch b;
    for (const auto& [lo, hi] : {std::pair{glm::vec2(20, 20), glm::vec2(160, 160)},
                                 std::pair{glm::vec2(300.5f, 40.25f), glm::vec2(364.5f, 104.25f)},
                                 std::pair{glm::vec2(120, 100), glm::vec2(170, 150)},
                                 std::pair{glm::vec2(400, 200), glm::vec2(613, 413)}}) {
        UiQuad q;
        q.texture = &ring;
        q.min = lo;
        q.max = hi;
        q.color = {1.0f, 0.9f, 0.8f, 0.85f};
        b.quads.push_back(q);
    }
    auto picture = [&](bool covers) {
        renderer.reset();
        window.reset();
        window = openWindow({640, 480});
        RendererOptions options;
        options.spriteCovers = covers;
        renderer = std::make_unique<Renderer>(options);
        DemoScene scene;
        buildTestScene(renderer->meshes(), scene);
        scene.ui.batches = {b};
        scene.frame.ui = &scene.ui;
        draw(scene);
        Picture pic = draw(scene); // the size held: drawn from the scaled copies
        EXPECT_EQ(renderer->stats().uiSpriteCopies, 3) << "the sprite at its own size is drawn as it is";
        // Not the one at half a pixel (its pixel centres sit on its texels' edges), nor the
        // smallest, where a few rectangles' diagonals would cost what its clear saves.
        EXPECT_EQ(renderer->stats().uiCovered, covers ? 2 : 0);
        return pic;
    };
    const Picture whole = picture(false), covered = picture(true);
    ASSERT_EQ(whole.rgba.size(), covered.rgba.size());
    int differ = 0;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            differ += whole.at(x, y) != covered.at(x, y) ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);
    // The sprites are there to compare: the big ring's rim shows over the scene.
    EXPECT_NE(whole.at(90, 26), whole.at(90, 4));
}

// A coverage texture (the glyph atlas) is one byte a texel, drawn as the quad's colour with that
// alpha. The same texture may come back with other contents in another format (a new texture at a
// freed one's address reuses its GL name): each upload reads its own format, both ways.
TEST_F(RendererTest, CoverageTexturesDrawTheQuadsColourWithTheirAlpha) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    UiTexture tex;
    tex.width = 2;
    tex.height = 1;
    UiQuad q;
    q.min = {500, 20};
    q.max = {600, 60};
    q.uvMin = {0.0f, 0.0f};
    q.uvMax = {1.0f, 1.0f};
    q.color = {1, 1, 0, 1};
    q.texture = &tex;
    UiBatch b;
    b.quads = {q};
    scene.ui.batches = {b};
    scene.frame.ui = nullptr;
    const Picture under = draw(scene);
    scene.frame.ui = &scene.ui;
    auto near = [](glm::ivec3 a, glm::ivec3 b) { return glm::length(glm::vec3(a - b)) <= 12.0f; };
    for (int round = 0; round < 2; ++round) {
        tex.format = UiPixelFormat::Coverage8;
        tex.pixels = {0, 255};
        ++tex.version;
        Picture pic = draw(scene);
        EXPECT_TRUE(near(pic.at(505, 40), under.at(505, 40))) << "no coverage, round " << round;
        EXPECT_TRUE(near(pic.at(595, 40), glm::ivec3(255, 255, 0))) << "full coverage, round " << round;

        tex.format = UiPixelFormat::Rgba8;
        tex.pixels = {0, 0, 255, 255, 0, 255, 255, 255};
        ++tex.version;
        pic = draw(scene);
        EXPECT_TRUE(near(pic.at(505, 40), glm::ivec3(0, 0, 0))) << "yellow times blue, round " << round;
        EXPECT_TRUE(near(pic.at(595, 40), glm::ivec3(0, 255, 0))) << "yellow times cyan, round " << round;
    }
    renderer->forgetUiTexture(&tex);
    scene.frame.ui = nullptr;
}

TEST_F(RendererTest, UiScreenUnitsScaleToTheDrawable) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    UiBatch b;
    UiQuad q;
    q.min = {0, 0};
    q.max = {160, 120}; // a quarter of a 320 x 240 screen
    q.color = {1, 0, 1, 1};
    b.quads = {q};
    scene.ui.batches.push_back(b);
    scene.frame.ui = &scene.ui;
    scene.frame.screenSize = {320, 240};
    Picture pic = draw(scene);
    EXPECT_EQ(pic.at(310, 230), glm::ivec3(255, 0, 255));
    EXPECT_NE(pic.at(330, 250), glm::ivec3(255, 0, 255));
}

TEST_F(RendererTest, WorldUiIsDepthTested) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    const RenderCamera& cam = scene.frame.camera;
    auto canvasAt = [&](glm::vec3 centre) {
        UiBatch b;
        b.worldSpace = true;
        b.model = glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(cam.rotation) *
                  glm::scale(glm::mat4(1.0f), glm::vec3(0.01f, -0.01f, 0.01f)) *
                  glm::translate(glm::mat4(1.0f), {-20, -20, 0});
        UiQuad q;
        q.min = {0, 0};
        q.max = {40, 40};
        q.color = {1, 1, 0, 1};
        b.quads = {q};
        return b;
    };
    glm::vec3 boxCentre(0, 0.5f, 0);
    scene.ui.batches = {canvasAt(boxCentre - cam.forward() * 2.0f)}; // in front of the box
    scene.frame.ui = &scene.ui;
    Picture front = draw(scene);
    glm::vec2 at = screenOf(scene, boxCentre);
    EXPECT_EQ(front.at(at), glm::ivec3(255, 255, 0));
    scene.ui.batches = {canvasAt(boxCentre + cam.forward() * 2.0f)}; // behind it
    Picture behind = draw(scene);
    EXPECT_TRUE(isRed(behind.at(at)));
}

TEST_F(RendererTest, ParticlesAndTranslucentMeshesBlend) {
    DemoScene scene;
    buildTestScene(renderer->meshes(), scene);
    Picture base = draw(scene);
    ParticleBatch smoke;
    smoke.particles.push_back({{2.0f, 0.5f, -2.0f}, 1.5f, {1.0f, 0.0f, 1.0f, 1.0f}});
    smoke.softness = 0.0f;
    ParticleBatch glow;
    glow.additive = 1.0f;
    glow.particles.push_back({{-2.0f, 0.5f, -2.0f}, 1.5f, {0.0f, 0.0f, 1.0f, 1.0f}});
    scene.frame.particles = {smoke, glow};
    MeshInstance ghost = scene.frame.instances[1];
    ghost.model = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 0.5f, 2.0f));
    ghost.color = {1, 1, 1, 0.5f};
    scene.frame.instances.push_back(ghost);
    Picture pic = draw(scene);
    renderer->saveScreenshot(outPath("render_particles.png"));
    EXPECT_EQ(renderer->stats().particles, 2);
    glm::ivec3 m = pic.at(screenOf(scene, {2.0f, 0.5f, -2.0f}));
    EXPECT_GT(m.r, 200);
    EXPECT_GT(m.b, 200);
    EXPECT_LT(m.g, 40);
    glm::vec2 g = screenOf(scene, {-2.0f, 0.5f, -2.0f});
    glm::ivec3 added = pic.at(g), before = base.at(g);
    EXPECT_GE(added.b, std::min(255, before.b + 100)) << "additive adds";
    EXPECT_NEAR(added.r, before.r, 3) << "additive keeps the other channels";
    glm::vec2 gh = screenOf(scene, {2.0f, 1.0f, 2.0f});
    glm::ivec3 ghostColor = pic.at(gh), ground = base.at(gh);
    EXPECT_NE(ghostColor, ground);
    EXPECT_GT(luminance(ghostColor), luminance(ground) * 0.8f);
}

TEST_F(RendererTest, MissionSceneScreenshot) {
    // The renderer draws at any size into its own targets: a 1280 x 720 picture from a small window.
    QualitySettings::set(4);
    DemoScene scene;
    scene.screenSize = {1280, 720};
    buildMissionScene(renderer->meshes(), scene);
    renderer->render(scene.frame, {1280, 720});
    Picture pic = grab(*renderer);
    ASSERT_EQ(pic.width, 1280);
    EXPECT_TRUE(renderer->saveScreenshot(outPath("render_mission.png")));
    const RenderStats& s = renderer->stats();
    EXPECT_GT(s.instancesDrawn, 300);
    EXPECT_GT(s.shadowCasters, 300);
    EXPECT_GT(s.particles, 50);
    EXPECT_LT(s.drawCalls - s.uiDrawCalls, 40) << "instanced: far fewer draws than instances";
    // The player's tank (blue hull) at the centre of the spiral is on screen and blue.
    glm::vec3 hull(0.0f);
    bool foundBlue = false;
    for (const MeshInstance& inst : scene.frame.instances) {
        if (inst.color == glm::vec4(0.23f, 0.42f, 0.80f, 1.0f)) {
            hull = glm::vec3(inst.model[3]) + glm::vec3(0, 0.3f, 0);
            foundBlue = true;
            break;
        }
    }
    ASSERT_TRUE(foundBlue);
    glm::ivec3 c = pic.at(screenOf(scene, hull, {1280, 720}));
    EXPECT_GT(c.b, c.r + 40) << c.r << " " << c.g << " " << c.b;

    // The benchmark's level, for comparison.
    QualitySettings::set(3);
    renderer->render(scene.frame, {1280, 720});
    EXPECT_TRUE(renderer->saveScreenshot(outPath("render_mission_q3.png")));
}

TEST(RendererDirect, DrawsStraightIntoTheWindowWhenNotKeepingTheFrame) {
    QualitySettings::set(3);
    auto window = openWindow({320, 240});
    if (!window) GTEST_SKIP() << "no GL context";
    RendererOptions options;
    options.keepLastFrame = false;
    Renderer renderer(options);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    DemoScene scene;
    buildTestScene(renderer.meshes(), scene);
    UiBatch b;
    UiQuad q;
    q.min = {10, 10};
    q.max = {40, 40};
    q.color = {0, 1, 0, 1};
    b.quads = {q};
    scene.ui.batches.push_back(b);
    scene.frame.ui = &scene.ui;
    glm::vec2 at = glm::vec2(CameraMath::worldToScreen(scene.frame.camera, {320, 240}, {0, 1, 0}));
    for (int level : {3, 5, 1}) { // straight in; through an MSAA target; through a scaled one
        QualitySettings::set(level);
        renderer.render(scene.frame, window->drawableSize());
        Picture pic = grab(renderer); // the back buffer, before the swap
        ASSERT_EQ(pic.width, 320);
        EXPECT_TRUE(isRed(pic.at(at))) << "level " << level;
        EXPECT_EQ(pic.at(25, 25), glm::ivec3(0, 255, 0)) << "level " << level;
        window->swap();
    }
    QualitySettings::set(QualitySettings::kDefaultLevel);
}

TEST(RendererGles, SameSceneOnAnEs3Context) {
    QualitySettings::set(3);
    auto window = openWindow({320, 240}, true);
    if (!window) GTEST_SKIP() << "no GLES context";
    EXPECT_TRUE(window->isGles());
    Renderer renderer;
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    EXPECT_TRUE(renderer.usesGles());
    DemoScene scene;
    buildTestScene(renderer.meshes(), scene);
    glm::vec2 at = glm::vec2(CameraMath::worldToScreen(scene.frame.camera, {320, 240}, {0, 1, 0}));
    // Every level's scene program is built on first use, in this dialect too.
    for (int level : {3, 1, 2, 4, 5}) {
        QualitySettings::set(level);
        renderer.render(scene.frame, {320, 240});
        Picture pic = grab(renderer);
        EXPECT_TRUE(isRed(pic.at(at))) << "level " << level;
    }
    renderer.saveScreenshot(outPath("render_gles.png"));
    QualitySettings::set(QualitySettings::kDefaultLevel);
}

TEST(RendererNoFrame, ReadPixelsBeforeTheFirstFrameFails) {
    auto window = openWindow({64, 64});
    if (!window) GTEST_SKIP() << "no GL context";
    Renderer renderer;
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(renderer.readPixels(px, w, h));
    EXPECT_FALSE(renderer.saveScreenshot(outPath("render_none.png")));
    RenderFrame empty; // nothing at all: just the clear colour
    renderer.render(empty, {64, 64});
    ASSERT_TRUE(renderer.readPixels(px, w, h));
    EXPECT_EQ(w, 64);
    glm::ivec3 clear = glm::ivec3(glm::round(glm::vec3(empty.camera.clearColor) * 255.0f));
    EXPECT_NEAR(px[0], clear.r, 1);
    EXPECT_NEAR(px[1], clear.g, 1);
    EXPECT_NEAR(px[2], clear.b, 1);
}

} // namespace
} // namespace tb

namespace tb {
namespace {

// The battle's view of a map: the ground's top covers the view unless the camera looks past an
// edge, with the apron under it, a tank on it, fog from 90 units (the mission scenes' values).
struct BattleView {
    RenderFrame frame;
    void build(MeshCache& meshes, glm::vec3 lookAt, bool apron, float fogStart = 90.0f) {
        frame = RenderFrame{};
        frame.camera.projection = Projection::Orthographic;
        frame.camera.orthoSize = 17.5f;
        frame.camera.rotation = eulerDegreesZXY({58.0f, 0.0f, 0.0f});
        frame.camera.position = lookAt - frame.camera.forward() * 80.0f;
        frame.camera.farPlane = 220.0f;
        frame.camera.clearColor = {0.56f, 0.65f, 0.72f, 1.0f};
        frame.light.direction = eulerDegreesZXY({50.0f, -35.0f, 0.0f}) * glm::vec3(0, 0, 1);
        frame.fog.start = fogStart;
        frame.fog.end = 220.0f;
        const Mesh& box = meshes.get(PrimitiveKind::Box);
        auto add = [&](glm::vec3 at, glm::vec3 size, glm::vec4 color, bool shadows) {
            MeshInstance inst;
            inst.mesh = &box;
            inst.model = glm::scale(glm::translate(glm::mat4(1.0f), at), size);
            inst.color = color;
            inst.castShadows = shadows;
            frame.instances.push_back(inst);
        };
        add({0, -0.5f, 0}, {76, 1, 76}, {0.45f, 0.62f, 0.30f, 1}, false);
        if (apron) add({0, -0.56f, 0}, {196, 1, 196}, {0.9f, 0.1f, 0.1f, 1}, false);
        add(lookAt + glm::vec3(0, 0.6f, 0), {1.6f, 1.2f, 3.2f}, {0.23f, 0.42f, 0.80f, 1}, true);
    }
};

class BattleViewTest : public RendererTest {
protected:
    Picture drawFrame(const RenderFrame& frame) {
        renderer->render(frame, {640, 480});
        window->swap();
        return grab(*renderer);
    }
};

bool samePicture(const Picture& a, const Picture& b) {
    return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

int redPixels(const Picture& p, int fromRow, int toRow) {
    int n = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < p.width; x += 4) n += isRed(p.at(x, y)) ? 1 : 0;
    return n;
}

TEST_F(BattleViewTest, WhatTheGroundHidesIsLeftOutAndShowsPastItsEdge) {
    for (int level : {3, 5}) {
        QualitySettings::set(level);
        BattleView view;
        // The map's middle: the ground covers the view, the apron under it is left out, with the
        // colour clear, and the picture is the same as without it.
        view.build(renderer->meshes(), {0, 0, 0}, false);
        const Picture without = drawFrame(view.frame);
        view.build(renderer->meshes(), {0, 0, 0}, true);
        const Picture with = drawFrame(view.frame);
        EXPECT_EQ(renderer->stats().instancesHidden, 1) << level;
        EXPECT_TRUE(samePicture(without, with)) << level;
        EXPECT_EQ(redPixels(with, 0, with.height), 0) << level;
        // Past the south edge (the bottom of the picture) the apron shows, drawn inside the
        // rectangle the ground leaves; the top half is ground.
        view.build(renderer->meshes(), {0, 0, -25}, true);
        const Picture edge = drawFrame(view.frame);
        EXPECT_EQ(renderer->stats().instancesClipped, 1) << level;
        EXPECT_GT(redPixels(edge, edge.height * 7 / 8, edge.height), edge.width / 8) << level;
        EXPECT_EQ(redPixels(edge, 0, edge.height / 2), 0) << level;
    }
}

TEST_F(BattleViewTest, TheLeanLevelsPaintACoveringGroundByTheClearAndCutWhatItHid) {
    // Around the tank: a sphere sunk into the ground and a blast half under it. Seen in the map's
    // middle the ground covers the view and is painted by the clear; past the south edge (the
    // camera moved along the map, so the same picture around the tank) it is shaded as a mesh.
    // The two must agree: the clear in the ground's own colour, what lies under it cut.
    auto addSunkThings = [&](BattleView& view, glm::vec3 lookAt) {
        MeshInstance rock;
        rock.mesh = &renderer->meshes().get(PrimitiveKind::Sphere);
        rock.model = glm::scale(glm::translate(glm::mat4(1.0f), lookAt + glm::vec3(-4.0f, -0.8f, 0.0f)), glm::vec3(3));
        rock.color = {0.54f, 0.55f, 0.57f, 1};
        view.frame.instances.push_back(rock);
        ParticleBatch blast;
        blast.particles.push_back({lookAt + glm::vec3(4.0f, -1.0f, 0.0f), 3.0f, {1.0f, 0.6f, 0.2f, 0.9f}});
        view.frame.particles.push_back(blast);
    };
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        QualitySettings::set(level);
        BattleView middle, edge;
        middle.build(renderer->meshes(), {0, 0, 0}, true);
        addSunkThings(middle, {0, 0, 0});
        edge.build(renderer->meshes(), {0, 0, -25}, true);
        addSunkThings(edge, {0, 0, -25});
        const Picture cleared = drawFrame(middle.frame);
        EXPECT_TRUE(renderer->stats().groundCleared);
        const Picture shaded = drawFrame(edge.frame);
        EXPECT_FALSE(renderer->stats().groundCleared); // the apron covers the view but lies under the ground
        int gap = 0;
        for (int y = cleared.height / 4; y < cleared.height * 3 / 5; ++y)
            for (int x = 0; x < cleared.width; ++x)
                for (int c = 0; c < 3; ++c)
                    gap = std::max(gap, std::abs(cleared.at(x, y)[c] - shaded.at(x, y)[c]));
        EXPECT_LE(gap, 1);
        EXPECT_EQ(redPixels(cleared, 0, cleared.height), 0); // the apron stays hidden
        // Fog that reaches the ground: shaded again.
        middle.frame.fog.start = 60.0f;
        drawFrame(middle.frame);
        EXPECT_FALSE(renderer->stats().groundCleared);
    }
    // Levels with a shadow map shade the ground.
    QualitySettings::set(4);
    BattleView view;
    view.build(renderer->meshes(), {0, 0, 0}, true);
    drawFrame(view.frame);
    EXPECT_FALSE(renderer->stats().groundCleared);
}

TEST_F(BattleViewTest, FogTheViewCannotReachChangesNoPixel) {
    for (int level : {3, 5}) {
        QualitySettings::set(level);
        BattleView view;
        view.build(renderer->meshes(), {0, 0, 0}, true, 90.0f);
        const Picture fogFar = drawFrame(view.frame);
        view.frame.fog.enabled = false;
        const Picture noFog = drawFrame(view.frame);
        EXPECT_TRUE(samePicture(fogFar, noFog)) << level;
        // Fog from 60 units reaches the top of the view.
        view.build(renderer->meshes(), {0, 0, 0}, true, 60.0f);
        const Picture fogNear = drawFrame(view.frame);
        EXPECT_FALSE(samePicture(fogNear, noFog)) << level;
    }
}

} // namespace
} // namespace tb
