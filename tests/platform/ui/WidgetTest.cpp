#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestScene.h"

namespace tb::uitest {
namespace {

class WidgetTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        root = canvas("Canvas");
    }
    GameObject* root = nullptr;
};

TEST_F(WidgetTest, ToggleClicksNotifiesAndShowsItsCheckMarkWhileOn) {
    GameObject* o = element("Toggle", root, 100, 100, 40, 40);
    o->addComponent<Image>();
    Image* check = image("Check", o, 105, 105, 30, 30);
    auto* toggle = o->addComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> changes;
    toggle->onValueChanged.add([&](bool on) { changes.push_back(on); });

    runtime.frame(1.0f / 60.0f); // start() shows the authored state
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(check->visible());

    ui.events().click(*o);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(check->visible());
    ui.events().click(*o);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    struct Step {
        bool notify;
        bool value;
        std::vector<bool> events;
    };
    const Step steps[] = {
        {true, true, {}},   // no change, no event
        {false, false, {}}, // silent change
        {true, false, {}},  // already off
        {true, true, {true}}, {false, true, {}},
    };
    for (const Step& s : steps) {
        changes.clear();
        if (s.notify) toggle->setIsOn(s.value);
        else toggle->setIsOnWithoutNotify(s.value);
        EXPECT_EQ(toggle->isOn, s.value);
        EXPECT_EQ(check->visible(), s.value);
        EXPECT_EQ(changes, s.events);
    }
    // A state set straight on the field shows after the next UI pass.
    toggle->isOn = false;
    ui.update(false);
    EXPECT_FALSE(check->visible());
    // Not interactable: clicks do nothing.
    toggle->interactable = false;
    changes.clear();
    ui.events().click(*o);
    EXPECT_FALSE(toggle->isOn);
    EXPECT_TRUE(changes.empty());
}

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    GameObject* o = element("Slider", root, 100, 100, 200, 20);
    auto* slider = o->addComponent<Slider>();
    std::vector<float> changes;
    slider->onValueChanged.add([&](float v) { changes.push_back(v); });
    struct Case {
        float minValue, maxValue;
        bool whole, notify;
        float set;
        float expected;
        bool event;
    };
    const Case cases[] = {
        {0, 1, false, true, 0.25f, 0.25f, true},
        {0, 1, false, true, 0.25f, 0.25f, false}, // same value: no event
        {0, 1, false, true, 1.5f, 1.0f, true},    // clamped to the maximum
        {0, 1, false, true, -3.0f, 0.0f, true},   // and to the minimum
        {0, 1, false, false, 0.5f, 0.5f, false},  // without notify
        {0, 4, true, true, 2.4f, 2.0f, true},     // whole numbers round
        {0, 4, true, true, 2.5f, 3.0f, true},
        {0, 4, true, true, 9.0f, 4.0f, true},
        {0, 4, true, true, 3.6f, 4.0f, false}, // rounds to the same value
        {15, 30, false, true, 15.0f, 15.0f, true},
        {15, 30, false, true, 31.0f, 30.0f, true},
        {0, 1, false, true, std::nanf(""), 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << " set " << c.set);
        slider->minValue = c.minValue;
        slider->maxValue = c.maxValue;
        slider->wholeNumbers = c.whole;
        changes.clear();
        if (c.notify) slider->setValue(c.set);
        else slider->setValueWithoutNotify(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
        EXPECT_EQ(changes.size(), c.event ? 1u : 0u);
        if (c.event && !changes.empty()) {
            EXPECT_FLOAT_EQ(changes[0], c.expected);
        }
    }
}

TEST_F(WidgetTest, SliderFillAndHandleFollowTheValueAndDraggingSetsIt) {
    // A bar 200 px wide at x 100..300; fill area and handle area span the whole bar.
    GameObject* o = element("Slider", root, 100, 100, 200, 20);
    o->addComponent<Image>();
    GameObject* fillArea = element("Fill Area", o, 100, 100, 200, 20);
    GameObject* fill = element("Fill", fillArea, 100, 100, 0, 20);
    fill->addComponent<Image>()->raycastTarget = false;
    GameObject* handleArea = element("Handle Area", o, 100, 100, 200, 20);
    GameObject* handle = element("Handle", handleArea, 100, 100, 20, 20);
    handle->addComponent<Image>();
    auto* fillRt = fill->getComponent<RectTransform>();
    auto* handleRt = handle->getComponent<RectTransform>();
    // The widget owns the x anchors; the fill stretches between them, the handle centres on them.
    fillRt->sizeDelta.x = 0.0f;
    fillRt->anchoredPosition.x = 0.0f;
    handleRt->pivot = glm::vec2(0.5f, 1.0f);
    handleRt->anchoredPosition.x = 0.0f;

    auto* slider = o->addComponent<Slider>();
    slider->fillRect = fillRt;
    slider->handleRect = handleRt;
    slider->maxValue = 10.0f;
    slider->wholeNumbers = true;
    std::vector<float> changes;
    slider->onValueChanged.add([&](float v) { changes.push_back(v); });

    slider->setValue(5.0f);
    EXPECT_FLOAT_EQ(fillRt->screenRect().width, 100.0f);
    EXPECT_FLOAT_EQ(handleRt->screenRect().x + 10.0f, 200.0f);

    // Press at x 150 (a quarter: 2.5 rounds to 3), drag to 260 (8), past the end (10).
    ui.events().pointerDown(0, {150, 110});
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
    ui.events().pointerMove(0, {260, 110});
    EXPECT_FLOAT_EQ(slider->value(), 8.0f);
    ui.events().pointerMove(0, {400, 300});
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    ui.events().pointerMove(0, {401, 300}); // still 10: no event
    ui.events().pointerUp(0, {401, 300});
    EXPECT_EQ(changes, (std::vector<float>{5, 3, 8, 10}));
    EXPECT_FLOAT_EQ(fillRt->screenRect().width, 200.0f);

    // Grabbing the handle off its centre keeps the offset: no jump on press.
    changes.clear();
    slider->setValueWithoutNotify(5.0f); // handle centre at x 200
    ui.events().pointerDown(0, {206, 110});
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    ui.events().pointerMove(0, {226, 110}); // +20 px = +1
    EXPECT_FLOAT_EQ(slider->value(), 6.0f);
    ui.events().pointerUp(0, {226, 110});
    EXPECT_EQ(changes, (std::vector<float>{6}));

    // A range changed on the fields shows after the UI pass.
    slider->maxValue = 12.0f;
    ui.update(false);
    EXPECT_FLOAT_EQ(fillRt->screenRect().width, 100.0f);
}

TEST_F(WidgetTest, SliderAuthoredValueIsClampedOnWakeWithoutEvent) {
    GameObject* o = runtime.createObject("Slider", root);
    o->setActive(false);
    o->addComponent<RectTransform>();
    auto* slider = o->addComponent<Slider>();
    slider->minValue = 0.0f;
    slider->maxValue = 100.0f;
    int events = 0;
    slider->onValueChanged.add([&](float) { ++events; });
    slider->setValueWithoutNotify(40.0f);
    slider->maxValue = 30.0f; // authored out of range: awake clamps
    o->setActive(true);
    EXPECT_FLOAT_EQ(slider->value(), 30.0f);
    EXPECT_EQ(events, 0);
}

} // namespace
} // namespace tb::uitest
