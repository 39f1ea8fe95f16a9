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

    // Coins of this debriefing that are due but not yet counted (their reveal still runs).
    int pendingRewardCount() const { return static_cast<int>(pendingRewards_.size()); }

private:
    void AfterStart(const MapDetails& map);
    void showParticleAndMedal(const MapDetails& map, int index);
    Sequence delayShowMeal(MapDetails map, int index);
    // Credits every reward whose reveal has not reached its end yet, with one save, and ends
    // those reveals (leaving or resetting the debriefing early).
    void settlePendingRewards(bool endReveals);
    void creditReward(int amount);

    struct PendingReward {
        int index;
        int amount;
    };
    WaitSeconds showMedalWait;
    std::vector<PendingReward> pendingRewards_;
};

} // namespace tb
