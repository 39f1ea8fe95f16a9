#pragma once
// The mission scene's dialog: the briefing before the battle (title, objectives, the reward of each
// objective not yet medalled), the pause menu, and the debriefing (medals revealed one after another,
// coin rewards counted into the balance). The only place that pays mission rewards into the profile.
#include <functional>
#include <vector>

#include "core/MapDetails.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Button;
class Image;
class Text;
class Toggle;

class LevelDailogManager : public Component {
public:
    // The current scene's dialog; set on creation, cleared on destruction.
    static inline LevelDailogManager* instance = nullptr;

    std::vector<Ref<Text>> objectiveTexts;
    std::vector<Ref<Text>> coinTexts; // its length is the number of objective rows
    std::vector<Ref<Image>> coinImages;
    std::vector<Ref<Toggle>> objectiveToggles;
    std::vector<Ref<GameObject>> particles;
    Ref<Button> settingBtn, closeSettingBtn;
    Ref<Image> settingPanel;
    Ref<Button> back2GameBtn;
    Ref<GameObject> startBtnGroup;
    Ref<GameObject> finishBtnGroup;
    Ref<Image> dialogPanel;
    Ref<Text> missionTitle;
    Ref<Text> primaryText, secondaryText;
    Ref<Text> retryBtnText, continueBtnText, startBtnText, quitBtnText;
    Ref<Button> continueBtn;
    Ref<GameObject> coinParticle;
    Ref<Text> coinText;
    float medalParticleWaitSeconds = 0.5f;
    float medalWaitSeconds = 1.0f;

    void describe(FieldVisitor& f) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void onMissionStart(const MapDetails& map);
    void OnGamePause();
    void onMissionRestart(const MapDetails& map);
    void onMissionEnd(const MapDetails& map, const std::vector<bool>& finishedObjs, bool win);

    void clickSettingBtn(PointerEventData& data);
    void clickCloseSettingBtn(PointerEventData& data);
    static void registedBtnClick(Button* button, std::function<void(PointerEventData&)> callback);

    // Credits to the profile, without saving, every reward that this result earns: each met
    // objective whose coin label is shown (its medal was not earned at the last reset). Once per
    // debriefing: the battle director calls it just before its end-of-mission save, so that the
    // medals and their coins reach the file in one write; onMissionEnd credits and saves for a
    // caller that did not. The reveals then only count the shown balance up. Returns the coins.
    int creditMissionRewards(const MapDetails& map, const std::vector<bool>& finishedObjs);

private:
    void AfterStart(const MapDetails& map);
    void showParticleAndMedal(const MapDetails& map, int index);
    Sequence delayShowMeal(MapDetails map, int index);
    // Ends every running reveal and shows the whole credited balance (retry, leaving the scene).
    void endReveals();
    void addToShownBalance(int amount);

    struct CreditedReward {
        int index;
        int amount;
    };
    WaitSeconds showMedalWait;
    std::vector<SequenceId> reveals_;
    std::vector<CreditedReward> unrevealed_;
    bool rewardsCredited_ = false; // for the debriefing since the last reset
};

} // namespace tb
