/*
 * Checks how layout units become screen pixels, first for the canvas scale alone and then for
 * whole object trees. The fixture tests build a small tree from UiScene's runtime, set anchors,
 * pivot, offset and size, and read the result back through screenRect, screenPosition, the scene
 * dump or the canvas's world matrix. Two vertical directions are in play: screenRect measures y
 * down from the top of the screen, while anchors, offsets and screenPosition measure it up from
 * the bottom. Screen size and camera are set through static calls, so they must be in place before
 * the values that depend on them are read.
 */
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/SceneDump.h"
#include "platform/core/Screen.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestScene.h"

namespace tb::uitest {
namespace {

TEST(CanvasScale, ReferenceResolutionScalerMatchesWidthAndHeightHalfAndHalf) {
    struct Case {
        glm::vec2 screen;
        float expected;
    };
    // Screen size over 1280x720 gives one ratio per axis. 1280x1440 has ratios 1 and 2, so the
    // scale is sqrt(1 * 2); 1080x2340 has 0.84375 and 3.25, which gives about 1.656.
    const Case cases[] = {
        {{1280, 720}, 1.0f},
        {{2560, 1440}, 2.0f},
        {{1920, 1080}, 1.5f},
        {{640, 360}, 0.5f},
        // Other aspect ratios: the geometric mean of the two ratios.
        {{1280, 1440}, std::sqrt(2.0f)},
        {{2560, 720}, std::sqrt(2.0f)},
        {{1080, 2340}, std::sqrt((1080.0f / 1280.0f) * (2340.0f / 720.0f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        EXPECT_NEAR(Canvas::scaleFor(c.screen, {1280, 720}, 0.5f), c.expected, 1e-5f);
    }
    // Matching width only or height only.
    EXPECT_NEAR(Canvas::scaleFor({2560, 720}, {1280, 720}, 0.0f), 2.0f, 1e-5f);
    // The last argument weighs height against width: with ratios 2 and 1, weight 0 takes the
    // width's 2 and weight 1 the height's 1.
    EXPECT_NEAR(Canvas::scaleFor({2560, 720}, {1280, 720}, 1.0f), 1.0f, 1e-5f);
}

class LayoutTest : public UiScene {};

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveTheRectangleAtEveryScreenSize) {
    GameObject* root = canvas("Canvas");
    GameObject* panel = runtime.createObject("Panel", root);
    auto* p = panel->addComponent<RectTransform>();
    // Stretched over the canvas with a 20-unit margin on every side.
    p->anchorMin = glm::vec2(0.0f);
    p->anchorMax = glm::vec2(1.0f);
    // With stretched anchors sizeDelta is added to the anchored span instead of being the size:
    // 1280 - 40 = 1240 wide. The default pivot and position split the 40 evenly between the two
    // sides.
    p->sizeDelta = glm::vec2(-40.0f);
    GameObject* corner = runtime.createObject("Corner", panel);
    auto* c = corner->addComponent<RectTransform>();
    // Bottom-right corner, pivot at its own bottom-right, 10 units in from both edges.
    c->anchorMin = c->anchorMax = glm::vec2(1.0f, 0.0f);
    c->pivot = glm::vec2(1.0f, 0.0f);
    // The offset runs from the anchor to the pivot with y up, so -10 moves left and +10 moves up,
    // both into the panel.
    c->anchoredPosition = glm::vec2(-10.0f, 10.0f);
    c->sizeDelta = glm::vec2(100.0f, 50.0f);

    struct Case {
        glm::vec2 screen;
        ScreenRect panel, corner;
    };
    // Margins, offsets and sizes all grow with the canvas scale. At 2560x1440 it is 2, so the
    // margin is 40, the offset 20 and the corner 200x100.
    const Case cases[] = {
        {{1280, 720}, {20, 20, 1240, 680}, {1280 - 20 - 10 - 100, 720 - 20 - 10 - 50, 100, 50}},
        {{2560, 1440}, {40, 40, 2480, 1360}, {2560 - 40 - 20 - 200, 1440 - 40 - 20 - 100, 200, 100}},
        {{1920, 1080}, {30, 30, 1860, 1020}, {1920 - 30 - 15 - 150, 1080 - 30 - 15 - 75, 150, 75}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.x << "x" << k.screen.y);
        // No UI pass runs after this, so screenRect has to follow the new size by itself.
        Screen::setSize(k.screen);
        for (auto [rt, want] : {std::pair{p, k.panel}, std::pair{c, k.corner}}) {
            ScreenRect got = rt->screenRect();
            EXPECT_NEAR(got.x, want.x, 1e-3f);
            EXPECT_NEAR(got.y, want.y, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
        }
        // Layout units do not change with the screen.
        EXPECT_NEAR(c->width(), 100.0f, 1e-4f);
    }
}

TEST_F(LayoutTest, ScreenPositionIsThePivotBottomLeftAndTheTransformFollows) {
    GameObject* root = canvas("Canvas");
    GameObject* stick = runtime.createObject("Stick", root);
    auto* rt = stick->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = glm::vec2(0.0f); // bottom left
    rt->anchoredPosition = glm::vec2(300.0f, 200.0f);
    rt->sizeDelta = glm::vec2(200.0f);
    Screen::setSize({2560, 1440});
    // The scale is 2 here, so the offset (300, 200) lands at (600, 400) pixels from the bottom
    // left.
    EXPECT_EQ(rt->screenPosition(), glm::vec2(600.0f, 400.0f));
    ScreenRect r = rt->screenRect();
    // The 400-pixel square is centred on its pivot: its left edge is 600 - 200.
    EXPECT_FLOAT_EQ(r.x, 400.0f);
    // The top edge is 400 + 200 = 600 above the bottom, turned into a distance from the top.
    EXPECT_FLOAT_EQ(r.y, 1440.0f - 600.0f);
    // The UI pass puts the element's transform at its screen point.
    ui.update(false);
    EXPECT_NEAR(stick->transform().position().x, 600.0f, 1e-3f);
    EXPECT_NEAR(stick->transform().position().y, 400.0f, 1e-3f);
}

TEST_F(LayoutTest, PlainObjectsBetweenElementsPassTheirParentsRectangleOn) {
    GameObject* root = canvas("Canvas");
    GameObject* group = runtime.createObject("Group", root); // no RectTransform
    GameObject* leaf = runtime.createObject("Leaf", group);
    auto* rt = leaf->addComponent<RectTransform>();
    rt->anchorMin = glm::vec2(0.0f);
    rt->anchorMax = glm::vec2(1.0f);
    // Zero adds nothing to the anchored span, so the leaf is exactly as large as the rectangle
    // Group hands down.
    rt->sizeDelta = glm::vec2(0.0f);
    ScreenRect r = rt->screenRect();
    EXPECT_FLOAT_EQ(r.width, 1280.0f);
    EXPECT_FLOAT_EQ(r.height, 720.0f);
    // The search for the canvas also has to climb past the object without a RectTransform.
    EXPECT_EQ(rt->canvas(), root->getComponent<Canvas>());
}

TEST_F(LayoutTest, DumpCarriesScreenRectTextToggleStateAndSliderValue) {
    GameObject* root = canvas("Canvas");
    GameObject* label = element("Label", root, 10, 20, 300, 40);
    label->addComponent<Text>()->text = "Coins 120";
    GameObject* toggle = element("Toggle", root, 10, 100, 40, 40);
    toggle->addComponent<Toggle>()->isOn = false;
    GameObject* slider = element("Slider", root, 10, 200, 200, 20);
    auto* s = slider->addComponent<Slider>();
    // The range is widened before the value is set, so that 7 lies inside it.
    s->maxValue = 10.0f;
    s->setValue(7.0f);
    nlohmann::json dump = dumpScene(runtime);
    std::map<std::string, nlohmann::json> byPath;
    // A path missing from the dump reads as null below and fails the comparison instead of
    // throwing.
    for (auto& o : dump["objects"]) byPath[o["path"]] = o;
    EXPECT_EQ(byPath["Canvas/Label"]["screenRect"], nlohmann::json({10.0, 20.0, 300.0, 40.0}));
    EXPECT_EQ(byPath["Canvas/Label"]["text"], "Coins 120");
    EXPECT_EQ(byPath["Canvas/Toggle"]["isOn"], false);
    EXPECT_EQ(byPath["Canvas/Slider"]["value"], 7.0);
    EXPECT_EQ(byPath["Canvas"]["screenRect"], nlohmann::json({0.0, 0.0, 1280.0, 720.0}));
}

TEST_F(LayoutTest, WorldCanvasIsPlacedByItsObjectAndFacesTheCamera) {
    GameObject* tank = runtime.createObject("Tank");
    tank->transform().setPosition({5.0f, 0.0f, 3.0f});
    GameObject* canvasObject = runtime.createObject("Canvas", tank);
    // The parent stands at (5, 0, 3), so the canvas centre is at (5, 2, 3) in the world.
    canvasObject->transform().setLocalPosition({0.0f, 2.0f, 0.0f});
    auto* rt = canvasObject->addComponent<RectTransform>();
    rt->sizeDelta = glm::vec2(200.0f, 40.0f);
    auto* c = canvasObject->addComponent<Canvas>();
    c->renderMode = Canvas::WorldSpace;
    c->worldUnitsPerPixel = 0.01f;

    // A world canvas takes its area from sizeDelta, centred on its own origin, and not from the
    // screen.
    LayoutRect area = c->rootRect();
    EXPECT_EQ(area.min, glm::vec2(-100.0f, -20.0f));
    EXPECT_EQ(area.max, glm::vec2(100.0f, 20.0f));

    // A camera turned 90 degrees about y: the canvas's right is the camera's right.
    glm::quat cam = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Canvas::setViewCamera({0, 10, 0}, cam);
    glm::mat4 m = c->worldModel();
    // Canvas units are y down: the point (100, 0) is the right edge's middle, (0, -20) the top middle.
    glm::vec3 right = glm::vec3(m * glm::vec4(100, 0, 0, 1));
    glm::vec3 top = glm::vec3(m * glm::vec4(0, -20, 0, 1));
    glm::vec3 centre(5.0f, 2.0f, 3.0f);
    // 100 units at 0.01 are 1 world unit. The quarter turn takes +x to -z, so the right edge's
    // middle is at (5, 2, 2). The camera's position plays no part, only its rotation.
    glm::vec3 wantRight = centre + cam * glm::vec3(1.0f, 0, 0);
    glm::vec3 wantTop = centre + cam * glm::vec3(0, 0.2f, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(right[i], wantRight[i], 1e-4f);
        EXPECT_NEAR(top[i], wantTop[i], 1e-4f);
    }
    // Not facing the camera: the object's own rotation.
    c->faceCamera = false;
    // The object is not rotated, so the same point now lies along world x, at 5 + 1 = 6, with z
    // still 3.
    glm::vec3 plainRight = glm::vec3(c->worldModel() * glm::vec4(100, 0, 0, 1));
    EXPECT_NEAR(plainRight.x, 6.0f, 1e-4f);
    EXPECT_NEAR(plainRight.z, 3.0f, 1e-4f);
}

TEST_F(LayoutTest, WorldCanvasElementsReportTheirProjectedScreenRectangle) {
    GameObject* o = runtime.createObject("Canvas");
    o->transform().setPosition({1.0f, 1.0f, 0.0f});
    o->addComponent<RectTransform>()->sizeDelta = glm::vec2(200.0f, 40.0f);
    auto* c = o->addComponent<Canvas>();
    c->renderMode = Canvas::WorldSpace;
    c->faceCamera = false;
    auto* rt = o->getComponent<RectTransform>();
    // Without a view projection there is nothing to project with, and the rectangle comes back
    // with zero width.
    EXPECT_EQ(rt->screenRect().width, 0.0f); // no camera known yet
    // 100 pixels per world unit, the world origin at the screen's centre.
    Canvas::setViewProjection(glm::orthoLH_NO(-6.4f, 6.4f, -3.6f, 3.6f, -10.0f, 10.0f));
    ScreenRect r = rt->screenRect();
    // World (1, 1) is 100 pixels right of and above the screen's centre, at (740, 260) from the
    // top left. Taking off half of 200x40 gives the corner (640, 240).
    EXPECT_NEAR(r.x, 640.0f, 1e-2f);
    EXPECT_NEAR(r.y, 240.0f, 1e-2f);
    EXPECT_NEAR(r.width, 200.0f, 1e-2f);
    EXPECT_NEAR(r.height, 40.0f, 1e-2f);
    glm::vec2 centre = rt->screenPosition(); // origin bottom left
    EXPECT_NEAR(centre.x, 740.0f, 1e-2f);
    // The same centre counted from the bottom: 720 - 260 = 460.
    EXPECT_NEAR(centre.y, 460.0f, 1e-2f);
}

} // namespace
} // namespace tb::uitest
