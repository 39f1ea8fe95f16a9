// The lobby hub: waiting for the profile, the two panels with their captions, leaving the lobby,
// the coin label, the one-handler binding, the dialog's states, and the desktop and gamepad keys.
#include "LobbyFixture.h"

#include "lobby/LobbyAutopilot.h"
#include "lobby/LobbyKeyControls.h"
#include "platform/core/Prefab.h"
#include "platform/ui/EventTrigger.h"

namespace tb {
namespace {

using LobbyHub = LobbyFixture;

// The comparison is against the whole formatted line, so the message inside a longer line, or
// logged at another level, does not count.
int linesWith(const LogCapture& log, const std::string& message) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line == Log::format(LogLevel::Info, message);
    return n;
}

// The checks run before the first frame, so the hub has to fill the label, the caption and the
// panels while the scene is being created. The count of zero waiting lines shows that the waiting
// path was not entered at all.
TEST_F(LobbyHub, AProfileAlreadyThereShowsTheGarageAndCoinsAtOnce) {
    PlayerInfo stored;
    stored.init();
    stored.coin = 12500;
    storeProfile(stored);
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow("Scenes/Lobby")); // creation only: no frame yet
    EXPECT_EQ(textOf("Canvas/Coins"), "12500");
    EXPECT_EQ(textOf("Canvas/BackBtn/Text"), "Quit");
    EXPECT_TRUE(active("Canvas/TankPanel"));
    EXPECT_FALSE(active("Canvas/MissionPanel"));
    EXPECT_EQ(linesWith(log, "Waiting for playerInfo."), 0);
}

// The stored profile is on disk from the start, but this scene comes without the service that
// reads it. Instantiating Prefabs/Services later in the test is what ends the wait.
TEST_F(LobbyHub, AProfileTwoFramesLateIsWaitedForThenTheGarageAndCoinsShow) {
    PlayerInfo stored;
    stored.init();
    // Zero coins make the label tell two states apart: it is empty while the hub waits and reads
    // "0" once the profile has been shown.
    stored.coin = 0;
    storeProfile(stored);
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow("Scenes/LobbyAlone"));
    // Until the profile comes the panels keep their authored state, but the buttons act as in the garage.
    object("Canvas/TankPanel")->setActive(false);
    // Two frames give one waiting line, so the wait is logged when it starts and not on each
    // frame.
    frames(2);
    EXPECT_EQ(linesWith(log, "Waiting for playerInfo."), 1);
    EXPECT_EQ(linesWith(log, "playerInfo. ready"), 0);
    EXPECT_EQ(textOf("Canvas/Coins"), "");
    EXPECT_FALSE(active("Canvas/TankPanel"));
    EXPECT_TRUE(hub()->showTank);

    std::string error;
    Asset<Prefab> services = Asset<Prefab>::load("Prefabs/Services", error);
    ASSERT_TRUE(services) << error;
    runtime.instantiate(*services);
    frames(1);
    EXPECT_EQ(linesWith(log, "Waiting for playerInfo."), 1);
    EXPECT_EQ(linesWith(log, "playerInfo. ready"), 1);
    EXPECT_EQ(textOf("Canvas/Coins"), "0");
    EXPECT_TRUE(active("Canvas/TankPanel"));
    EXPECT_EQ(textOf("Canvas/BackBtn/Text"), "Quit");
    // Further frames must not run the ready step again, so its line still counts one.
    frames(3);
    EXPECT_EQ(linesWith(log, "playerInfo. ready"), 1);
}

// The same button does two jobs, chosen by showTank: in the garage it opens mission select, and in
// mission select it starts the mission. The first press must therefore leave the active scene
// alone.
TEST_F(LobbyHub, ContinueTwiceStartsTheCurrentMissionAfterSelectingIt) {
    PlayerInfo stored;
    stored.init();
    stored.currentMissionIndex = 1;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    EXPECT_FALSE(hub()->showTank);
    EXPECT_TRUE(active("Canvas/MissionPanel"));
    EXPECT_FALSE(active("Canvas/TankPanel"));
    EXPECT_EQ(textOf("Canvas/BackBtn/Text"), "Back");
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Lobby");
    // A plain click, without a frame, allows GameSettings to be read while the lobby is still
    // loaded. The mission has to be selected by then, because the frame that follows changes the
    // scene.
    click("Canvas/ContinueBtn");
    EXPECT_EQ(GameSettings::s_Instance()->mapIndex(), 1);
    ASSERT_NE(GameSettings::s_Instance()->map(), nullptr);
    EXPECT_EQ(GameSettings::s_Instance()->map()->name(), "M1");
    frames(1);
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
}

// Back mirrors Continue: in mission select it returns to the garage, and in the garage it quits.
// The quit flag is checked after both presses, so a first press that did both jobs would fail
// here.
TEST_F(LobbyHub, BackInMissionSelectReturnsToTheGarageAndBackAgainQuits) {
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    LogCapture log;
    clickAndFrame("Canvas/BackBtn");
    EXPECT_TRUE(hub()->showTank);
    EXPECT_EQ(textOf("Canvas/BackBtn/Text"), "Quit");
    EXPECT_TRUE(active("Canvas/TankPanel"));
    EXPECT_FALSE(runtime.quitRequested());
    click("Canvas/BackBtn");
    EXPECT_EQ(linesWith(log, "quit game!"), 1);
    EXPECT_TRUE(runtime.quitRequested());
}

TEST_F(LobbyHub, TheCoinLabelIsPlainDigits) {
    openLobby();
    // The values cover zero, one digit, a number long enough for a thousands separator, the
    // largest 32-bit int and a negative amount. Each must match std::to_string, so 12500 reads
    // "12500" with no grouping.
    for (int coins : {0, 7, 12500, 2147483647, -40}) {
        profile().coin = coins;
        hub()->updateCoinNum();
        EXPECT_EQ(textOf("Canvas/Coins"), std::to_string(coins));
    }
}

// LobbyManager and TankPreViewManager each have a registedBtnClick with opposite rules. The hub's
// replaces whatever the button had, so its trigger list stays at one entry, while the garage's
// adds an entry and keeps the earlier ones.
TEST_F(LobbyHub, TheHubBindsAButtonToOneHandlerOthersAppend) {
    openLobby();
    EventTrigger* trigger = object("Canvas/ContinueBtn")->getComponent<EventTrigger>();
    ASSERT_EQ(trigger->triggers.size(), 1u);
    int first = 0, second = 0;
    // The handlers hold references to the local counters, so the button may be clicked only while
    // this test body is running.
    LobbyManager::registedBtnClick(object("Canvas/ContinueBtn")->getComponent<Button>(),
                                   [&](PointerEventData&) { ++first; });
    LobbyManager::registedBtnClick(object("Canvas/ContinueBtn")->getComponent<Button>(),
                                   [&](PointerEventData&) { ++second; });
    ASSERT_EQ(trigger->triggers.size(), 1u);
    click("Canvas/ContinueBtn");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The hub's own Continue handler would have switched to mission select. The garage still
    // showing means that this first binding was replaced as well, not just the test's.
    EXPECT_TRUE(hub()->showTank) << "the replaced handler still ran";
    // The garage's binding appends.
    EventTrigger* next = object("Canvas/TankPanel/NextBtn")->getComponent<EventTrigger>();
    // The button already carries the garage's own binding, so the test compares with the count
    // found here instead of a fixed number.
    const size_t before = next->triggers.size();
    TankPreViewManager::registedBtnClick(object("Canvas/TankPanel/NextBtn")->getComponent<Button>(),
                                         [](PointerEventData&) {});
    EXPECT_EQ(next->triggers.size(), before + 1);
}

TEST_F(LobbyHub, TheDialogShowsAHintOrTheSettingsAndCloses) {
    openLobby();
    EXPECT_FALSE(active("Canvas/Dialog"));
    LobbyDialogManager& dialog = *LobbyDialogManager::instance;
    // Two hints in a row do not queue: the second text takes the place of the first, and one press
    // on close is enough to hide the dialog.
    dialog.ShowHintDialog("First");
    dialog.ShowHintDialog("Second");
    EXPECT_TRUE(active("Canvas/Dialog"));
    EXPECT_EQ(textOf("Canvas/Dialog/Title"), "Notice");
    EXPECT_EQ(textOf("Canvas/Dialog/HintContent/HintText"), "Second");
    click("Canvas/Dialog/CloseBtn");
    EXPECT_FALSE(active("Canvas/Dialog"));
    LogCapture log;
    click("Canvas/SettingBtn");
    EXPECT_EQ(linesWith(log, "click settings btn"), 1);
    EXPECT_TRUE(active("Canvas/Dialog"));
    EXPECT_EQ(textOf("Canvas/Dialog/Title"), "Settings");
    EXPECT_TRUE(active("Canvas/Dialog/SettingContent"));
    EXPECT_FALSE(active("Canvas/Dialog/HintContent"));
    // A hint raised over the settings replaces them.
    dialog.ShowHintDialog("Third");
    EXPECT_FALSE(active("Canvas/Dialog/SettingContent"));
    EXPECT_TRUE(active("Canvas/Dialog/HintContent"));
    dialog.Hide();
    EXPECT_FALSE(active("Canvas/Dialog"));
    // activeSelf reads the object's own flag, which stays on while its parent, the dialog, is
    // hidden.
    EXPECT_TRUE(object("Canvas/Dialog/HintContent")->activeSelf()) << "hiding keeps the contents as they were";
}

// VideoBtn/Get also carries a number inside its text, so the check covers the finished caption and
// not just a fixed word.
TEST_F(LobbyHub, FixedCaptionsComeFromTheLanguageFile) {
    openLobby();
    EXPECT_EQ(textOf("Canvas/VideoBtn/Text"), "Watch");
    EXPECT_EQ(textOf("Canvas/VideoBtn/Get"), "Get 500");
    EXPECT_EQ(textOf("Canvas/ContinueBtn/Text"), "Continue");
    EXPECT_EQ(textOf("Canvas/BackBtn/Text"), "Quit");
}

// A frame is 0.25 s and a step 0.5 s, so the steps fall due at about 0.5, 1.0 and 1.5 s. The
// checks come between them, after 3, 5 and 8 frames, which is 0.75, 1.25 and 2 s. The dialog has
// to go first, and closing it must not also press Continue.
TEST_F(LobbyHub, TheLobbyAutopilotClosesAHintThenContinuesTwice) {
    openLobby();
    LobbyDialogManager::instance->ShowHintDialog("In the way");
    auto* bot = runtime.createObject("Bot")->addComponent<LobbyAutopilot>();
    bot->stepDelay = 0.5f;
    frames(3); // 0.75 s: the hint is closed
    EXPECT_FALSE(active("Canvas/Dialog"));
    EXPECT_TRUE(hub()->showTank);
    frames(2);
    EXPECT_FALSE(hub()->showTank); // garage -> mission select
    frames(3);
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
}

// One press with its starting state and outcome. A row uses either key or padButton and leaves the
// other at its "none" value; the test sends whichever is set.
struct KeyCase {
    const char* key; // SDL key name, or none
    int padButton;   // or -1
    bool inMissionSelect;
    bool dialogOpen;
    // Must equal one of the strings compared at the end of the test. An unknown word fails the
    // test, so a typing mistake in the table cannot pass unnoticed.
    const char* expect; // what happened
};

class LobbyKeys : public LobbyFixture, public ::testing::WithParamInterface<KeyCase> {};

// Five tanks and five missions keep the outcomes apart: from index 0, next gives 1 and previous
// wraps to 4. With two items both directions would land on the same index.
TEST_P(LobbyKeys, KeysAndGamepadButtonsPressTheLobbysButtons) {
    const KeyCase& c = GetParam();
    openLobby("Data/Tanks5", "Data/Maps5");
    if (c.inMissionSelect) clickAndFrame("Canvas/ContinueBtn");
    if (c.dialogOpen) LobbyDialogManager::instance->ShowHintDialog("x");
    // The state is taken after the setup and before the press, so that "nothing" and "closed" can
    // be compared with it.
    const int tank = garage()->shownTankIndex(), mission = missionSelect()->shownMissionIndex();
    const bool garageShown = hub()->showTank;
    if (c.key) Input::keyEvent(c.key, true);
    if (c.padButton >= 0) Input::gamepadButton(c.padButton, true);
    Input::beginFrame();
    runtime.frame(kDt);
    if (c.key) Input::keyEvent(c.key, false);
    if (c.padButton >= 0) Input::gamepadButton(c.padButton, false);
    Input::beginFrame();
    runtime.frame(kDt); // a held key presses once

    const std::string e = c.expect;
    if (e == "closed") {
        EXPECT_FALSE(active("Canvas/Dialog"));
        // The press that closes the dialog must not also act on the screen behind it: the panel
        // that was showing is still the one showing.
        EXPECT_EQ(hub()->showTank, garageShown);
    } else if (e == "nothing") {
        EXPECT_EQ(garage()->shownTankIndex(), tank);
        EXPECT_EQ(missionSelect()->shownMissionIndex(), mission);
        EXPECT_EQ(hub()->showTank, garageShown);
        EXPECT_EQ(active("Canvas/Dialog"), c.dialogOpen);
    } else if (e == "quit") {
        EXPECT_TRUE(runtime.quitRequested());
    } else if (e == "garage") {
        EXPECT_TRUE(hub()->showTank);
    } else if (e == "mission select") {
        EXPECT_FALSE(hub()->showTank);
    } else if (e == "mission") {
        EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
    } else if (e == "next tank") {
        EXPECT_EQ(garage()->shownTankIndex(), 1);
    } else if (e == "previous tank") {
        EXPECT_EQ(garage()->shownTankIndex(), 4);
    } else if (e == "next mission") {
        EXPECT_EQ(missionSelect()->shownMissionIndex(), 1);
        // The arrows belong to the panel on display, so browsing missions must leave the hidden
        // garage on its tank.
        EXPECT_EQ(garage()->shownTankIndex(), tank);
    } else if (e == "previous mission") {
        EXPECT_EQ(missionSelect()->shownMissionIndex(), 4);
    } else {
        FAIL() << "unknown expectation " << e;
    }
}

// Several inputs share an effect. Pad button 0 acts like Return, and 1 and 4 go back like Escape.
// Buttons 14 and 10 go forward, 9 and 13 backward, each tried on one of the two panels. With the
// dialog open, Escape and Return both close it and Right is ignored; Space has no effect in the
// garage.
const KeyCase kKeyCases[] = {
    {"Escape", -1, false, false, "quit"},
    {"Escape", -1, true, false, "garage"},
    {nullptr, 4, true, false, "garage"},
    {nullptr, 1, false, false, "quit"},
    {"Return", -1, false, false, "mission select"},
    {nullptr, 0, false, false, "mission select"},
    {"Return", -1, true, false, "mission"},
    {"Keypad Enter", -1, true, false, "mission"},
    {"Right", -1, false, false, "next tank"},
    {"Left", -1, false, false, "previous tank"},
    {nullptr, 14, false, false, "next tank"},
    {nullptr, 9, false, false, "previous tank"},
    {nullptr, 10, true, false, "next mission"},
    {nullptr, 13, true, false, "previous mission"},
    {"Right", -1, true, false, "next mission"},
    {"Escape", -1, false, true, "closed"},
    {"Return", -1, true, true, "closed"},
    {"Right", -1, false, true, "nothing"},
    {"Space", -1, false, false, "nothing"},
};

// Without a name function GoogleTest numbers the cases from 0 in table order, so a row inserted in
// the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Presses, LobbyKeys, ::testing::ValuesIn(kKeyCases));

} // namespace
} // namespace tb
