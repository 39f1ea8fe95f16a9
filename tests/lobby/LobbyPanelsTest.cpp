// The garage and mission select as the player browses and buys: ring browsing, star rows, the
// unlock at the price and one coin short, and the save that every display of an unlocked item makes.
#include "LobbyFixture.h"

#include "battle/TankHealth.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace tb {
namespace {

using GaragePanel = LobbyFixture;
using MissionPanel = LobbyFixture;

// One browsing step, used for both the tanks and the missions. The count picks the catalog file,
// as in Data/Tanks3 or Data/Maps3, so a new count needs a catalog of that size for each.
struct RingCase {
    int count, start;
    // The child's name under the panel. Both panels use the same two names, which lets one table
    // serve both suites.
    const char* button;
    int expected;
};

// Turns {3, 2, "NextBtn"} into "of3from2NextBtn". GoogleTest wants unique names of letters, digits
// and underscores, so two rows with the same count, start and button would clash.
std::string ringName(const ::testing::TestParamInfo<RingCase>& info) {
    return "of" + std::to_string(info.param.count) + "from" + std::to_string(info.param.start) + info.param.button;
}

// The expected index is start plus or minus one, wrapped at the count: from 2 of 3, next gives 0,
// and from 0 of 5, previous gives 4. A catalog of one stays at 0 both ways, and two rows move
// without wrapping.
const RingCase kRingCases[] = {{1, 0, "NextBtn", 0}, {1, 0, "PrevBtn", 0}, {3, 2, "NextBtn", 0}, {3, 0, "PrevBtn", 2},
                               {3, 1, "NextBtn", 2}, {5, 4, "NextBtn", 0}, {5, 0, "PrevBtn", 4}, {5, 2, "PrevBtn", 1}};

class GarageRing : public LobbyFixture, public ::testing::WithParamInterface<RingCase> {};

// One step must change four things together: the shown index, the model under the spawn point, the
// profile in memory and the profile on disk.
TEST_P(GarageRing, BrowsingWrapsAndLeavesOneModelOnTheTurntable) {
    const RingCase& c = GetParam();
    PlayerInfo stored;
    stored.init();
    stored.tankIndex = c.start;
    stored.unlockedTankList = std::vector<int32_t>{1, 2, 3, 4}; // all bought: every display is chosen
    storeProfile(stored);
    openLobby("Data/Tanks" + std::to_string(c.count));
    EXPECT_EQ(garage()->shownTankIndex(), c.start);
    clickAndFrame(std::string("Canvas/TankPanel/") + c.button);
    EXPECT_EQ(garage()->shownTankIndex(), c.expected);
    // The count alone would also pass if the old model had stayed and the new one were missing, so
    // the remaining child is compared with the model that the garage reports.
    ASSERT_EQ(spawn().childCount(), 1);
    EXPECT_EQ(&spawn().child(0)->gameObject(), garage()->previewModel());
    EXPECT_EQ(profile().tankIndex, c.expected);
    EXPECT_EQ(savedProfile().tankIndex, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, GarageRing, ::testing::ValuesIn(kRingCases), ringName);

class MissionRing : public LobbyFixture, public ::testing::WithParamInterface<RingCase> {};

TEST_P(MissionRing, BrowsingWrapsAndRedraws) {
    const RingCase& c = GetParam();
    PlayerInfo stored;
    stored.init();
    stored.currentMissionIndex = c.start;
    // Missions 3 and 4 are bought, so each row's target counts as unlocked. A locked target would
    // be shown but not saved as current, and the last check would fail.
    stored.unlockedMapList = std::vector<int32_t>{3, 4};
    storeProfile(stored);
    openLobby("Data/Tanks3", "Data/Maps" + std::to_string(c.count));
    // Mission select has to be opened first; the stored current mission then decides where
    // browsing starts.
    clickAndFrame("Canvas/ContinueBtn");
    EXPECT_EQ(missionSelect()->shownMissionIndex(), c.start);
    clickAndFrame(std::string("Canvas/MissionPanel/") + c.button);
    EXPECT_EQ(missionSelect()->shownMissionIndex(), c.expected);
    // Titles count from one and indices from zero, so index 2 reads "Mission 3".
    EXPECT_EQ(textOf("Canvas/MissionPanel/Title"), "Mission " + std::to_string(c.expected + 1));
    const char* descriptions[] = {"Field", "Town", "Road", "Desert", "Hills"};
    EXPECT_EQ(textOf("Canvas/MissionPanel/Info"), descriptions[c.expected]);
    EXPECT_EQ(savedProfile().currentMissionIndex, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, MissionRing, ::testing::ValuesIn(kRingCases), ringName);

// Both clicks are handled before a frame runs, so the second display has to replace a model made
// in the same frame. Both steps must still count, which takes the index from 0 to 2.
TEST_F(GaragePanel, TwoDisplaysInOneFrameStillLeaveOneModel) {
    openLobby("Data/Tanks5");
    click("Canvas/TankPanel/NextBtn");
    click("Canvas/TankPanel/NextBtn");
    frames(1);
    EXPECT_EQ(spawn().childCount(), 1);
    EXPECT_EQ(garage()->shownTankIndex(), 2);
}

// The lit count is value / maximum * stars rounded up, kept between one and the number of stars.
// So 13 of 20 in 5 gives 3.25 and lights 4, 0 still lights 1, and 30 of 20 gives 7.5 and lights 5.
// Exact shares must not gain a star: 12 of 20 gives 3.
TEST_F(GaragePanel, StarRowsLightTheSmallestWholeCountNotBelowTheShare) {
    struct Case {
        int stars;
        float value, maximum;
        int lit;
    };
    const Case cases[] = {{5, 20, 20, 5},  {5, 10, 20, 3}, {5, 0, 20, 1},    {5, 12, 20, 3},   {5, 13, 20, 4},
                          {5, 2, 20, 1},   {5, 30, 20, 5}, {5, 400, 400, 5}, {5, 100, 400, 2}, {5, 250, 250, 5},
                          {5, 50, 250, 1}, {3, 10, 20, 2}, {1, 0, 20, 1}};
    for (const Case& c : cases) {
        GameObject* row = runtime.createObject("Row");
        Image* image = row->addComponent<Image>();
        std::vector<Toggle*> toggles;
        // The toggles start alternately on and off, so SetStar has to switch some off as well as
        // others on. Setting only the lit ones would leave old stars shining.
        for (int i = 0; i < c.stars; ++i) {
            toggles.push_back(runtime.createObject("Star", row)->addComponent<Toggle>());
            toggles.back()->setIsOn(i % 2 == 0); // whatever the last tank left
        }
        TankPreViewManager::SetStar(image, c.value, c.maximum);
        int lit = 0;
        for (int i = 0; i < c.stars; ++i) {
            if (toggles[static_cast<size_t>(i)]->isOn) ++lit;
            // Checks the place of each lit star; the total after the loop gives the value and
            // maximum when a case fails.
            EXPECT_EQ(toggles[static_cast<size_t>(i)]->isOn, i < c.lit) << "the lit stars come first";
        }
        EXPECT_EQ(lit, c.lit) << c.value << " of " << c.maximum << " in " << c.stars;
        // The row goes before the next case builds its own; the frame lets the destruction take
        // effect.
        runtime.destroy(row);
        frames(1);
    }
    // A row without stars is left as it is.
    GameObject* empty = runtime.createObject("Empty");
    TankPreViewManager::SetStar(empty->addComponent<Image>(), 10, 20);
    EXPECT_EQ(empty->transform().childCount(), 0);
}

// The preview is a battle tank put on show, so whatever would drive it, fire or move it has to be
// off. The body is kinematic, which keeps gravity and forces from shifting it, and the tank's own
// canvas is hidden.
TEST_F(GaragePanel, ThePreviewCarriesTheTanksRatingsAndStaysStillOnTheTurntable) {
    openLobby();
    GameObject* model = garage()->previewModel();
    ASSERT_NE(model, nullptr);
    // The fixture tank: speed 12 of 20, shell damage 50 of 250, health 100 of 400.
    auto lit = [&](const std::string& row) {
        int n = 0;
        for (Transform* star : object("Canvas/TankPanel/" + row)->transform().children())
            n += star->gameObject().getComponent<Toggle>()->isOn;
        return n;
    };
    // With five stars a row: 12 / 20 * 5 = 3, 50 / 250 * 5 = 1, and 100 / 400 * 5 = 1.25, which
    // rounds up to 2.
    EXPECT_EQ(lit("Speed"), 3);
    EXPECT_EQ(lit("Bullet"), 1);
    EXPECT_EQ(lit("Heart"), 2);
    EXPECT_FALSE(model->getComponent<TankMovement>()->enabled());
    EXPECT_FALSE(model->getComponent<TankShooting>()->enabled());
    EXPECT_FALSE(model->getComponent<TankHealth>()->enabled());
    EXPECT_TRUE(model->getComponent<Rigidbody>()->kinematic());
    EXPECT_FALSE(model->transform().find("Canvas")->gameObject().activeSelf());
    EXPECT_EQ(textOf("Canvas/TankPanel/Info"), "Scout");
    // It turns with the turntable: a second later it has turned 20 degrees about the vertical.
    float before = model->transform().eulerAngles().y;
    // Four frames of 0.25 s make the second. deltaAngle compares the headings across the 360
    // degree seam, so a turn from 350 to 10 still counts as 20.
    frames(4);
    EXPECT_NEAR(deltaAngle(before, model->transform().eulerAngles().y), 20.0f, 0.01f);
    // No tilt has crept in: the turn is about the vertical axis alone.
    EXPECT_NEAR(model->transform().eulerAngles().x, 0.0f, 0.01f);
}

TEST_F(GaragePanel, ALockedTankShowsItsPriceAndADarkModelAndIsNotChosen) {
    openLobby();
    // Copied by value, because browsing replaces the model that this colour is read from.
    const glm::vec4 authored =
        garage()->previewModel()->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color;
    EXPECT_FALSE(active("Canvas/TankPanel/UnlockBtn"));
    clickAndFrame("Canvas/TankPanel/NextBtn"); // tank 1: locked, 1000 coins
    EXPECT_TRUE(active("Canvas/TankPanel/UnlockBtn"));
    EXPECT_EQ(textOf("Canvas/TankPanel/UnlockBtn/Price"), "1000");
    glm::vec4 shown =
        garage()->previewModel()->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color;
    // Darkness is judged by the sum of the three channels, which must fall below half of the free
    // tank's. Alpha is left out.
    EXPECT_LT(shown.r + shown.g + shown.b, 0.5f * (authored.r + authored.g + authored.b));
    // Showing a locked tank changes the display only; the choice in memory and on disk stays at
    // tank 0.
    EXPECT_EQ(profile().tankIndex, 0);
    EXPECT_EQ(savedProfile().tankIndex, 0);
    clickAndFrame("Canvas/TankPanel/PrevBtn"); // back to the free tank: its own colours
    shown = garage()->previewModel()->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color;
    EXPECT_EQ(shown, authored);
}

// In a catalog of one, both buttons wrap back to the tank already chosen, so the profile does not
// change and only the display itself can cause a save. Each round deletes the file and looks for
// it to come back.
TEST_F(GaragePanel, EveryDisplayOfAnUnlockedTankSavesEvenWhenItWasChosen) {
    openLobby("Data/Tanks1");
    ASSERT_TRUE(std::filesystem::exists(saveFile()));
    for (const char* button : {"NextBtn", "PrevBtn"}) {
        // A save still under way could put the file back after the removal and make the check pass
        // without a new one, so pending saves are finished first. They are finished again before
        // looking, so that a late write is not missed.
        finishSaves();
        std::filesystem::remove(saveFile());
        clickAndFrame(std::string("Canvas/TankPanel/") + button);
        finishSaves();
        ASSERT_TRUE(std::filesystem::exists(saveFile())) << button << ": the display did not save";
        EXPECT_EQ(savedProfile().tankIndex, 0);
    }
    // A locked tank's display writes nothing.
    openLobby("Data/Tanks3");
    std::filesystem::remove(saveFile());
    clickAndFrame("Canvas/TankPanel/NextBtn");
    finishSaves();
    EXPECT_FALSE(std::filesystem::exists(saveFile()));
}

// Same method as for the tanks, with one more case: opening mission select is itself a display and
// has to save before any browsing.
TEST_F(MissionPanel, EveryDisplayOfAnUnlockedMissionSavesEvenWhenItWasCurrent) {
    openLobby("Data/Tanks3", "Data/Maps1");
    std::filesystem::remove(saveFile());
    clickAndFrame("Canvas/ContinueBtn"); // the first display of mission select
    finishSaves();
    ASSERT_TRUE(std::filesystem::exists(saveFile()));
    for (const char* button : {"NextBtn", "PrevBtn"}) {
        finishSaves();
        std::filesystem::remove(saveFile());
        clickAndFrame(std::string("Canvas/MissionPanel/") + button);
        finishSaves();
        ASSERT_TRUE(std::filesystem::exists(saveFile())) << button << ": the display did not save";
        EXPECT_EQ(savedProfile().currentMissionIndex, 0);
    }
}

// The starting coins and whether they suffice. The price is not stored here: it is 1000 for the
// tank and 500 for the mission, so each suite has its own values.
struct PurchaseCase {
    int coins;
    bool bought;
};

class GaragePurchase : public LobbyFixture, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(GaragePurchase, CoinsEqualToThePriceAreEnoughOneShortIsRefused) {
    PlayerInfo stored;
    stored.init();
    stored.coin = GetParam().coins;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/TankPanel/NextBtn"); // tank 1 costs 1000
    clickAndFrame("Canvas/TankPanel/UnlockBtn");
    EXPECT_TRUE(active("Canvas/Dialog/HintContent"));
    EXPECT_EQ(textOf("Canvas/Dialog/Title"), "Notice");
    // Read back from the file, so both branches compare what would survive a restart and not just
    // the profile in memory.
    PlayerInfo saved = savedProfile();
    // A purchase takes the price once, records the index, hides the button and chooses the tank.
    // From 5000 coins that leaves 4000, and from 1000 exactly 0.
    if (GetParam().bought) {
        EXPECT_EQ(profile().coin, GetParam().coins - 1000);
        EXPECT_EQ(textOf("Canvas/Dialog/HintContent/HintText"), "Tank unlocked");
        EXPECT_FALSE(active("Canvas/TankPanel/UnlockBtn"));
        EXPECT_EQ(textOf("Canvas/Coins"), std::to_string(GetParam().coins - 1000));
        EXPECT_EQ(saved.unlockedTankList, (std::vector<int32_t>{1}));
        EXPECT_EQ(saved.tankIndex, 1); // now shown unlocked: chosen
        EXPECT_EQ(saved.coin, GetParam().coins - 1000);
        EXPECT_EQ(spawn().childCount(), 1);
        // Pressing unlock again does nothing: no second entry, no coins, no hint.
        click("Canvas/Dialog/CloseBtn");
        clickAndFrame("Canvas/TankPanel/UnlockBtn");
        EXPECT_FALSE(active("Canvas/Dialog"));
        EXPECT_EQ(savedProfile().unlockedTankList, (std::vector<int32_t>{1}));
        EXPECT_EQ(profile().coin, GetParam().coins - 1000);
    } else {
        // A refusal still opens the dialog, but coins, list and choice stay as they were, and the
        // button remains for a later try.
        EXPECT_EQ(textOf("Canvas/Dialog/HintContent/HintText"), "Too few coins");
        EXPECT_EQ(profile().coin, GetParam().coins);
        EXPECT_TRUE(active("Canvas/TankPanel/UnlockBtn"));
        EXPECT_EQ(saved.coin, GetParam().coins);
        EXPECT_TRUE(saved.unlockedTankList->empty());
        EXPECT_EQ(saved.tankIndex, 0);
    }
}

// 1000 is the exact price, 999 the largest amount refused, and 5000 shows that the price is
// subtracted and the balance not simply cleared.
INSTANTIATE_TEST_SUITE_P(Coins, GaragePurchase,
                         ::testing::Values(PurchaseCase{1000, true}, PurchaseCase{999, false},
                                           PurchaseCase{5000, true}));

class MissionPurchase : public LobbyFixture, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(MissionPurchase, CoinsEqualToThePriceAreEnoughOneShortIsRefused) {
    PlayerInfo stored;
    stored.init();
    stored.coin = GetParam().coins;
    // Starting on index 2 puts the locked mission one press away and gives the refused case a
    // current mission that must not change.
    stored.currentMissionIndex = 2;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    clickAndFrame("Canvas/MissionPanel/NextBtn"); // mission 3 (index 3) costs 500
    EXPECT_TRUE(active("Canvas/MissionPanel/UnlockBtn"));
    EXPECT_EQ(textOf("Canvas/MissionPanel/UnlockBtn/Price"), "500");
    EXPECT_NE(object("Canvas/MissionPanel/Preview")->getComponent<Image>()->color, glm::vec4(1.0f)); // darkened
    clickAndFrame("Canvas/MissionPanel/UnlockBtn");
    PlayerInfo saved = savedProfile();
    if (GetParam().bought) {
        EXPECT_EQ(textOf("Canvas/Dialog/HintContent/HintText"), "Mission unlocked");
        EXPECT_EQ(saved.coin, GetParam().coins - 500);
        EXPECT_EQ(saved.unlockedMapList, (std::vector<int32_t>{3}));
        EXPECT_EQ(saved.currentMissionIndex, 3);
        EXPECT_FALSE(active("Canvas/MissionPanel/UnlockBtn"));
        EXPECT_EQ(object("Canvas/MissionPanel/Preview")->getComponent<Image>()->color, glm::vec4(1.0f));
        EXPECT_EQ(textOf("Canvas/Coins"), std::to_string(GetParam().coins - 500));
        click("Canvas/MissionPanel/UnlockBtn"); // hidden now, but its handler does nothing either
        // Calls the handler directly, past the hidden button. The temporary event lives until the
        // end of the statement, long enough for the call.
        missionSelect()->clickUnlock(*std::make_unique<PointerEventData>());
        EXPECT_EQ(savedProfile().unlockedMapList, (std::vector<int32_t>{3}));
    } else {
        EXPECT_EQ(textOf("Canvas/Dialog/HintContent/HintText"), "Too few coins");
        EXPECT_EQ(saved.coin, GetParam().coins);
        EXPECT_TRUE(saved.unlockedMapList->empty());
        EXPECT_EQ(saved.currentMissionIndex, 2);
    }
}

// The two sides of the mission's price: 500 is just enough and 499 one short.
INSTANTIATE_TEST_SUITE_P(Coins, MissionPurchase, ::testing::Values(PurchaseCase{500, true}, PurchaseCase{499, false}));

// A mission counts as open if the catalog makes it free, whether or not the profile lists it.
// Index 1 is free and listed, 0 and 2 are free only, and none of them may offer a purchase or take
// coins.
TEST_F(MissionPanel, AMissionFreeInTheCatalogNeverShowsTheUnlockButton) {
    PlayerInfo stored;
    stored.init();
    stored.unlockedMapList = std::vector<int32_t>{1}; // listed although free
    stored.coin = 10000;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(active("Canvas/MissionPanel/UnlockBtn")) << "mission index " << i;
        missionSelect()->clickUnlock(*std::make_unique<PointerEventData>()); // nothing to buy
        EXPECT_EQ(profile().coin, 10000);
        // Moves on after the checks, so the loop looks at 0, 1 and 2; the last press leaves the
        // display on a mission that is not checked.
        clickAndFrame("Canvas/MissionPanel/NextBtn");
    }
}

// The marks show how many medals were earned, not which ones. Mission 0 has medals 0 and 2 but not
// 1, and lights the first two marks.
TEST_F(MissionPanel, MedalMarksLightForTheEarnedMedals) {
    PlayerInfo stored;
    stored.init();
    stored.mapMedalCountMap = MissionMedalMap{{0, MedalMap{{0, true}, {1, false}, {2, true}}},
                                              {1, MedalMap{{0, true}, {1, true}, {2, true}}}};
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    // Reads the marks afresh at each call, in child order, so the same lambda serves all three
    // missions.
    auto marks = [&] {
        std::vector<bool> on;
        for (Transform* m : object("Canvas/MissionPanel/Medals")->transform().children())
            on.push_back(m->gameObject().getComponent<Toggle>()->isOn);
        return on;
    };
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, false})); // two medals
    clickAndFrame("Canvas/MissionPanel/NextBtn");
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true}));
    clickAndFrame("Canvas/MissionPanel/NextBtn");
    // Mission 2 has no entry in the medal map. The three marks lit for mission 1 must be switched
    // off rather than left from the last display.
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false})); // never won
}

// The shown mission and the current one part as soon as a locked mission is displayed. Continue
// uses the current one, here 2, although 3 is on the screen.
TEST_F(MissionPanel, ContinueStartsTheLastUnlockedMissionShownNotTheLockedOneOnDisplay) {
    PlayerInfo stored;
    stored.init();
    stored.currentMissionIndex = 2;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/ContinueBtn");
    clickAndFrame("Canvas/MissionPanel/NextBtn"); // locked mission index 3
    // No frame follows the click, so the selected index is read before the scene changes.
    click("Canvas/ContinueBtn");
    EXPECT_EQ(GameSettings::s_Instance()->mapIndex(), 2);
    frames(1);
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
}

// The tank counterpart: tank 2 is on display but locked, so tank 1 stays chosen on the way through
// mission select into the mission, in memory and in the file.
TEST_F(GaragePanel, TheBattleGetsTheLastUnlockedTankShown) {
    PlayerInfo stored;
    stored.init();
    stored.unlockedTankList = std::vector<int32_t>{1};
    stored.tankIndex = 1;
    storeProfile(stored);
    openLobby();
    clickAndFrame("Canvas/TankPanel/NextBtn"); // tank 2: locked
    EXPECT_EQ(garage()->shownTankIndex(), 2);
    clickAndFrame("Canvas/ContinueBtn");
    clickAndFrame("Canvas/ContinueBtn");
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
    EXPECT_EQ(profile().tankIndex, 1);
    EXPECT_EQ(savedProfile().tankIndex, 1);
}

} // namespace
} // namespace tb
