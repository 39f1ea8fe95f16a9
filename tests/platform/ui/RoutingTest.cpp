#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "tests/platform/ui/UiTestScene.h"

namespace tb::uitest {
namespace {

// A stick: records the deflection from its centre in pixels, like the on-screen joystick.
class StickProbe : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    glm::vec2 centre{0.0f};
    glm::vec2 deflection{0.0f};
    bool held = false;
    int drags = 0;
    void onPointerDown(PointerEventData&) override { held = true; }
    void onDrag(PointerEventData& e) override {
        deflection = e.position - centre;
        ++drags;
    }
    void onPointerUp(PointerEventData&) override {
        held = false;
        deflection = glm::vec2(0.0f);
    }
};

// Throws from the one pointer event it is told to; the runtime's error boundary must catch it.
class FailingProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler {
public:
    std::string failOn;
    void onPointerDown(PointerEventData&) override { fail("down"); }
    void onPointerUp(PointerEventData&) override { fail("up"); }
    void onPointerClick(PointerEventData&) override { fail("click"); }
    void onDrag(PointerEventData&) override { fail("drag"); }

private:
    void fail(const std::string& kind) {
        if (kind == failOn) throw std::runtime_error("boom on " + kind);
    }
};

class RoutingTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        // Under (sort -1): a full-screen background with a handler.
        GameObject* under = canvas("UnderCanvas", -1);
        image("Under", under, 0, 0, 1280, 720)->gameObject().addComponent<Probe>();
        // Main (sort 0).
        GameObject* main = canvas("Main", 0);
        image("Panel", main, 100, 100, 400, 300);
        GameObject* panel = runtime.find("Main/Panel");
        image("ButtonA", panel, 150, 150, 100, 50)->gameObject().addComponent<Probe>();
        GameObject* buttonA = runtime.find("Main/Panel/ButtonA");
        element("Label", buttonA, 150, 150, 100, 50)->addComponent<Text>()->text = "A"; // not a raycast target
        image("Icon", panel, 300, 150, 100, 100)->raycastTarget = false;
        image("Hidden", panel, 300, 300, 100, 80)->gameObject().setActive(false);
        image("Disabled", panel, 420, 300, 60, 80)->setEnabled(false);
        image("Group", panel, 150, 250, 100, 100)->gameObject().addComponent<Probe>();
        image("Inner", runtime.find("Main/Panel/Group"), 160, 260, 40, 40);        // no handler of its own
        image("Top", panel, 200, 170, 60, 50)->gameObject().addComponent<Probe>(); // over ButtonA
        // Popup (sort 5), declared before Main is on top anyway.
        GameObject* popup = canvas("PopupCanvas", 5);
        image("Popup", popup, 450, 350, 150, 100)->gameObject().addComponent<Probe>();
    }
    EventSystem& events() { return ui.events(); }
};

TEST_F(RoutingTest, HitTestAndHandlerRouting) {
    struct Case {
        const char* what;
        glm::vec2 point;
        const char* hit;     // the topmost raycast target's object
        const char* handler; // who gets the press ("" none: a graphic without handlers still blocks)
    };
    const Case cases[] = {
        {"labels do not catch pointers", {160, 160}, "ButtonA", "ButtonA"},
        {"a later sibling is on top", {210, 180}, "Top", "Top"},
        {"non-target images are passed over", {350, 200}, "Panel", ""},
        {"inactive objects are passed over", {350, 340}, "Panel", ""},
        {"disabled graphics are passed over", {450, 320}, "Panel", ""},
        {"a higher sorting order is on top", {480, 380}, "Popup", "Popup"},
        {"a child's press goes to the nearest handler above it", {180, 280}, "Inner", "Group"},
        {"the canvas below catches what nothing above covers", {50, 50}, "Under", "Under"},
        {"rectangle edges count as inside", {150, 150}, "ButtonA", "ButtonA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graphic* hit = events().raycast(c.point);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->gameObject().name(), c.hit);
        events().pointerDown(0, c.point);
        events().pointerUp(0, c.point);
        std::string h = c.handler;
        EXPECT_EQ(take(), h.empty() ? Calls{} : (Calls{h + ".down", h + ".up", h + ".click"}));
    }
}

TEST_F(RoutingTest, PressedPointerKeepsItsTargetAndClicksOnlyOverIt) {
    // Press on ButtonA, drag over Top, release over Top: drag and up go to ButtonA, no click.
    events().pointerDown(0, {160, 160});
    events().pointerMove(0, {230, 200});
    events().pointerUp(0, {230, 200});
    EXPECT_EQ(take(), (Calls{"ButtonA.down", "ButtonA.drag", "ButtonA.up"}));
    // Leaving and coming back before the release still clicks.
    events().pointerDown(0, {160, 160});
    events().pointerMove(0, {700, 600});
    events().pointerMove(0, {170, 160});
    events().pointerUp(0, {170, 160});
    EXPECT_EQ(take(), (Calls{"ButtonA.down", "ButtonA.drag", "ButtonA.drag", "ButtonA.up", "ButtonA.click"}));
    // A move without a change of position is no drag; a release of a pointer never pressed is nothing.
    events().pointerDown(0, {160, 160});
    events().pointerMove(0, {160, 160});
    events().pointerUp(0);
    events().pointerUp(7, {10, 10});
    EXPECT_EQ(take(), (Calls{"ButtonA.down", "ButtonA.up", "ButtonA.click"}));
}

TEST_F(RoutingTest, EventPositionsAreBottomLeftWithPressPositionAndDelta) {
    auto* probe = runtime.find("Main/Panel/ButtonA")->getComponent<Probe>();
    events().pointerDown(3, {160, 170});
    EXPECT_EQ(probe->last.pointerId, 3);
    EXPECT_EQ(probe->last.position, glm::vec2(160, 720 - 170));
    events().pointerMove(3, {180, 160});
    EXPECT_EQ(probe->last.position, glm::vec2(180, 560));
    EXPECT_EQ(probe->last.pressPosition, glm::vec2(160, 550));
    EXPECT_EQ(probe->last.delta, glm::vec2(20, 10));
    EXPECT_TRUE(probe->last.dragging);
    events().pointerUp(3, {180, 160});
}

TEST_F(RoutingTest, OneFingerDrivesAStickWhileAnotherHoldsTheFireButton) {
    GameObject* hud = canvas("Hud", 10);
    GameObject* stickObject = element("Stick", hud, 200, 420, 200, 200);
    stickObject->addComponent<Image>();
    auto* stick = stickObject->addComponent<StickProbe>();
    stick->centre = stickObject->getComponent<RectTransform>()->screenPosition() +
                    glm::vec2(100.0f, -100.0f); // pivot is top left: the centre is 100 right, 100 down
    GameObject* fire = element("Fire", hud, 1000, 500, 120, 120);
    fire->addComponent<Image>();
    auto* trigger = fire->addComponent<EventTrigger>();
    std::vector<std::string> fireCalls;
    trigger->triggers.push_back(
        {EventTriggerType::PointerDown, {[&](PointerEventData&) { fireCalls.push_back("press"); }}});
    trigger->triggers.push_back(
        {EventTriggerType::PointerUp, {[&](PointerEventData&) { fireCalls.push_back("release"); }}});

    events().pointerDown(0, {300, 520});  // stick centre
    events().pointerDown(1, {1060, 560}); // fire
    EXPECT_TRUE(stick->held);
    EXPECT_EQ(fireCalls, (std::vector<std::string>{"press"}));
    events().pointerMove(0, {350, 520});
    EXPECT_EQ(stick->deflection, glm::vec2(50, 0));
    events().pointerMove(0, {300, 420}); // up on the screen is +y
    EXPECT_EQ(stick->deflection, glm::vec2(0, 100));
    // The fire finger moving does not touch the stick; its release is the fire button's.
    events().pointerMove(1, {1070, 570});
    events().pointerUp(1, {1070, 570});
    EXPECT_EQ(fireCalls, (std::vector<std::string>{"press", "release"}));
    EXPECT_TRUE(stick->held);
    EXPECT_EQ(stick->drags, 2);
    // The stick finger can wander over the fire button: it stays the stick's.
    events().pointerMove(0, {1060, 560});
    EXPECT_EQ(stick->drags, 3);
    EXPECT_EQ(fireCalls.size(), 2u);
    events().pointerUp(0, {1060, 560});
    EXPECT_FALSE(stick->held);
    EXPECT_EQ(stick->deflection, glm::vec2(0.0f));
    EXPECT_TRUE(events().pressedPointers().empty());
}

TEST_F(RoutingTest, ClickGoesThroughRoutingAtTheCentre) {
    // ButtonA's centre (200, 175) lies under Top, so Top gets the click.
    EXPECT_TRUE(events().click(*runtime.find("Main/Panel/ButtonA")));
    EXPECT_EQ(take(), (Calls{"Top.down", "Top.up", "Top.click"}));
    EXPECT_TRUE(events().click(*runtime.find("PopupCanvas/Popup")));
    EXPECT_EQ(take(), (Calls{"Popup.down", "Popup.up", "Popup.click"}));
    LogCapture log;
    EXPECT_FALSE(events().click(*runtime.find("Main/Panel/Hidden")));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(log.contains("click: Main/Panel/Hidden is not active"));
}

TEST_F(RoutingTest, ButtonClicksAndTintsAndIgnoresInputWhenNotInteractable) {
    GameObject* buttonObject = runtime.find("PopupCanvas/Popup");
    auto* button = buttonObject->addComponent<Button>();
    auto* graphic = buttonObject->getComponent<Image>();
    button->targetGraphic = graphic;
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    events().pointerDown(0, {500, 400});
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(graphic->stateTint, button->pressedColor);
    events().pointerUp(0, {500, 400});
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(graphic->stateTint, button->normalColor);
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    events().click(*buttonObject);
    EXPECT_EQ(clicks, 1);
    ui.update(false);
    EXPECT_EQ(graphic->stateTint, button->disabledColor);
    // A disabled button component does not take the event; the probe beside it still does.
    button->interactable = true;
    button->setEnabled(false);
    take();
    events().click(*buttonObject);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(take(), (Calls{"Popup.down", "Popup.up", "Popup.click"}));
}

TEST_F(RoutingTest, EventTriggerEntriesAppendAndMayBeRebuiltFromTheirOwnCallback) {
    GameObject* o = runtime.find("Main/Panel/Top");
    auto* trigger = o->addComponent<EventTrigger>();
    std::vector<std::string> got;
    auto bind = [&](const std::string& label) {
        EventTrigger::Entry entry;
        entry.eventID = EventTriggerType::PointerClick;
        entry.callback.push_back([&got, label](PointerEventData&) { got.push_back(label); });
        trigger->triggers.push_back(entry);
    };
    bind("first");
    bind("second");
    events().click(*o);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
    // A handler that clears the list and binds again (as a lobby screen does) takes effect next time.
    got.clear();
    trigger->triggers.clear();
    EventTrigger::Entry rebinding;
    rebinding.callback.push_back([&](PointerEventData&) {
        got.push_back("rebind");
        trigger->triggers.clear();
        bind("replacement");
    });
    trigger->triggers.push_back(rebinding);
    events().click(*o);
    events().click(*o);
    EXPECT_EQ(got, (std::vector<std::string>{"rebind", "replacement"}));
}

TEST_F(RoutingTest, DestroyedPressTargetEndsQuietly) {
    events().pointerDown(0, {510, 400}); // Popup
    EXPECT_EQ(take(), (Calls{"Popup.down"}));
    runtime.destroy(runtime.find("PopupCanvas/Popup"));
    runtime.frame(1.0f / 60.0f);
    events().pointerMove(0, {520, 410});
    events().pointerUp(0, {520, 410}); // over the background, which was not pressed
    EXPECT_EQ(take(), Calls{});
    EXPECT_FALSE(events().isPointerDown(0));
}

// A held finger's drags go to the drag handlers its target has at each move, however they came
// and went while it was held.
TEST_F(RoutingTest, EachDragGoesToTheHandlersTheTargetHasThen) {
    GameObject* hud = canvas("Hud", 10);
    GameObject* stickObject = element("Stick", hud, 200, 420, 200, 200);
    stickObject->addComponent<Image>();
    auto* first = stickObject->addComponent<StickProbe>();
    events().pointerDown(0, {300, 520});
    float x = 300.0f;
    auto drag = [&] { events().pointerMove(0, {x += 5.0f, 520}); };
    drag();
    EXPECT_EQ(first->drags, 1);
    auto* second = stickObject->addComponent<StickProbe>();
    drag();
    EXPECT_EQ(first->drags, 2);
    EXPECT_EQ(second->drags, 1) << "added while held";
    first->setEnabled(false);
    drag();
    EXPECT_EQ(first->drags, 2) << "disabled";
    EXPECT_EQ(second->drags, 2);
    runtime.destroy(second);
    runtime.frame(1.0f / 60.0f);
    first->setEnabled(true);
    drag();
    EXPECT_EQ(first->drags, 3) << "enabled again, alone";
    // A handler that lets go of its own finger mid-drag: the others still get that drag, none after.
    class Releaser : public Component, public IDragHandler {
    public:
        EventSystem* events = nullptr;
        void onDrag(PointerEventData& e) override { events->pointerUp(e.pointerId); }
    };
    stickObject->addComponent<Releaser>()->events = &events();
    auto* last = stickObject->addComponent<StickProbe>();
    drag();
    EXPECT_EQ(first->drags, 4);
    EXPECT_EQ(last->drags, 1);
    EXPECT_FALSE(events().isPointerDown(0));
    drag();
    EXPECT_EQ(first->drags, 4) << "released";
}

TEST_F(RoutingTest, AHandlerThatThrowsIsDisabledAndTheOthersStillGetTheEvent) {
    struct Case {
        const char* kind;
        const char* step;
    };
    const Case cases[] = {
        {"down", "onPointerDown"}, {"drag", "onDrag"}, {"up", "onPointerUp"}, {"click", "onPointerClick"}};
    GameObject* top = runtime.find("Main/Panel/Top"); // its Probe records what reaches the object
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* failing = top->addComponent<FailingProbe>();
        failing->failOn = c.kind;
        LogCapture log;
        take();
        events().pointerDown(0, {230, 190});
        events().pointerMove(0, {235, 195});
        events().pointerUp(0, {235, 195});
        EXPECT_EQ(take(), (Calls{"Top.down", "Top.drag", "Top.up", "Top.click"}));
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{std::string("ERROR: Main/Panel/Top#FailingProbe failed in ") + c.step +
                                           ": boom on " + c.kind + "; the component is disabled"});
        EXPECT_FALSE(failing->enabled());
        runtime.destroy(failing);
        runtime.frame(1.0f / 60.0f);
    }
}

TEST_F(RoutingTest, AClickCallbackThatThrowsDropsTheClickAndTheGameGoesOn) {
    GameObject* a = runtime.find("Main/Panel/Group");
    auto* trigger = a->addComponent<EventTrigger>();
    EventTrigger::Entry entry;
    entry.callback.push_back([](PointerEventData&) { throw std::out_of_range("no such mission"); });
    trigger->triggers.push_back(entry);
    LogCapture log;
    EXPECT_TRUE(events().click(*a));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Main/Panel/Group#EventTrigger failed in onPointerClick: "
                                                    "no such mission; the component is disabled"});
    EXPECT_FALSE(trigger->enabled());
    // The broken binding gets no more clicks; the rest of the screen still answers.
    take();
    events().click(*a);
    events().click(*runtime.find("PopupCanvas/Popup"));
    EXPECT_EQ(take(), (Calls{"Group.down", "Group.up", "Group.click", "Popup.down", "Popup.up", "Popup.click"}));
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
} // namespace tb::uitest
