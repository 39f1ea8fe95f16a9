#pragma once
// The controller of a mission scene: spawns the player's tank and the enemies into their slots,
// wires the on-screen controls, runs the mission as one round (start phase, playing phase until one
// side is gone, end phase that scores the three objectives and records medals and the next
// mission's unlock) and serves the mission dialog's buttons.
#include <functional>
#include <string>
#include <vector>

#include "battle/TankManager.h"
#include "core/MapList.h"
#include "core/TankList.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class CameraControl;
class Image;
class Joystick;
class Text;
class Toggle;

class GameManager : public Component {
public:
    using onGameStartCb = std::function<void()>;

    // The current director, set on creation (reads as none once it is destroyed).
    static inline Ref<GameManager> instance;

    float m_StartDelay = 3.0f;
    float m_EndDelay = 3.0f;
    Ref<CameraControl> m_CameraControl;
    Ref<Text> m_MessageText;
    std::vector<TankManager> m_Tanks;      // player side; slot 0 is the player's tank
    std::vector<TankManager> m_EnemyTanks; // enemy tanks and air strike flyers
    Ref<Button> fireBtn;
    Ref<Joystick> joystick;
    Ref<Toggle> m_BreakToggle;
    int mapId = 1; // mission number, 1-based
    Asset<MapList> mapList;
    Asset<TankList> tankList;
    Ref<Button> startBtn, quitBtn, back2GameBtn, pauseBtn, retryBtn, continueBtn;
    Ref<Image> dialogPanel;
    int secondObjectiveTargetIndex = 0; // position in enemyTargets of the tank that must stay undamaged

    void describe(FieldVisitor& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    // ---- Offered to the air strikes ----
    void setGameStartCb(onGameStartCb cb) { gameStartCb = std::move(cb); }
    GameObject* getEnemyTanksByIndex(int index) const;
    void DisableTankControl();
    void EnableTankControl();
    void ResetAllTanks();
    void SetCameraTargets();
    void SetCameraTarget2Enemy(int index);
    void ClearCameraTarget();
    void onBreakToggleChange();

    // ---- Buttons ----
    void clickStartBtn(PointerEventData& data);
    void clickQuitBtn(PointerEventData& data);
    void clickBack2GameBtn(PointerEventData& data);
    void clickPauseBtn(PointerEventData& data);
    void clickRetryBtn(PointerEventData& data);
    void clickContinueBtn(PointerEventData& data);

    // Appends a pointer-click entry calling `callback` to the button's event trigger.
    static void registedBtnClick(Button* button, std::function<void(PointerEventData&)> callback);

    // ---- Round steps ----
    void startGame();
    void SpawnAllTanks();
    void SpawnAllEnemy();
    bool OneTankLeft();
    std::string EndMessage();
    // One line for whoever measures the battle: "mission end: won|lost after S s, player health H of
    // M, game clock T s"; S counts from the round's start, as the time medal does.
    void logMissionEnd(bool won) const;

    int roundNumber() const { return m_RoundNumber; }
    float roundStartTime() const { return roundStartAt; }
    const std::vector<Ref<GameObject>>& targets() const { return enemyTargets; }
    const TankManager* roundWinner() const { return m_RoundWinner; }
    bool roundRunning() const { return static_cast<bool>(gameLoopId_); }

private:
    Sequence GameLoop();
    void RoundStarting();
    void RoundPlaying();
    void RoundEnding();
    const MapDetails& currentMap() const;
    void setBreakToggleFromPreference();

    int m_RoundNumber = 0;
    WaitSeconds m_StartWait;
    WaitSeconds m_EndWait;
    TankManager* m_RoundWinner = nullptr;
    float roundStartAt = 0.0f;
    std::vector<Ref<GameObject>> enemyTargets; // shared by address with every enemy's navigation
    onGameStartCb gameStartCb;                 // single slot: the latest registration wins
    SequenceId gameLoopId_;                    // the running round sequence; a new attempt ends the earlier one
};

} // namespace tb
