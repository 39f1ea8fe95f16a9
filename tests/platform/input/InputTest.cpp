#include <gtest/gtest.h>

#include "platform/input/Input.h"

namespace tb {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    static void frame() { Input::beginFrame(); }
};

TEST_F(InputTest, AxesFromLettersAndArrows) {
    struct Case {
        std::vector<const char*> held;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{"D"}, 1, 0},
        {{"A"}, -1, 0},
        {{"Right"}, 1, 0},
        {{"Left"}, -1, 0},
        {{"W"}, 0, 1},
        {{"S"}, 0, -1},
        {{"Up"}, 0, 1},
        {{"Down"}, 0, -1},
        {{"A", "D"}, 0, 0}, // opposite keys cancel
        {{"W", "Right"}, 1, 1},
        {{"d", "right"}, 1, 0}, // names match whatever their case; two keys of a side are one push
    };
    for (const Case& c : cases) {
        Input::reset();
        for (const char* k : c.held) Input::keyEvent(k, true);
        frame();
        EXPECT_EQ(Input::getAxis("Horizontal1"), c.horizontal) << testing::PrintToString(c.held);
        EXPECT_EQ(Input::getAxis("Vertical1"), c.vertical) << testing::PrintToString(c.held);
    }
    EXPECT_EQ(Input::getAxis("Horizontal2"), 0.0f);
    EXPECT_EQ(Input::getAxis("Nonsense"), 0.0f);
}

// An axis reads the keys as the last frame began: it holds over quiet frames, follows a change of
// another key's state without losing its own, and turns only when a frame begins after its key did.
TEST_F(InputTest, AnAxisFollowsItsKeysOnlyAsFramesBegin) {
    Input::keyEvent("D", true);
    EXPECT_EQ(Input::getAxis("Horizontal1"), 0.0f); // not before the frame begins
    frame();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Input::getAxis("Horizontal1"), 1.0f);
        frame();
    }
    Input::keyEvent("Space", true);
    frame();
    EXPECT_EQ(Input::getAxis("Horizontal1"), 1.0f);
    Input::keyEvent("W", true);
    Input::keyEvent("D", false);
    EXPECT_EQ(Input::getAxis("Horizontal1"), 1.0f);
    EXPECT_EQ(Input::getAxis("Vertical1"), 0.0f);
    frame();
    EXPECT_EQ(Input::getAxis("Horizontal1"), 0.0f);
    EXPECT_EQ(Input::getAxis("Vertical1"), 1.0f);
    Input::reset();
    EXPECT_EQ(Input::getAxis("Vertical1"), 0.0f);
}

TEST_F(InputTest, ScriptedAxisHoldsUntilChangedAndTheStrongestSourceWins) {
    Input::setScriptedAxis("Vertical1", 0.6f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical1"), 0.6f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical1"), 0.6f);
    Input::keyEvent("S", true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical1"), -1.0f);
    Input::keyEvent("S", false);
    Input::setScriptedAxis("Vertical1", 3.0f); // clamped
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical1"), 1.0f);
    Input::setScriptedAxis("Vertical1", 0.0f);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical1"), 0.0f);
}

TEST_F(InputTest, GamepadStickHasARoundDeadZoneAndUpIsPositive) {
    struct Case {
        float x, y; // SDL convention: +y down
        float horizontal, vertical;
    };
    const Case cases[] = {
        {0.1f, 0.1f, 0.0f, 0.0f},                            // inside the zone
        {0.0f, -1.0f, 0.0f, 1.0f},                           // pushed up
        {1.0f, 0.0f, 1.0f, 0.0f},  {0.6f, 0.0f, 0.5f, 0.0f}, // (0.6 - 0.2) / 0.8
        {0.0f, 0.6f, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        Input::gamepadAxis(0, c.x);
        Input::gamepadAxis(1, c.y);
        frame();
        EXPECT_NEAR(Input::getAxis("Horizontal1"), c.horizontal, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(Input::getAxis("Vertical1"), c.vertical, 1e-5f) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, FireButtonEdgesLastOneFrameAndATapShowsBoth) {
    struct Step {
        std::vector<std::pair<const char*, bool>> events; // key events before the frame
        bool held, down, up;
    };
    const Step steps[] = {
        {{{"Space", true}}, true, true, false},
        {{}, true, false, false},
        {{{"Space", true}}, true, false, false}, // a repeat is no new press
        {{{"Space", false}}, false, false, true},
        {{}, false, false, false},
        {{{"Space", true}, {"Space", false}}, false, true, true}, // pressed and released between frames
        {{}, false, false, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        for (auto [key, down] : s.events) Input::keyEvent(key, down);
        frame();
        SCOPED_TRACE(n++);
        EXPECT_EQ(Input::getButton("Fire1"), s.held);
        EXPECT_EQ(Input::getButtonDown("Fire1"), s.down);
        EXPECT_EQ(Input::getButtonUp("Fire1"), s.up);
    }
    EXPECT_FALSE(Input::getButton("Fire2"));
}

TEST_F(InputTest, FireFromKeyAndGamepadTogetherIsOneButton) {
    Input::keyEvent("Space", true);
    frame();
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    Input::gamepadButton(0, true); // already held: no second press
    frame();
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    Input::keyEvent("Space", false); // the pad still holds it
    frame();
    EXPECT_TRUE(Input::getButton("Fire1"));
    EXPECT_FALSE(Input::getButtonUp("Fire1"));
    Input::gamepadButton(0, false);
    frame();
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
    Input::gamepadButton(1, true); // not the south button
    frame();
    EXPECT_FALSE(Input::getButton("Fire1"));
}

TEST_F(InputTest, KeysByName) {
    Input::keyEvent("Escape", true);
    EXPECT_FALSE(Input::getKey("Escape")); // seen from the next frame on
    frame();
    EXPECT_TRUE(Input::getKey("Escape"));
    EXPECT_TRUE(Input::getKeyDown("escape"));
    frame();
    EXPECT_TRUE(Input::getKey("Escape"));
    EXPECT_FALSE(Input::getKeyDown("Escape"));
    EXPECT_FALSE(Input::getKey("Return"));
}

// Only buttons that changed are worked out each frame: keys and pad buttons changing in
// different frames, one held for long and one left mid-press by a reset, all keep their edges.
TEST_F(InputTest, EdgesOfManyButtonsChangingInDifferentFrames) {
    struct Step {
        std::vector<std::pair<const char*, bool>> keys;
        std::vector<std::pair<int, bool>> pad;
        bool aHeld, aDown, padDown, escapeDown;
    };
    const Step steps[] = {
        {{{"a", true}}, {}, true, true, false, false},
        {{}, {{3, true}}, true, false, true, false},
        {{{"Escape", true}, {"Escape", false}}, {}, true, false, false, true},
        {{}, {{3, false}}, true, false, false, false},
        {{}, {}, true, false, false, false},
        {{{"a", false}}, {{3, true}}, false, false, true, false},
        {{}, {}, false, false, false, false},
        {{{"a", true}}, {}, true, true, false, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        for (auto [key, down] : s.keys) Input::keyEvent(key, down);
        for (auto [b, down] : s.pad) Input::gamepadButton(b, down);
        frame();
        SCOPED_TRACE(n++);
        EXPECT_EQ(Input::getKey("a"), s.aHeld);
        EXPECT_EQ(Input::getKeyDown("a"), s.aDown);
        EXPECT_EQ(Input::getGamepadButtonDown(3), s.padDown);
        EXPECT_EQ(Input::getKeyDown("Escape"), s.escapeDown);
        EXPECT_FALSE(Input::getKey("Escape"));
    }
    // A reset in the middle of a press forgets it; the same buttons work afterwards.
    Input::reset();
    frame();
    EXPECT_FALSE(Input::getKey("a"));
    Input::keyEvent("a", true);
    Input::gamepadButton(3, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("a"));
    EXPECT_TRUE(Input::getGamepadButtonDown(3));
    frame();
    EXPECT_TRUE(Input::getKey("a"));
    EXPECT_FALSE(Input::getKeyDown("a"));
    EXPECT_FALSE(Input::getGamepadButtonDown(3));
}

} // namespace
} // namespace tb
