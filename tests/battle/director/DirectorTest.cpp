/*
 * Plays whole battles through the director, from briefing to win, loss, retry, continue or quit,
 * and checks the dialog, the log, the player's record and the saved file. Time advances only when
 * a test runs frames of 0.25 s, so a wait is a fixed number of frames. A round needs an open
 * battle and then a Start click: winAfter makes that click itself, while playAndWin expects Start
 * or Retry to have been clicked already. Each reload of the battle scene brings a new director, so
 * the pointer has to be fetched again.
 */
#include "DirectorFixture.h"

#include "battle/CameraControl.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "enemy/EnemyNavScript.h"
#include "platform/core/Log.h"
#include "profile/ProfileSaveFile.h"
#include "tests/support/SavedFiles.h"

namespace tb {
namespace {

using DirectorTest = DirectorFixture;

// The 2.75 s wait is eleven frames, one short of the 3 s start phase, so the twelfth frame must
// clear the message and switch the controls on. Retry then raises the round number without a scene
// reload.
TEST_F(DirectorTest, RoundNumberShowsThroughTheStartPhaseAndCountsRetries) {
    openBattle();
    EXPECT_FALSE(player()->getComponent<TankMovement>()->enabled()); // briefing: controls off
    clickStart();
    EXPECT_EQ(message(), "ROUND 1");
    EXPECT_FALSE(object("Canvas/Dialog")->activeSelf());
    wait(2.75f);
    EXPECT_EQ(message(), "ROUND 1");
    EXPECT_FALSE(player()->getComponent<TankMovement>()->enabled());
    wait(0.25f); // 3 s: play begins
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(player()->getComponent<TankMovement>()->enabled());
    EXPECT_TRUE(enemy(0)->getComponent<EnemyNavScript>()->enabled());

    clickRetry();
    EXPECT_EQ(message(), "ROUND 2");
    EXPECT_EQ(director->roundNumber(), 2);
}

TEST_F(DirectorTest, SpawningWiresTheTanksAndTheirNames) {
    LogCapture log;
    openBattle();
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "spawn enemy tank:0")));
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "spawn enemy tank:1")));
    EXPECT_EQ(player()->getComponent<TankShooting>()->tankName, "tank_0");
    EXPECT_EQ(enemy(1)->getComponent<TankShooting>()->tankName, "enemy");
    EXPECT_EQ(player()->getComponent<TankShooting>()->fireBtn.get(), object("Canvas/FireBtn")->getComponent<Button>());
    EXPECT_EQ(player()->getComponent<TankMovement>()->toggleBreak.get(),
              object("Canvas/Brake")->getComponent<Toggle>());
    EXPECT_EQ(player()->getComponent<TankShooting>()->m_EnemyTanks.size(), 2u);
    ASSERT_EQ(director->targets().size(), 1u);
    EXPECT_EQ(director->targets()[0].get(), player());
    // The enemies hold the address of the director's own list, not a copy, so that list must stay
    // in place while they run.
    EXPECT_EQ(enemy(0)->getComponent<EnemyNavScript>()->targets, &director->targets());
    EXPECT_EQ(enemy(0)->getComponent<EnemyNavScript>()->point.get(), object("Patrol"));
    EXPECT_EQ(director->m_Tanks[0].m_ColoredPlayerText, "<color=#FF0000>PLAYER 1</color>");
    EXPECT_EQ(enemy(1)->transform().position(), glm::vec3(-12, 0, 8));
    // The camera frames the player-side tanks.
    auto* camera = object("CameraRig")->getComponent<CameraControl>();
    ASSERT_EQ(camera->m_Targets.size(), 1u);
    EXPECT_EQ(camera->m_Targets[0].get(), player());
}

// The player side is tested first, so when both sides are down the round is lost: {true, true}
// expects no winner and no Continue button. Testing the enemies first would turn that case into a
// win.
TEST_F(DirectorTest, ThePlayerSideTestComesFirstWhenBothSidesFallInOneFrame) {
    struct Case {
        bool killPlayer, killEnemies, won;
    };
    for (const Case c : {Case{false, true, true}, Case{true, true, false}, Case{true, false, false}}) {
        Runtime::current().loadSceneNow("Scenes/Battle"); // a fresh scene each case
        runtime.frame(kDt);
        director = GameManager::instance.get();
        clickStart();
        wait(3.5f);
        if (c.killPlayer) player()->setActive(false);
        if (c.killEnemies) killEnemies();
        wait(0.5f);
        EXPECT_EQ(director->roundWinner() != nullptr, c.won) << c.killPlayer << c.killEnemies;
        EXPECT_EQ(object("Canvas/Dialog/FinishGroup/ContinueBtn")->activeSelf(), c.won);
        EXPECT_TRUE(object("Canvas/Dialog/FinishGroup")->activeSelf());
    }
}

TEST_F(DirectorTest, TimeLimitIsStrictCountsTheStartPhaseButNotPausedTime) {
    struct Case {
        float playSeconds; // after the 3 s start phase; mission 1 allows 10 s in all
        int pausedFrames;
        bool withinLimit;
    };
    // The round lasts 3 s plus playSeconds: 9.5 s is under the 10 s limit, while exactly 10 s
    // already misses it. In the third case the 40 paused frames would add another 10 s if they
    // counted.
    for (const Case c : {Case{6.5f, 0, true}, Case{7.0f, 0, false}, Case{6.5f, 40, true}}) {
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Battle"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        clickStart();
        if (c.pausedFrames) {
            wait(4.0f);
            click("Canvas/PauseBtn");
            frames(c.pausedFrames);
            click("Canvas/Dialog/Back2GameBtn");
            // playAndWin adds the 3 s start delay again, although the 4 s already waited include
            // it. Taking those 4 s off gives 4 + 3 + 2.5 = 9.5 s, the same as 3 + 6.5.
            playAndWin(c.playSeconds - 4.0f);
        } else {
            playAndWin(c.playSeconds);
        }
        ASSERT_NE(director->roundWinner(), nullptr);
        EXPECT_EQ(director->roundStartTime() + 3.0f + c.playSeconds, Time::time()) << c.playSeconds;
        wait(3.0f);
        EXPECT_EQ(tick(1), c.withinLimit) << c.playSeconds << " paused " << c.pausedFrames;
    }
}

TEST_F(DirectorTest, MedalsAreRecordedOnceEarnedAndNeverOverwritten) {
    openBattle();
    // First win: late (objective 2 missed), undamaged.
    winAfter(8.0f);
    EXPECT_EQ(*profile().mapMedalCountMap->find(0), (MedalMap{{0, true}, {1, false}, {2, true}}));
    EXPECT_EQ(profile().getMedalCount(0), 2);
    // A retry that wins in time but damaged fills in objective 2 and keeps objective 3.
    wait(4.0f);
    clickRetry();
    // Retry has already started the round, so winAfter with its Start click does not fit here. The
    // win comes after 5 s; the damage fails objective 3 this time, yet its earlier medal must
    // stay.
    playAndWin(2.0f, true);
    EXPECT_EQ(*profile().mapMedalCountMap->find(0), (MedalMap{{0, true}, {1, true}, {2, true}}));
    EXPECT_EQ(profile().getMedalCount(0), 3);
    // The file holds what the record holds.
    EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()), profile());
}

TEST_F(DirectorTest, ALostMissionWritesNothing) {
    openBattle();
    const PlayerInfo before = profile();
    clickStart();
    wait(4.0f);
    player()->setActive(false);
    wait(4.0f);
    EXPECT_EQ(profile(), before);
    EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()), before);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(tick(i));
    EXPECT_FALSE(object("Canvas/Dialog/FinishGroup/ContinueBtn")->activeSelf());
}

TEST_F(DirectorTest, WinningUnlocksTheNextMissionOnlyWhenItIsLockedAndNotYetOpen) {
    // Fixture missions: 0 free, 1 locked, 2 free.
    struct Case {
        int mission;
        std::vector<int32_t> unlockedBefore;
        std::vector<int32_t> unlockedAfter;
        int currentAfter;
    };
    // In the first case mission 1 is locked and not in the list, so it is added and becomes
    // current. In the second it is already listed: no duplicate appears and the current index
    // stays 0. After mission 1 comes a free mission, which needs no entry.
    const Case cases[] = {
        {0, {}, {1}, 1}, {0, {1}, {1}, 0}, {1, {}, {}, 0}, {2, {}, {}, 0}, // the last mission unlocks nothing
    };
    openBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        profile().unlockedMapList = c.unlockedBefore;
        // The service's record outlives the scene loads, so without this reset the index 1 left by
        // the first case would reach the next one.
        profile().currentMissionIndex = 0;
        GameSettings::s_Instance()->SetMapIndex(c.mission);
        ASSERT_TRUE(runtime.loadSceneNow("Scenes/Battle"));
        runtime.frame(kDt);
        director = GameManager::instance.get();
        EXPECT_EQ(director->mapId, c.mission + 1);
        winAfter(1.0f);
        // Read right after the winning frame, so the unlock and the save must happen by then and
        // not at the end of the closing phase.
        EXPECT_EQ(*profile().unlockedMapList, c.unlockedAfter);
        EXPECT_EQ(profile().currentMissionIndex, c.currentAfter);
        EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()), profile());
    }
}

TEST_F(DirectorTest, ContinueAfterTheLastMissionWrapsToTheFirst) {
    openBattle(2);
    winAfter(1.0f);
    wait(4.0f);
    click("Canvas/Dialog/FinishGroup/ContinueBtn");
    // Index 2 is the last of three missions, so the next is 0. The record, the setting and the
    // file must all change within the click, before another frame runs.
    EXPECT_EQ(profile().currentMissionIndex, 0);
    EXPECT_EQ(GameSettings::s_Instance()->mapIndex(), 0);
    EXPECT_EQ(savedProfile(PlayeDataManager::s_Instance()->saveFilePath()).currentMissionIndex, 0);
    runtime.frame(kDt);
    EXPECT_EQ(runtime.activeScene().path, "Scenes/Mission");
}

TEST_F(DirectorTest, QuitFromThePauseMenuLeavesTheLobbyRunning) {
    openBattle();
    clickStart();
    wait(4.0f);
    click("Canvas/PauseBtn");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    click("Canvas/Dialog/FinishGroup/QuitBtn");
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(DirectorTest, AutoAimSwitchReachesARunningBattle) {
    openBattle();
    PlayeDataManager& service = *PlayeDataManager::s_Instance();
    TankShooting* gun = player()->getComponent<TankShooting>();
    EXPECT_FALSE(object("Canvas/Brake")->activeSelf()); // auto-aim on by default
    EXPECT_TRUE(gun->m_AutoAim);
    // No frame runs between the switch and the checks, so the service must reach the brake button
    // and the gun within the call.
    service.setAutoAim(false);
    EXPECT_TRUE(object("Canvas/Brake")->activeSelf());
    EXPECT_FALSE(gun->m_AutoAim);
    service.setAutoAim(true);
    EXPECT_FALSE(object("Canvas/Brake")->activeSelf());
    EXPECT_TRUE(gun->m_AutoAim);
}

TEST_F(DirectorTest, TheLatestGameStartCallbackWinsAndRunsAtEachStart) {
    openBattle();
    int first = 0, second = 0;
    director->setGameStartCb([&] { ++first; });
    director->setGameStartCb([&] { ++second; });
    clickStart();
    wait(1.0f);
    clickRetry();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

TEST_F(DirectorTest, RetryDuringPlayEndsTheEarlierAttemptSoEachIsScoredOnce) {
    openBattle();
    LogCapture log;
    clickStart();
    wait(4.0f);
    click("Canvas/PauseBtn");
    clickRetry();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // An abandoned attempt that was still running would see the enemies fall as well and write a
    // second "msg:" line; the 5 s wait gives it time to show.
    playAndWin(1.0f);
    wait(5.0f);
    int ends = 0;
    for (const std::string& line : log.lines())
        if (line.find("msg:") != std::string::npos) ++ends;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(profile().coin, 600);
}

TEST_F(DirectorTest, EndLogNamesTheWinnerOrADraw) {
    openBattle();
    LogCapture log;
    winAfter(1.0f);
    EXPECT_TRUE(log.contains(
        Log::format(LogLevel::Info,
                    "msg:<color=#FF0000>PLAYER 1</color> WINS THE ROUND!\n<color=#FF0000>PLAYER 1</color>: 0 WINS\n")));
    log.clear();
    wait(4.0f);
    clickRetry();
    wait(4.0f);
    // With the only player tank gone and the enemies alive there is no winner to name, so the log
    // says DRAW.
    player()->setActive(false);
    wait(0.5f);
    EXPECT_TRUE(log.contains(Log::format(LogLevel::Info, "msg:DRAW!\n<color=#FF0000>PLAYER 1</color>: 0 WINS\n")));
}

} // namespace
} // namespace tb
