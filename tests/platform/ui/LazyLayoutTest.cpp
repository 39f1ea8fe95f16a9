// Headless, the UI is laid out only when something reads it: each reader still gets what a layout
// pass at the end of the last frame would have left (the drawing path lays out every frame).
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/SceneDump.h"
#include "platform/ui/Selectable.h"

namespace tb::uitest {
namespace {

class LazyLayoutTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        runtime.addSystem(&ui);
        root = canvas("Canvas");
        // A toggle whose check mark covers the toggle, and a slider with a fill from x 100 to 300.
        GameObject* t = element("Toggle", root, 500, 100, 40, 40);
        toggle = t->addComponent<Toggle>();
        check = image("Check", t, 500, 100, 40, 40);
        toggle->graphic = check;
        GameObject* s = element("Slider", root, 100, 300, 200, 20);
        GameObject* fill = element("Fill", s, 100, 300, 200, 20);
        fillRect = fill->getComponent<RectTransform>();
        fillRect->sizeDelta.x = 0.0f;
        fillRect->anchoredPosition.x = 0.0f;
        slider = s->addComponent<Slider>();
        slider->fillRect = fillRect;
        slider->maxValue = 10.0f;
        slider->setValue(5.0f);
        runtime.frame(0.02f);
    }
    GameObject* root = nullptr;
    Toggle* toggle = nullptr;
    Image* check = nullptr;
    Slider* slider = nullptr;
    RectTransform* fillRect = nullptr;
};

TEST_F(LazyLayoutTest, ReadersGetWhatAnEndOfFramePassWouldLeave) {
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "drawing" : "headless");
        ui.setDrawing(drawing);
        // Fields changed behind the widgets' backs: the next frame's pass hands them on.
        toggle->isOn = false;
        slider->maxValue = 20.0f;
        runtime.frame(0.02f);
        EXPECT_NE(ui.events().raycast({520, 120}), check) << "the check mark is hidden";
        EXPECT_FLOAT_EQ(fillRect->screenRect().width, 50.0f);
        toggle->isOn = true;
        slider->maxValue = 10.0f;
        runtime.frame(0.02f);
        EXPECT_EQ(ui.events().raycast({520, 120}), check);
        EXPECT_FLOAT_EQ(fillRect->screenRect().width, 100.0f);
    }
}

TEST_F(LazyLayoutTest, HeadlessFramesPlaceElementsOnlyWhenTheDumpAsks) {
    ui.setDrawing(false);
    GameObject* moved = element("Moved", root, 10, 10, 100, 50);
    runtime.frame(0.02f);
    auto* rt = moved->getComponent<RectTransform>();
    rt->anchoredPosition += glm::vec2(200.0f, 0.0f);
    const glm::vec3 before = moved->transform().position();
    runtime.frame(0.02f);
    runtime.frame(0.02f);
    EXPECT_EQ(moved->transform().position(), before) << "no pass ran at the frames' ends";
    EXPECT_TRUE(ui.drawList().batches.empty());
    // The rectangle is right at once; the transform takes the pivot's screen point at the refresh
    // the dump makes.
    EXPECT_FLOAT_EQ(rt->screenRect().x, 210.0f);
    ui.refresh();
    EXPECT_EQ(moved->transform().position(), glm::vec3(210.0f, 710.0f, 0.0f));
    // Nothing new happened: a second refresh before the next frame is no pass at all.
    moved->transform().setPosition({0.0f, 0.0f, 0.0f});
    ui.refresh();
    EXPECT_EQ(moved->transform().position(), glm::vec3(0.0f));
    runtime.frame(0.02f);
    ui.refresh();
    EXPECT_EQ(moved->transform().position(), glm::vec3(210.0f, 710.0f, 0.0f));
}

} // namespace
} // namespace tb::uitest
