/*
 * Switches the mission dialog between its panels and turns met objectives into coins. AfterStart
 * resets the rows and hides the coin labels of medals already held; that visibility later decides
 * what creditMissionRewards pays. Credited coins enter the profile at once and are also queued in
 * unrevealed_, from which the timed reveals move them one by one into the shown balance. The shown
 * number can therefore trail the profile until the reveals, or endReveals, have emptied the queue.
 */
#include "mission_ui/LevelDailogManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "audio/UIAudioManager.h"
#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

// Ref<GameObject> fields are passed with .get() to reach this overload, because the template below
// calls gameObject() on what it is given.
void show(GameObject* object, bool visible) {
    if (object) object->setActive(visible);
}

template <class T>
void show(const Ref<T>& component, bool visible) {
    if (component) component->gameObject().setActive(visible);
}

void setText(const Ref<Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

PlayerInfo* profile() {
    return PlayeDataManager::s_InstanceExists() ? PlayeDataManager::s_Instance()->getPlayerInfo() : nullptr;
}

// The text "120" gives 120. A missing label, or text that does not start with a number that fits
// an int, leaves 0.
int shownNumber(const Ref<Text>& label) {
    int value = 0;
    if (label) std::from_chars(label->text.data(), label->text.data() + label->text.size(), value);
    return value;
}

} // namespace

void LevelDailogManager::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("objectiveTexts", objectiveTexts);
    f.field("coinTexts", coinTexts);
    f.field("coinImages", coinImages);
    f.field("objectiveToggles", objectiveToggles);
    f.field("particles", particles);
    f.field("settingBtn", settingBtn);
    f.field("closeSettingBtn", closeSettingBtn);
    f.field("settingPanel", settingPanel);
    f.field("back2GameBtn", back2GameBtn);
    f.field("startBtnGroup", startBtnGroup);
    f.field("finishBtnGroup", finishBtnGroup);
    f.field("dialogPanel", dialogPanel);
    f.field("missionTitle", missionTitle);
    f.field("primaryText", primaryText);
    f.field("secondaryText", secondaryText);
    f.field("retryBtnText", retryBtnText);
    f.field("continueBtnText", continueBtnText);
    f.field("startBtnText", startBtnText);
    f.field("quitBtnText", quitBtnText);
    f.field("continueBtn", continueBtn);
    f.field("coinParticle", coinParticle);
    f.field("coinText", coinText);
    f.field("medalParticleWaitSeconds", medalParticleWaitSeconds);
    f.field("medalWaitSeconds", medalWaitSeconds);
}

void LevelDailogManager::awake() {
    Log::info("level dailog manager awake!");
    instance = this;
}

void LevelDailogManager::start() {
    PlayerInfo* info = profile();
    registedBtnClick(settingBtn.get(), [this](PointerEventData& e) { clickSettingBtn(e); });
    registedBtnClick(closeSettingBtn.get(), [this](PointerEventData& e) { clickCloseSettingBtn(e); });
    // Built once from the field, so changing medalWaitSeconds after this point does not alter the
    // reveals.
    showMedalWait = WaitSeconds{medalWaitSeconds};
    setText(primaryText, I18n::textOrKey("primary"));
    setText(secondaryText, I18n::textOrKey("secondary"));
    setText(retryBtnText, I18n::textOrKey("retry"));
    setText(continueBtnText, I18n::textOrKey("continue"));
    setText(startBtnText, I18n::textOrKey("start"));
    setText(quitBtnText, I18n::textOrKey("quit"));
    // Starting value of the shown balance. From here on it grows by adding to the label's own
    // number, without reading the profile again.
    if (info) setText(coinText, std::to_string(info->coin));
}

void LevelDailogManager::onDestroy() {
    // Continue and quit leave the scene: every reward is credited already, the reveals end here.
    endReveals();
    instance = nullptr;
}

void LevelDailogManager::registedBtnClick(Button* button, std::function<void(PointerEventData&)> callback) {
    if (button) appendClickEntry(button->gameObject(), std::move(callback));
}

void LevelDailogManager::onMissionStart(const MapDetails& map) {
    // Each row is checked against the list's size, so a scene with fewer objective rows is
    // accepted.
    if (!objectiveTexts.empty()) setText(objectiveTexts[0], I18n::textOrKey(map.primaryObjective()));
    if (objectiveTexts.size() > 1) setText(objectiveTexts[1], I18n::format("secondary_obj", map.limitSeconds()));
    if (objectiveTexts.size() > 2) setText(objectiveTexts[2], I18n::textOrKey("third_obj"));
    setText(missionTitle, I18n::format("mission", map.missionId()));
    AfterStart(map);
    show(back2GameBtn, false);
    show(startBtnGroup.get(), true);
    show(finishBtnGroup.get(), false);
    show(dialogPanel, true);
}

void LevelDailogManager::OnGamePause() {
    show(dialogPanel, true);
    show(startBtnGroup.get(), false);
    // Pause borrows the debriefing's button group: it adds the back-to-game button and hides
    // continue, which onMissionEnd shows for a win.
    show(finishBtnGroup.get(), true);
    show(back2GameBtn, true);
    show(continueBtn, false);
}

void LevelDailogManager::onMissionRestart(const MapDetails& map) { AfterStart(map); }

void LevelDailogManager::AfterStart(const MapDetails& map) {
    // A retry during the debriefing ends its reveals, so none ticks a medal in the new round.
    endReveals();
    // Opens crediting for the new round; while this stays true, creditMissionRewards pays nothing.
    rewardsCredited_ = false;
    PlayerInfo* info = profile();
    for (size_t i = 0; i < coinTexts.size(); ++i) {
        setText(coinTexts[i], std::to_string(map.reward(static_cast<int>(i))));
        // Mission ids count from 1 and medal records from 0, so mission 3 looks up entry 2.
        // Without a profile no medal counts as earned and every reward is shown.
        const bool earned = info && info->isMedalGet(map.missionId() - 1, static_cast<int>(i));
        // More than looks: creditMissionRewards and delayShowMeal read this visibility as "reward
        // still to be paid", so nothing else may toggle these labels during a round.
        show(coinTexts[i], !earned);
        // coinImages, objectiveToggles and particles must be at least as long as coinTexts, since
        // at() throws past the end. Empty entries inside them are fine.
        show(coinImages.at(i), !earned);
        if (Toggle* tick = objectiveToggles.at(i).get()) tick->setIsOn(false);
        show(particles.at(i).get(), false);
    }
    show(coinParticle.get(), false);
}

int LevelDailogManager::creditMissionRewards(const MapDetails& map, const std::vector<bool>& finishedObjs) {
    // A second call in the same debriefing returns 0, so the coins cannot be paid twice.
    if (rewardsCredited_) return 0;
    rewardsCredited_ = true;
    int total = 0;
    for (size_t i = 0; i < finishedObjs.size() && i < coinTexts.size(); ++i) {
        // A visible coin label marks a reward that this win pays.
        if (!finishedObjs[i] || !coinTexts[i] || !coinTexts[i]->gameObject().activeSelf()) continue;
        const int amount = map.reward(static_cast<int>(i));
        // Queued for the reveal of the same row, which finds it by index.
        unrevealed_.push_back({static_cast<int>(i), amount});
        // With rewards 100, 200 and 300, all met and the second already medalled, the total is
        // 400.
        total = PlayerInfo::addCoins(total, amount);
    }
    if (PlayerInfo* info = profile()) info->coin = PlayerInfo::addCoins(info->coin, total);
    return total;
}

void LevelDailogManager::onMissionEnd(const MapDetails& map, const std::vector<bool>& finishedObjs, bool win) {
    // If the rewards were credited beforehand, neither the credit nor the save is repeated. A
    // total of 0 also skips the save, as no coins changed.
    if (!rewardsCredited_ && creditMissionRewards(map, finishedObjs) != 0 && PlayeDataManager::s_InstanceExists())
        PlayeDataManager::s_Instance()->SavePlayerInfo();
    for (size_t i = 0; i < finishedObjs.size(); ++i) {
        if (finishedObjs[i]) {
            // Must follow the crediting above, because the reveal takes its amount from
            // unrevealed_.
            showParticleAndMedal(map, static_cast<int>(i));
        } else if (Toggle* tick = objectiveToggles.at(i).get()) {
            tick->setIsOn(false);
        }
    }
    if (UIAudioManager::s_InstanceExists()) {
        if (win) UIAudioManager::s_Instance()->PlayVictorySound();
        else UIAudioManager::s_Instance()->PlayFailureSound();
    }
    show(back2GameBtn, false);
    show(startBtnGroup.get(), false);
    show(finishBtnGroup.get(), true);
    show(continueBtn, win);
    show(dialogPanel, true);
}

void LevelDailogManager::showParticleAndMedal(const MapDetails& map, int index) {
    // The id is kept so that endReveals can stop the sequence; ids of finished reveals stay in the
    // list until then.
    reveals_.push_back(startSequence(delayShowMeal(map, index)));
}

// The map is taken by value because the sequence resumes after its caller has returned, when a
// reference might no longer be valid.
Sequence LevelDailogManager::delayShowMeal(MapDetails map, int index) {
    const size_t i = static_cast<size_t>(index);
    // Staggers the rows: at the default 0.5 s, rows 0, 1 and 2 show their particles after about
    // 0.1, 0.6 and 1.1 s, and each tick follows 1 s later.
    co_await WaitSeconds{medalParticleWaitSeconds * static_cast<float>(index) + 0.1f};
    show(particles.at(i).get(), true);
    co_await showMedalWait;
    show(coinParticle.get(), true);
    if (Toggle* tick = objectiveToggles.at(i).get()) tick->setIsOn(true);
    if (!coinTexts.at(i) || !coinTexts[i]->gameObject().activeSelf()) co_return; // medal only, no coins

    // Count the credited reward into the shown balance; one that a reset already showed is not
    // counted again.
    auto credited = std::find_if(unrevealed_.begin(), unrevealed_.end(),
                                 [index](const CreditedReward& r) { return r.index == index; });
    // Nothing is queued for this row, so the medal appears without a coin sound or a change in the
    // balance.
    if (credited == unrevealed_.end()) co_return;
    const int amount = credited->amount;
    // Taken off the queue as it is counted, or endReveals would add the same amount again.
    unrevealed_.erase(credited);

    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayCoinSound();
    addToShownBalance(amount);
}

void LevelDailogManager::addToShownBalance(int amount) {
    // Adds to the number on the label because the profile already holds the full credit. With 500
    // shown, 900 in the profile and rewards of 100 and 300, the label steps to 600 and then 900.
    setText(coinText, std::to_string(PlayerInfo::addCoins(shownNumber(coinText), amount)));
}

void LevelDailogManager::endReveals() {
    // The sequences are stopped before the queue is summed, so none is left to reveal a reward
    // that is counted here.
    for (SequenceId id : reveals_) stopSequence(id);
    reveals_.clear();
    int total = 0;
    for (const CreditedReward& reward : unrevealed_) total = PlayerInfo::addCoins(total, reward.amount);
    unrevealed_.clear();
    // If 100 of 400 credited coins were already revealed, the remaining 300 are added in one step.
    // With an empty queue the label is left alone, so calling this again is harmless.
    if (total != 0) addToShownBalance(total);
}

void LevelDailogManager::clickSettingBtn(PointerEventData&) { show(settingPanel, true); }

void LevelDailogManager::clickCloseSettingBtn(PointerEventData&) { show(settingPanel, false); }

} // namespace tb
