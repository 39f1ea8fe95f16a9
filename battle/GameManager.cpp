/*
 * Runs a mission from spawning to the scored result. start() fills the tank slots and leaves every
 * tank held until the start button reaches startGame(), which launches the GameLoop() sequence.
 * That sequence resets the tanks, waits, hands over control, polls OneTankLeft() and then scores
 * the round into the profile. Its steps share the slots in both tank lists and a winner pointer
 * into m_Tanks, so spawning must come before the rest. The buttons act on the same state from
 * outside the sequence, through the time scale, a restart or a scene change.
 */
#include "battle/GameManager.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "battle/CameraControl.h"
#include "battle/Joystick.h"
#include "battle/TankHealth.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "core/ClickBinding.h"
#include "core/GameSettings.h"
#include "enemy/EnemyNavScript.h"
#include "mission_ui/LevelDailogManager.h"
#include "platform/core/GameTime.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

// Returns a reference so that callers need no null check: an empty slot or a tank without the
// component throws instead.
TankShooting& gunOf(const TankManager& slot) {
    TankShooting* gun = slot.m_Instance ? slot.m_Instance->getComponent<TankShooting>() : nullptr;
    if (!gun) throw std::logic_error("tank slot has no tank with a gun");
    return *gun;
}

// A missing template throws, but a missing spawn point is allowed and places the object at the
// origin, unrotated.
GameObject* instantiateAt(const Asset<Prefab>& prefab, const Ref<GameObject>& spawnPoint) {
    if (!prefab) throw std::logic_error("tank slot has no template");
    glm::vec3 position(0.0f);
    // glm takes w first here, so this is the identity rotation.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (spawnPoint) {
        position = spawnPoint->transform().position();
        rotation = spawnPoint->transform().rotation();
    }
    return Runtime::current().instantiate(*prefab, position, rotation);
}

} // namespace

// Covers the configured fields; the state of a running round (winner, round number, start time,
// enemyTargets) is not visited.
void GameManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("m_StartDelay", m_StartDelay);
    f.field("m_EndDelay", m_EndDelay);
    f.field("m_CameraControl", m_CameraControl);
    f.field("m_MessageText", m_MessageText);
    f.field("m_Tanks", m_Tanks);
    f.field("m_EnemyTanks", m_EnemyTanks);
    f.field("fireBtn", fireBtn);
    f.field("joystick", joystick);
    f.field("m_BreakToggle", m_BreakToggle);
    f.field("mapId", mapId);
    f.field("mapList", mapList);
    f.field("tankList", tankList);
    f.field("startBtn", startBtn);
    f.field("quitBtn", quitBtn);
    f.field("back2GameBtn", back2GameBtn);
    f.field("pauseBtn", pauseBtn);
    f.field("retryBtn", retryBtn);
    f.field("continueBtn", continueBtn);
    f.field("dialogPanel", dialogPanel);
    f.field("secondObjectiveTargetIndex", secondObjectiveTargetIndex);
}

// The settings count missions from 0 and mapId from 1: index 2 becomes mission 3. This must happen
// before start(), which checks mapId against the catalog.
void GameManager::awake() {
    // A mission scene opened without the lobby keeps its authored mission number.
    if (GameSettings* settings = GameSettings::s_Instance()) mapId = settings->mapIndex() + 1;
    instance = this;
}

void GameManager::start() {
    currentMap(); // a mission number outside the catalog fails here, before anything is spawned
    if (PlayeDataManager::s_InstanceExists()) {
        setBreakToggleFromPreference();
        // The callback captures this, so onDestroy() has to clear it.
        PlayeDataManager::s_Instance()->setBreakShowChangedCb([this](bool) { onBreakToggleChange(); });
    }
    // Emptied before spawning, because SpawnAllTanks() appends the player's tank to it.
    enemyTargets.clear();
    // The delays are read once here; changing m_StartDelay or m_EndDelay later does not alter the
    // waits.
    m_StartWait = WaitSeconds{m_StartDelay};
    m_EndWait = WaitSeconds{m_EndDelay};

    // Buttons the scene leaves out are null and get skipped. fireBtn is not bound here: it goes to
    // the player's gun when that is spawned.
    registedBtnClick(startBtn.get(), [this](PointerEventData& e) { clickStartBtn(e); });
    registedBtnClick(quitBtn.get(), [this](PointerEventData& e) { clickQuitBtn(e); });
    registedBtnClick(back2GameBtn.get(), [this](PointerEventData& e) { clickBack2GameBtn(e); });
    registedBtnClick(pauseBtn.get(), [this](PointerEventData& e) { clickPauseBtn(e); });
    registedBtnClick(retryBtn.get(), [this](PointerEventData& e) { clickRetryBtn(e); });
    registedBtnClick(continueBtn.get(), [this](PointerEventData& e) { clickContinueBtn(e); });

    // The order matters: SpawnAllEnemy() ends by giving the enemy list to the guns of m_Tanks, and
    // gunOf() throws for a slot not yet spawned. Holding the tanks and aiming the camera need the
    // instances of both steps.
    SpawnAllTanks();
    SpawnAllEnemy();
    DisableTankControl();
    SetCameraTargets();

    // The briefing: the scene now waits for the start button.
    if (LevelDailogManager::instance) LevelDailogManager::instance->onMissionStart(currentMap());
}

// Without this a later change of the preference would call into a destroyed director.
void GameManager::onDestroy() {
    if (PlayeDataManager::s_InstanceExists()) PlayeDataManager::s_Instance()->setBreakShowChangedCb(nullptr);
}

void GameManager::registedBtnClick(Button* button, std::function<void(PointerEventData&)> callback) {
    if (button) appendClickEntry(button->gameObject(), std::move(callback));
}

// Turns the 1-based mission number into a catalog index, throwing when it is out of range: with 5
// missions, mapId 5 reads entry 4, while 0 and 6 throw.
const MapDetails& GameManager::currentMap() const {
    if (!mapList) throw std::out_of_range("GameManager has no mission catalog");
    if (mapId < 1 || mapId > mapList->Count()) {
        const std::string& scene = Runtime::current().activeScene().path;
        throw std::out_of_range("mapId " + std::to_string(mapId) + (scene.empty() ? "" : " of " + scene + ".json") +
                                " is not a mission of " + mapList.path() + ".json (1.." +
                                std::to_string(mapList->Count()) + ")");
    }
    return (*mapList)[mapId - 1];
}

// Precondition: the profile service exists. Both callers test that first.
void GameManager::setBreakToggleFromPreference() {
    // One switch: with auto-aim on the brake control is hidden.
    if (m_BreakToggle) m_BreakToggle->gameObject().setActive(!PlayeDataManager::s_Instance()->isAutoAim());
}

// ---------------------------------------------------------------------------------------------
// Spawning

void GameManager::SpawnAllTanks() {
    // May be null; the slot's own template and the gun's own aim setting are then kept.
    PlayeDataManager* profileService = PlayeDataManager::s_Instance();
    for (size_t i = 0; i < m_Tanks.size(); ++i) {
        TankManager& slot = m_Tanks[i];
        // A local handle, so the garage's choice does not replace the template stored in the slot.
        Asset<Prefab> prefab = slot.m_TankPrefab;
        if (i == 0 && profileService && profileService->getPlayerInfo() && tankList) {
            // The player drives the tank chosen in the garage.
            const TankDetails& chosen = (*tankList)[profileService->getPlayerInfo()->tankIndex];
            if (chosen.tankPrefab()) prefab = chosen.tankPrefab();
            else Log::error("tank catalog entry " + chosen.name() + " has no template; the slot's own is used");
        }
        // Setup() takes no arguments, so the instance and the number are put into the slot before
        // it is called.
        slot.m_Instance = instantiateAt(prefab, slot.m_SpawnPoint);
        slot.m_PlayerNumber = static_cast<int>(i) + 1;
        slot.Setup();

        TankShooting& gun = gunOf(slot);
        if (profileService) gun.m_AutoAim = profileService->isAutoAim();
        // Only slot 0 is wired to the on-screen controls and becomes a target. enemyTargets
        // therefore holds one entry, and 0 is the only valid secondObjectiveTargetIndex.
        if (i == 0) {
            if (TankMovement* movement = slot.m_Instance->getComponent<TankMovement>()) {
                movement->joystick = joystick;
                movement->toggleBreak = m_BreakToggle;
            }
            gun.fireBtn = fireBtn;
            enemyTargets.push_back(slot.m_Instance);
        }
        gun.tankName = "tank_" + std::to_string(i);
    }
}

void GameManager::SpawnAllEnemy() {
    for (size_t i = 0; i < m_EnemyTanks.size(); ++i) {
        TankManager& slot = m_EnemyTanks[i];
        Log::info("spawn enemy tank:" + std::to_string(i));
        slot.m_Instance = instantiateAt(slot.m_TankPrefab, slot.m_SpawnPoint);
        // Numbering starts at 1 again, so an enemy can have the same number as a tank of the
        // player's side.
        slot.m_PlayerNumber = static_cast<int>(i) + 1;
        // Navigation is optional: an enemy without it gets neither patrol points nor targets. A
        // gun is required, since gunOf() below throws without one.
        EnemyNavScript* nav = slot.m_Instance->getComponent<EnemyNavScript>();
        if (nav) nav->point = slot.m_EnemyPatrol;
        slot.Setup();
        gunOf(slot).tankName = "enemy";
        // Every enemy reads the same list: the player's tank.
        if (nav) nav->targets = &enemyTargets;
    }
    // Done after the loop, when every enemy slot has its instance, so the guns are given the
    // finished list.
    for (TankManager& slot : m_Tanks) gunOf(slot).m_EnemyTanks = m_EnemyTanks;
}

// ---------------------------------------------------------------------------------------------
// Services for the air strikes and the buttons

GameObject* GameManager::getEnemyTanksByIndex(int index) const {
    // at() throws for an index outside the list; a negative one becomes a huge size_t and throws
    // too.
    return m_EnemyTanks.at(static_cast<size_t>(index)).m_Instance.get();
}

void GameManager::DisableTankControl() {
    for (TankManager& slot : m_Tanks) slot.DisableControl();
    for (TankManager& slot : m_EnemyTanks) slot.DisableControl();
}

void GameManager::EnableTankControl() {
    for (TankManager& slot : m_Tanks) slot.EnableControl();
    for (TankManager& slot : m_EnemyTanks) slot.EnableControl();
}

void GameManager::ResetAllTanks() {
    for (TankManager& slot : m_Tanks) slot.Reset();
    for (TankManager& slot : m_EnemyTanks) slot.Reset();
}

// Rebuilds the list from the player's side alone; clearing first keeps repeated calls from adding
// the same tanks twice.
void GameManager::SetCameraTargets() {
    if (!m_CameraControl) return;
    m_CameraControl->m_Targets.clear();
    for (TankManager& slot : m_Tanks) m_CameraControl->m_Targets.push_back(slot.m_Instance);
}

// Replaces the targets with slot 0 and one enemy. An invalid index or an empty player side throws
// from at().
void GameManager::SetCameraTarget2Enemy(int index) {
    if (!m_CameraControl) return;
    m_CameraControl->m_Targets = {m_Tanks.at(0).m_Instance, m_EnemyTanks.at(static_cast<size_t>(index)).m_Instance};
}

void GameManager::ClearCameraTarget() {
    if (m_CameraControl) m_CameraControl->m_Targets.clear();
}

// Applies a changed preference to the brake control and to guns already spawned. Slots without a
// tank are passed over because gunOf() would throw, and start() registers this callback before it
// spawns.
void GameManager::onBreakToggleChange() {
    if (!PlayeDataManager::s_InstanceExists()) return;
    setBreakToggleFromPreference();
    const bool autoAim = PlayeDataManager::s_Instance()->isAutoAim();
    for (TankManager& slot : m_Tanks)
        if (slot.m_Instance) gunOf(slot).m_AutoAim = autoAim;
}

// ---------------------------------------------------------------------------------------------
// The round

void GameManager::startGame() {
    // Only a stopped clock is set going again; a scale other than 0 is left as it is.
    if (Time::timeScale() == 0.0f) Time::setTimeScale(1.0f);
    // Called before the sequences are stopped, so one that the callback started on this component
    // would be ended just below.
    if (gameStartCb) gameStartCb();
    // One attempt at a time: a round still running (retry from the pause menu, or after an air
    // strike ended the mission) ends here, so it is never scored a second time.
    stopAllSequences();
    gameLoopId_ = startSequence(GameLoop());
}

// The round: each phase runs its steps and then its wait, one after the other, once. The waits
// live here so that the phases follow each other in the same frame.
Sequence GameManager::GameLoop() {
    // Each co_await hands control back to the runtime, so buttons and other components keep
    // working between phases. Stopping the sequence at a wait skips the remaining phases, scoring
    // included.
    RoundStarting();
    co_await m_StartWait;
    RoundPlaying();
    // The test also has a side effect: it stores the winner that RoundEnding() reads.
    co_await WaitUntil{[this] { return OneTankLeft(); }};
    RoundEnding();
    co_await m_EndWait;
    // Cleared only after the end wait, so roundRunning() stays true from the start phase until the
    // debriefing's wait is over.
    gameLoopId_ = {};
}

// Start phase (then m_StartDelay seconds of game time).
void GameManager::RoundStarting() {
    // The hold follows the reset, so the tanks stand still through the start delay whatever the
    // reset does to their controls.
    ResetAllTanks();
    DisableTankControl();
    // OneTankLeft() sets a winner but never clears one; a win left from an earlier attempt would
    // turn a loss into a win.
    m_RoundWinner = nullptr;
    roundStartAt = Time::time();
    if (m_CameraControl) m_CameraControl->SetStartPositionAndSize();
    // Counts attempts in this scene, so a first retry shows ROUND 2.
    ++m_RoundNumber;
    if (m_MessageText) m_MessageText->text = "ROUND " + std::to_string(m_RoundNumber);
}

// Playing phase (then until OneTankLeft(), tested at once and once per frame).
void GameManager::RoundPlaying() {
    EnableTankControl();
    if (m_MessageText) m_MessageText->text.clear();
}

// End phase (then m_EndDelay seconds).
void GameManager::RoundEnding() {
    DisableTankControl();
    EndMessage();

    const MapDetails& map = currentMap();
    // Stays empty after a loss. After a win it holds three results in medal order: won, within the
    // time limit, undamaged.
    std::vector<bool> finishedObjs;
    const bool won = m_RoundWinner != nullptr;
    if (won) {
        // The time test below is strict: with a limit of 60 s, 59.9 s earns the medal and 60 s
        // does not. A start delay of 3 s leaves 57 s to play.
        finishedObjs.push_back(true);
        // The start phase counts; paused time does not, as the game clock stands still.
        finishedObjs.push_back(Time::time() - roundStartAt < static_cast<float>(map.limitSeconds()));
        // An index outside the list throws, while a missing tank or health component just leaves
        // the objective unearned.
        GameObject* target = enemyTargets.at(static_cast<size_t>(secondObjectiveTargetIndex)).get();
        TankHealth* health = target ? target->getComponent<TankHealth>() : nullptr;
        finishedObjs.push_back(health && health->isNoDamage());
    }

    // A loss leaves the profile unchanged and unsaved. Without the profile service a win is still
    // logged and shown.
    if (won && PlayeDataManager::s_InstanceExists()) {
        PlayeDataManager& service = *PlayeDataManager::s_Instance();
        PlayerInfo& info = *service.getPlayerInfo();
        const int k = mapId - 1;
        if (!info.mapMedalCountMap) info.mapMedalCountMap.emplace();
        // Earned medals are never overwritten; the others take this attempt's result.
        std::vector<bool> write(3);
        // Suppose medals 1 and 3 are held and this win is in time but damaged: write is {false,
        // true, false}, so medal 2 is gained and medal 3 stays although this attempt missed it.
        for (int j = 0; j < 3; ++j) write[static_cast<size_t>(j)] = !info.isMedalGet(k, j);
        std::optional<MedalMap>& medals = (*info.mapMedalCountMap)[k];
        if (!medals) medals.emplace();
        for (int j = 0; j < 3; ++j)
            if (write[static_cast<size_t>(j)]) medals->set(j, finishedObjs[static_cast<size_t>(j)]);

        // The 1-based number of this mission is also the 0-based index of the next: after mission
        // 3 of 5, entry 3 is the fourth. After mission 5 the index equals the count and nothing is
        // unlocked.
        const int next = mapId;
        if (next < mapList->Count() && (*mapList)[next].isLocked()) {
            if (!info.unlockedMapList) info.unlockedMapList.emplace();
            std::vector<int32_t>& unlocked = *info.unlockedMapList;
            // Winning the mission again finds the index listed, so no duplicate is added and the
            // current mission does not move.
            if (std::find(unlocked.begin(), unlocked.end(), next) == unlocked.end()) {
                unlocked.push_back(next);
                info.currentMissionIndex = next;
            }
        }
        // The coins of the new medals go into the same save, so no stop of the game between the
        // two can keep one without the other; the debriefing only counts them up on screen.
        if (LevelDailogManager::instance) LevelDailogManager::instance->creditMissionRewards(map, finishedObjs);
        service.SavePlayerInfo();
    }

    logMissionEnd(won);
    if (LevelDailogManager::instance) LevelDailogManager::instance->onMissionEnd(map, finishedObjs, won);
}

void GameManager::logMissionEnd(bool won) const {
    // Both stay 0 when there is no tank or no health component. A deactivated tank is logged with
    // 0 health whatever value it still holds, and a negative value is raised to 0.
    float health = 0.0f, starting = 0.0f;
    if (!m_Tanks.empty() && m_Tanks[0].m_Instance) {
        if (const auto* tank = m_Tanks[0].m_Instance->getComponent<TankHealth>()) {
            starting = tank->m_StartingHealth;
            health = m_Tanks[0].m_Instance->activeInHierarchy() ? std::max(tank->currentHealth(), 0.0f) : 0.0f;
        }
    }
    Log::info(fmt::format("mission end: {} after {:.2f} s, player health {:.0f} of {:.0f}, game clock {:.2f} s",
                          won ? "won" : "lost", Time::time() - roundStartAt, health, starting, Time::time()));
}

// The player's side is tested first and returns early, so if both sides fall in the same frame no
// winner is set and the mission is lost. One fallen tank in m_Tanks is enough, even if others
// stand.
bool GameManager::OneTankLeft() {
    // Asked every frame of a round: each slot's object is looked up once.
    for (TankManager& slot : m_Tanks) {
        const GameObject* tank = slot.m_Instance.get();
        if (!tank || !tank->activeInHierarchy()) return true; // the player is gone
    }
    int enemiesLeft = 0;
    for (TankManager& slot : m_EnemyTanks) {
        const GameObject* tank = slot.m_Instance.get();
        if (tank && tank->activeInHierarchy()) ++enemiesLeft;
    }
    // Points into m_Tanks, so that vector must not be resized while the winner is in use.
    if (enemiesLeft == 0 && !m_Tanks.empty()) m_RoundWinner = &m_Tanks[0];
    return enemiesLeft == 0;
}

std::string GameManager::EndMessage() {
    // A loss stores no winner, so it is logged as DRAW!.
    std::string message = m_RoundWinner ? m_RoundWinner->m_ColoredPlayerText + " WINS THE ROUND!" : "DRAW!";
    message += "\n";
    for (TankManager& slot : m_Tanks)
        message += slot.m_ColoredPlayerText + ": " + std::to_string(slot.m_Wins) + " WINS\n";
    Log::info("msg:" + message);
    return message;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void GameManager::clickStartBtn(PointerEventData&) {
    // FocusPause takes an active panel to mean the battle is already held, so it must be hidden
    // once play begins.
    if (dialogPanel) dialogPanel->gameObject().setActive(false);
    startGame();
}

void GameManager::clickPauseBtn(PointerEventData&) {
    // Scale 0 stops the game clock, and with it the round's waits and the time limit. The sequence
    // itself is kept, so the round can go on later.
    Time::setTimeScale(0.0f);
    if (LevelDailogManager::instance) LevelDailogManager::instance->OnGamePause();
}

void GameManager::clickBack2GameBtn(PointerEventData&) {
    if (dialogPanel) dialogPanel->gameObject().setActive(false);
    // The round was never stopped, so it resumes where it stood.
    Time::setTimeScale(1.0f);
}

// Brings the camera back to the player's side, then takes the start button's path, which hides the
// dialog, restarts a stopped clock and replaces a round still running.
void GameManager::clickRetryBtn(PointerEventData& data) {
    ResetAllTanks();
    DisableTankControl();
    SetCameraTargets();
    clickStartBtn(data);
    if (LevelDailogManager::instance) LevelDailogManager::instance->onMissionRestart(currentMap());
}

void GameManager::clickContinueBtn(PointerEventData&) {
    if (!PlayeDataManager::s_InstanceExists()) {
        Log::error("continue needs the profile service");
        return;
    }
    PlayeDataManager& service = *PlayeDataManager::s_Instance();
    PlayerInfo& info = *service.getPlayerInfo();
    // As in the unlock step, the mission number serves as the index of the next. After mission 5
    // of 5 it is 5, and 5 - 5 gives 0.
    info.currentMissionIndex = mapId;
    if (info.currentMissionIndex >= mapList->Count())
        info.currentMissionIndex -= mapList->Count(); // after the last, the first
    service.SavePlayerInfo();
    const MapDetails& next = (*mapList)[info.currentMissionIndex];
    // Set before the load, because the next scene's director takes its mapId from this index in
    // awake().
    if (GameSettings* settings = GameSettings::s_Instance()) settings->SetMapIndex(info.currentMissionIndex);
    Runtime::current().loadScene(next.scenePath());
}

void GameManager::clickQuitBtn(PointerEventData&) {
    // Quitting from the pause menu must not leave the lobby frozen.
    Time::setTimeScale(1.0f);
    Runtime::current().loadScene("Scenes/Lobby");
}

} // namespace tb
