#include "DirectorFixture.h"

#include "battle/CameraControl.h"
#include "battle/TankShooting.h"
#include "enemy/EnemyNavScript.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/Screen.h"
#include "profile/ProfileSaveFile.h"
#include "tests/support/SavedFiles.h"

#include <limits>

namespace tb {
namespace {

using DialogTest = DirectorFixture;

struct Visible {
    bool panel, startGroup, finishGroup, back2Game, continueBtn;
    bool operator==(const Visible&) const = default;
};

TEST_F(DialogTest, EachEntryPointShowsItsMode) {
    openBattle();
    auto visible = [&] {
        return Visible{object("Canvas/Dialog")->activeSelf(), object("Canvas/Dialog/StartGroup")->activeSelf(),
                       object("Canvas/Dialog/FinishGroup")->activeSelf(),
                       object("Canvas/Dialog/Back2GameBtn")->activeSelf(),
                       object("Canvas/Dialog/FinishGroup/ContinueBtn")->activeSelf()};
    };
    // Briefing (continue is left as authored: shown).
    EXPECT_EQ(visible(), (Visible{true, true, false, false, true}));
    EXPECT_EQ(object("Canvas/Dialog/Title")->getComponent<Text>()->text, "MISSION 1");
    EXPECT_EQ(object("Canvas/Dialog/Row1/Objective")->getComponent<Text>()->text, "Win within 10 s");
    EXPECT_EQ(object("Canvas/Dialog/Row0/Coin")->getComponent<Text>()->text, "100");
    clickStart();
    wait(4.0f);
    click("Canvas/PauseBtn");
    EXPECT_EQ(visible(), (Visible{true, false, true, true, false}));
    click("Canvas/Dialog/Back2GameBtn");
    EXPECT_FALSE(object("Canvas/Dialog")->activeSelf());
    killEnemies();
    wait(0.25f);
    EXPECT_EQ(visible(), (Visible{true, false, true, false, true}));
    wait(4.0f);
    clickRetry();
    wait(4.0f);
    player()->setActive(false);
    wait(0.25f);
    EXPECT_EQ(visible(), (Visible{true, false, true, false, false}));
}

// The coins of new medals are credited and saved with the medals when the mission ends; the
// debriefing counts them into the shown balance at the end of each reveal.
TEST_F(DialogTest, RewardsAreCreditedAtTheEndAndCountedUpByEachReveal) {
    openBattle();
    const std::string savePath = PlayeDataManager::s_Instance()->saveFilePath();
    winAfter(1.0f); // all three objectives met
    const std::string balance = "Canvas/Dialog/CoinBalance";
    EXPECT_EQ(profile().coin, 600);
    EXPECT_EQ(savedProfile(savePath).coin, 600);
    EXPECT_EQ(savedProfile(savePath).getMedalCount(0), 3);
    EXPECT_EQ(object(balance)->getComponent<Text>()->text, "0");
    wait(1.25f); // objective 0 counted at 1.1 s
    EXPECT_EQ(object(balance)->getComponent<Text>()->text, "100");
    EXPECT_TRUE(tick(0));
    EXPECT_FALSE(tick(2));
    wait(1.0f); // all three by 2.1 s
    EXPECT_EQ(object(balance)->getComponent<Text>()->text, "600");
    EXPECT_EQ(profile().coin, 600);
    EXPECT_TRUE(tick(1) && tick(2));

    // A second win with the same objectives: medals shown, no coins.
    wait(2.0f);
    clickRetry();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(object("Canvas/Dialog/Row" + std::to_string(i) + "/Coin")->activeSelf());
    playAndWin(1.0f);
    wait(3.0f);
    EXPECT_TRUE(tick(0) && tick(1) && tick(2));
    EXPECT_EQ(profile().coin, 600);
    EXPECT_EQ(object(balance)->getComponent<Text>()->text, "600");
}

TEST_F(DialogTest, LeavingTheDebriefingEarlyKeepsMedalsAndCoinsTogether) {
    openBattle();
    for (const char* leave : {"Canvas/Dialog/FinishGroup/RetryBtn", "Canvas/Dialog/FinishGroup/QuitBtn"}) {
        SCOPED_TRACE(leave);
        // A first win of the mission, from a fresh briefing.
        profile().coin = 0;
        profile().mapMedalCountMap->clear();
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Battle"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        winAfter(1.0f);
        wait(0.5f); // reveals still running
        EXPECT_EQ(profile().coin, 600);
        click(leave);
        wait(0.25f);
        EXPECT_EQ(profile().coin, 600);
        EXPECT_EQ(profile().getMedalCount(0), 3);
        wait(4.0f); // nothing is paid twice
        EXPECT_EQ(profile().coin, 600);
        EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()).coin, 600);
    }
}

// A retry during the reveals of a repeat win (no coins due) ends them: none ticks a medal in the
// new round, and a loss there shows no medal met.
TEST_F(DialogTest, RetryEndsEveryRevealOfTheDebriefing) {
    openBattle();
    winAfter(1.0f);
    wait(4.0f);
    clickRetry();
    playAndWin(1.0f); // a repeat win: all medals earned before, nothing pending
    wait(0.3f);       // the reveals have started, no tick yet
    EXPECT_FALSE(tick(0) || tick(1) || tick(2));
    clickRetry();
    wait(4.0f); // the old reveals would have ticked by now
    EXPECT_FALSE(tick(0) || tick(1) || tick(2));
    player()->setActive(false); // lost
    wait(0.5f);
    EXPECT_FALSE(tick(0) || tick(1) || tick(2));
    EXPECT_EQ(profile().coin, 600);
}

// Coins credited near 2^31 stay at the largest 32-bit value.
TEST_F(DialogTest, RewardsSaturateAtTheLargestBalance) {
    openBattle();
    profile().coin = std::numeric_limits<int32_t>::max() - 150;
    winAfter(1.0f);
    wait(3.0f);
    EXPECT_EQ(profile().coin, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()).coin, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(PlayerInfo::addCoins(std::numeric_limits<int32_t>::min() + 5, -10), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(PlayerInfo::addCoins(40, -10), 30);
}

using SlotTest = DirectorFixture;

TEST_F(SlotTest, EnemiesWearTheirColourExceptCylindersAndMarkingsAndResetLogsTheGunName) {
    openBattle();
    EXPECT_EQ(enemy(0)->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color,
              glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(enemy(1)->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color,
              glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(enemy(0)->transform().find("Cylinder")->gameObject().getComponent<MeshRenderer>()->color,
              glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(enemy(0)->transform().find("MarkingStripe")->gameObject().getComponent<MeshRenderer>()->color,
              glm::vec4(1.0f, 0.8f, 0.1f, 1))
        << "a marking keeps its colour";
    EXPECT_EQ(player()->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color,
              MeshRenderer().color); // the player's tank is never tinted

    enemy(1)->getComponent<TankHealth>()->TakeDamage(1000.0f); // dead: inactive
    enemy(1)->transform().setPosition({50, 0, 50});
    LogCapture log;
    director->m_EnemyTanks[1].Reset();
    EXPECT_TRUE(enemy(1)->activeSelf());
    EXPECT_EQ(enemy(1)->transform().position(), glm::vec3(-12, 0, 8));
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "Reset tank:enemy")));
    director->m_Tanks[0].Reset();
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "Reset tank:tank_0")));
}

TEST_F(SlotTest, AFlyerKeepsItsNavigationOffAndIsNeverTinted) {
    openBattle();
    std::string error;
    Asset<Prefab> flyer = Asset<Prefab>::load("Prefabs/Helicopter", error);
    ASSERT_TRUE(flyer) << error;
    TankManager slot;
    slot.m_PlayerColor = {1, 1, 0, 1};
    slot.m_Instance = runtime.instantiate(*flyer, {0, 0, 0}, {1, 0, 0, 0});
    slot.Setup();
    auto* nav = slot.m_Instance->getComponent<EnemyNavScript>();
    auto* gun = slot.m_Instance->getComponent<TankShooting>();
    EXPECT_TRUE(gun->enemy);
    slot.EnableControl();
    EXPECT_TRUE(gun->enabled());
    EXPECT_FALSE(nav->enabled());
    EXPECT_TRUE(slot.m_Instance->transform().find("Canvas")->gameObject().activeSelf());
    nav->setEnabled(true);
    slot.DisableControl();
    EXPECT_FALSE(gun->enabled());
    EXPECT_TRUE(nav->enabled()); // navigation is not touched
    EXPECT_FALSE(slot.m_Instance->transform().find("Canvas")->gameObject().activeSelf());
    EXPECT_NE(slot.m_Instance->transform().find("Body")->gameObject().getComponent<MeshRenderer>()->color,
              slot.m_PlayerColor);
}

TEST_F(SlotTest, AReserveSlotHuntsAfterItsOwnDelayAndTheOthersAfterTheTemplates) {
    openBattle();
    std::string error;
    Asset<Prefab> tank = Asset<Prefab>::load("Prefabs/EnemyTank", error);
    ASSERT_TRUE(tank) << error;
    const float templates = 12.0f; // as the shipped enemy templates author it
    struct Case {
        float slot, expected;
    };
    // Below 0 (the default) keeps the template's; 0 is a slot that never goes looking.
    for (const Case& c : {Case{-1.0f, templates}, Case{40.0f, 40.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.slot);
        TankManager slot;
        slot.huntAfterSeconds = c.slot;
        slot.m_Instance = runtime.instantiate(*tank, {0, 0, 0}, {1, 0, 0, 0});
        auto* nav = slot.m_Instance->getComponent<EnemyNavScript>();
        ASSERT_NE(nav, nullptr);
        nav->huntAfterSeconds = templates;
        slot.Setup();
        EXPECT_EQ(nav->huntAfterSeconds, c.expected);
    }
}

using CameraTest = DirectorFixture;

TEST_F(CameraTest, FramingSizesAndTheGlide) {
    registerDirectorComponents();
    ComponentRegistry::add<Camera>();
    Screen::setSize({1500, 1000}); // aspect 1.5
    GameObject* rig = runtime.createObject("Rig");
    rig->transform().setPosition({0, 10, 0});
    GameObject* cameraObject = runtime.createObject("Camera", rig);
    Camera* camera = cameraObject->addComponent<Camera>();
    auto* control = rig->addComponent<CameraControl>();
    GameObject* a = runtime.createObject("A");
    GameObject* b = runtime.createObject("B");

    struct Case {
        glm::vec3 a, b;
        bool aActive, bActive;
        glm::vec3 centre;
        float size;
    };
    const Case cases[] = {
        {{2, 10, 1}, {2, 10, 1}, true, true, {2, 10, 1}, 6.5f},   // close together: the minimum
        {{-15, 0, 0}, {15, 0, 0}, true, true, {0, 10, 0}, 14.0f}, // 15 / 1.5 + 4
        {{0, 0, -10}, {0, 0, 10}, true, true, {0, 10, 0}, 14.0f}, // 10 vertical + 4
        {{7, 0, 7}, {9, 0, 9}, false, false, {0, 10, 0}, 6.5f},   // all dead: origin, minimum
    };
    for (const Case& c : cases) {
        a->transform().setPosition(c.a);
        b->transform().setPosition(c.b);
        a->setActive(c.aActive);
        b->setActive(c.bActive);
        control->m_Targets = {a, b};
        control->SetStartPositionAndSize();
        EXPECT_EQ(rig->transform().position(), c.centre);
        EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4f);
    }

    // One target: the rig glides to it and the size settles at the minimum.
    a->setActive(true);
    a->transform().setPosition({6, 10, 3}); // at the rig's height
    control->m_Targets = {a};
    camera->orthographicSize = 20.0f;
    wait(5.0f);
    EXPECT_NEAR(rig->transform().position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(rig->transform().position().z, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rig->transform().position().y, 10.0f);
    EXPECT_NEAR(camera->orthographicSize, 6.5f, 1e-3f);

    // No targets: it holds still.
    control->m_Targets.clear();
    a->transform().setPosition({-30, 0, -30});
    const glm::vec3 held = rig->transform().position();
    wait(2.0f);
    EXPECT_EQ(rig->transform().position(), held);
}

} // namespace
} // namespace tb
