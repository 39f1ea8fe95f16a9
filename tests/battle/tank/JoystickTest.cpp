/*
 * Drives the on-screen stick with pointer events and checks its deflection, its released flag and
 * where the knob is drawn. Pointer positions are screen pixels, while the ring and knob are laid
 * out in canvas units, so the canvas scale enters each conversion. The fixture builds the canvas,
 * ring and knob and runs one frame; a test then presses, drags and releases in that order.
 * Deflection is the offset from the press divided by the ring's radius in pixels, cut to length 1.
 */
#include <gtest/gtest.h>

#include "battle/FixedJoystick.h"
#include "platform/core/Runtime.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tb {
namespace {

// A screen canvas with the stick's ring centred at `centre` layout units, `width` wide, and its knob.
class JoystickTest : public ::testing::Test {
protected:
    Runtime runtime;
    FixedJoystick* stick = nullptr;
    RectTransform* ring = nullptr;
    RectTransform* knob = nullptr;

    // Both anchors sit at the canvas corner, so centre is measured from there. At 1280x720 one
    // layout unit is one pixel, which lets tests on that screen use the same numbers for both.
    void build(glm::vec2 screen, glm::vec2 centre, float width) {
        Screen::setSize(screen);
        GameObject* canvasObject = runtime.createObject("Canvas");
        canvasObject->addComponent<Canvas>();
        GameObject* ringObject = runtime.createObject("Joystick", canvasObject);
        ring = ringObject->addComponent<RectTransform>();
        ring->anchorMin = ring->anchorMax = glm::vec2(0.0f);
        ring->anchoredPosition = centre;
        ring->sizeDelta = glm::vec2(width);
        GameObject* knobObject = runtime.createObject("Handle", ringObject);
        knob = knobObject->addComponent<RectTransform>();
        knob->sizeDelta = glm::vec2(width * 0.4f);
        stick = ringObject->addComponent<FixedJoystick>();
        stick->background = ring;
        stick->handle = knob;
        runtime.frame(0.02f); // the ring's centre is taken before the first frame
    }

    void press(glm::vec2 at) { stick->onPointerDown(event(at)); }
    void drag(glm::vec2 at) { stick->onDrag(event(at)); }
    void release(glm::vec2 at) { stick->onPointerUp(event(at)); }
    // One event object is reused: each call overwrites the position, and other fields stay as the
    // last handler left them.
    static PointerEventData& event(glm::vec2 at) {
        static PointerEventData e;
        e.position = at;
        return e;
    }
};

struct DragCase {
    glm::vec2 at;
    glm::vec2 expected;
};

TEST_F(JoystickTest, DeflectionFollowsTheDragWithinTheRingAndIsNormalisedBeyondIt) {
    build({1280, 720}, {300, 200}, 200);
    // The ring's radius is 100, so 50 pixels right gives 0.5. The corner drag (100, 100) is 141.4
    // long and is scaled back to 0.7071 on both axes, while (-50, -50), 70.7 long, lies inside the
    // ring and is kept as it is. Drags do not add up; each is measured afresh.
    const DragCase cases[] = {
        {{350, 200}, {0.5f, 0.0f}},
        {{300, 300}, {0.0f, 1.0f}},
        {{500, 200}, {1.0f, 0.0f}}, // twice the radius: normalised
        {{400, 300}, {0.70710678f, 0.70710678f}},
        {{300, 200}, {0.0f, 0.0f}},
        {{250, 150}, {-0.5f, -0.5f}},
        {{300, 100}, {0.0f, -1.0f}}, // exactly on the ring: divided, length 1
    };
    press({300, 200});
    for (const DragCase& c : cases) {
        drag(c.at);
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_EQ(stick->Direction(), glm::vec2(stick->Horizontal(), stick->Vertical()));
        EXPECT_LE(glm::length(stick->Direction()), 1.0f + 1e-5f);
    }
}

TEST_F(JoystickTest, TheRingsRadiusIsMeasuredInScreenPixelsOnAScaledCanvas) {
    // Twice the reference resolution: the 200-unit ring is 400 pixels wide and sits at (600, 400).
    build({2560, 1440}, {300, 200}, 200);
    ASSERT_FLOAT_EQ(ring->scaleFactor(), 2.0f);
    press({600, 400});
    // 100 pixels against a radius of 200 pixels gives 0.5; dividing by the 100 layout units would
    // give a full deflection.
    drag({700, 400});
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    drag({600, 800});
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
    // The knob is placed in layout units: half a deflection is half the ring's radius.
    drag({700, 400});
    EXPECT_NEAR(knob->anchoredPosition.x, 50.0f, 1e-3f);
}

// The ring is anchored in canvas units, so a resized window (or fullscreen) moves it on the screen.
TEST_F(JoystickTest, AfterAResizeATouchAtTheDrawnCentreDoesNotDeflect) {
    build({1280, 720}, {300, 200}, 200);
    for (glm::vec2 screen : {glm::vec2(1920, 1080), glm::vec2(854, 480), glm::vec2(2560, 1440)}) {
        Screen::setSize(screen);
        const glm::vec2 centre = ring->screenPosition();
        press(centre);
        drag(centre + glm::vec2(1.0f, 0.0f));
        // The bound allows for the smallest screen: at 854x480 the radius is about 67 pixels, so
        // one pixel deflects by 0.015. A centre kept from the first screen would fail clearly,
        // since at 2560x1440 the touch at (600, 400) is far more than a radius away from (300,
        // 200).
        EXPECT_LT(glm::length(stick->Direction()), 0.02f) << screen.x << "x" << screen.y;
        drag(centre + glm::vec2(0.0f, ring->width() * ring->scaleFactor() * 0.5f));
        EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f) << screen.x << "x" << screen.y;
        release(centre);
    }
    Screen::setSize({1280, 720});
}

// Within one press the ring's radius still follows a new screen size or a new size of the ring.
TEST_F(JoystickTest, TheRadiusFollowsAResizeOrANewRingSizeWithinOnePress) {
    build({1280, 720}, {300, 200}, 200);
    press({300, 200});
    drag({350, 200});
    ASSERT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    struct Change {
        const char* what;
        glm::vec2 screen;
        float width;
        float expected; // deflection of a drag 50 pixels right of the press
    };
    // The radius in pixels is half the width times the canvas scale: 100, then 200, then 50 * 2 =
    // 100, then 100 again. The 50 pixel drag therefore gives 0.5, 0.25, 0.5 and 0.5. There is no
    // new press, so the origin of the drag stays at (300, 200).
    const Change changes[] = {
        {"same", {1280, 720}, 200, 0.5f},
        {"screen twice as big", {2560, 1440}, 200, 0.25f},
        {"ring half as wide", {2560, 1440}, 100, 0.5f},
        {"back", {1280, 720}, 200, 0.5f},
    };
    for (const Change& c : changes) {
        Screen::setSize(c.screen);
        ring->sizeDelta = glm::vec2(c.width);
        drag({350, 200});
        EXPECT_NEAR(stick->Horizontal(), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(knob->anchoredPosition.x, c.expected * c.width * 0.5f, 1e-3f) << c.what;
    }
    Screen::setSize({1280, 720});
}

TEST_F(JoystickTest, OneAxisModesReportZeroOnTheOtherAxis) {
    build({1280, 720}, {300, 200}, 200);
    struct ModeCase {
        JoystickMode mode;
        glm::vec2 expected;
    };
    // The same diagonal drag of half a radius on both axes serves each mode; silencing one axis
    // must leave the other at 0.5, not stretch it.
    const ModeCase cases[] = {
        {JoystickMode::AllAxis, {0.5f, 0.5f}},
        {JoystickMode::Horizontal, {0.5f, 0.0f}},
        {JoystickMode::Vertical, {0.0f, 0.5f}},
    };
    for (const ModeCase& c : cases) {
        stick->joystickMode = c.mode;
        press({300, 200});
        drag({350, 250});
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-5f) << static_cast<int>(c.mode);
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-5f) << static_cast<int>(c.mode);
    }
}

TEST_F(JoystickTest, HandleLimitScalesOnlyTheKnobsDrawing) {
    build({1280, 720}, {300, 200}, 200);
    stick->handleLimit = 0.5f;
    press({300, 200});
    drag({500, 200});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 1.0f);
    // The drag is two radii long, so the deflection is cut to 1 and the knob is drawn at 1 * 100 *
    // 0.5 = 50 units.
    EXPECT_NEAR(knob->anchoredPosition.x, 50.0f, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition.y, 0.0f, 1e-4f);
}

TEST_F(JoystickTest, PressDragReleaseSetsTheReleasedFlagAndCentresTheKnob) {
    build({1280, 720}, {300, 200}, 200);
    stick->pointerUp = true; // released at scene start, as the battle screen authors it
    press({300, 200});
    EXPECT_FALSE(stick->pointerUp);
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f)) << "a press alone does not deflect";
    drag({380, 260});
    EXPECT_FALSE(stick->pointerUp);
    EXPECT_GT(stick->Horizontal(), 0.0f);
    EXPECT_NE(knob->anchoredPosition, glm::vec2(0.0f));
    // The release comes well away from the centre, so the zeros below must come from the release
    // itself and not from the pointer's position.
    release({380, 260});
    EXPECT_TRUE(stick->pointerUp);
    EXPECT_EQ(stick->Horizontal(), 0.0f);
    EXPECT_EQ(stick->Vertical(), 0.0f);
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(0.0f));
    press({300, 200});
    EXPECT_FALSE(stick->pointerUp) << "a press after a release holds the stick again";
}

} // namespace
} // namespace tb
