/*
 * Watches the mission dialog and plays a timed banner when its debriefing opens. The change from
 * closed to open calls begin, which fills the texts and stores the resting position and opacities;
 * animate then derives each frame from those stored values and the elapsed time, and reset puts
 * them back on closing. The arrival tag is static, so it can be noted without a banner at hand,
 * and it is read once, when a loss begins.
 */
#include "battle/ResultBanner.h"

#include <algorithm>

#include "battle/GameManager.h"
#include "core/I18n.h"
#include "mission_ui/LevelDailogManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameTime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

// Reads the object's own switch, not its parents'; null counts as not shown.
bool shown(const GameObject* object) { return object && object->activeSelf(); }

template <class T>
bool shown(const Ref<T>& component) {
    return component && component->gameObject().activeSelf();
}

// How far below its place the card waits: off any screen of the reference height.
constexpr float kCardDrop = 760.0f;

// Fast at first, then slowing: 0 and 1 map to themselves, 0.5 gives 0.875.
float easeOut(float k) { return 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k); }

} // namespace

void ResultBanner::noteArrival(const std::string& tag) { s_arrivalTag = tag; }

void ResultBanner::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("bannerText", bannerText);
    f.field("backdrop", backdrop);
    f.field("reasonText", reasonText);
    f.field("card", card);
    f.field("beatSeconds", beatSeconds);
    f.field("slideSeconds", slideSeconds);
    f.field("victoryColor", victoryColor);
    f.field("defeatColor", defeatColor);
}

void ResultBanner::awake() {
    // Taken before animate first overwrites the font size, which is scaled from this value.
    if (bannerText) bannerFontSize_ = bannerText->fontSize;
    if (bannerText) bannerText->gameObject().setActive(false);
    if (backdrop) backdrop->gameObject().setActive(false);
    if (reasonText) reasonText->gameObject().setActive(false);
    // A static outlives the component, so a tag from an earlier mission could otherwise explain
    // this one's loss.
    s_arrivalTag.clear();
}

// A destroyed tank comes before any arrival. An unknown or empty tag gives no key, and begin then
// hides the reason line.
std::string ResultBanner::lossReasonKey(bool playerTankAlive, const std::string& arrivalTag) {
    if (!playerTankAlive) return "loss_tank_destroyed";
    if (arrivalTag == "EnemyCar") return "loss_base_reached";
    if (arrivalTag == "EnemyProperty") return "loss_flyer_escaped";
    return "";
}

// The debriefing is the dialog's mode with its finish buttons and without back-to-game; continue
// is shown exactly after a win.
bool ResultBanner::debriefingShown(bool& won) {
    // `won` is written only when the answer is true; callers set it beforehand.
    LevelDailogManager* dialog = LevelDailogManager::instance;
    if (!dialog || !dialog->dialogPanel || !dialog->dialogPanel->gameObject().activeInHierarchy()) return false;
    if (!shown(dialog->finishBtnGroup.get()) || shown(dialog->back2GameBtn)) return false;
    won = shown(dialog->continueBtn);
    return true;
}

bool ResultBanner::playerTankAlive() {
    GameManager* director = GameManager::instance.get();
    // Without a director or tanks nothing shows that the tank was lost, so the reason is left to
    // the arrival tag.
    if (!director || director->m_Tanks.empty()) return true;
    const Ref<GameObject>& tank = director->m_Tanks.front().m_Instance;
    return tank && tank->activeInHierarchy();
}

void ResultBanner::lateUpdate() {
    bool won = false;
    const bool debriefing = debriefingShown(won);
    // Acts on the change only, so begin and reset run once per debriefing. animate follows begin
    // in the same pass and moves the card away at once.
    if (debriefing && !showing_) begin(won);
    else if (!debriefing && showing_) reset();
    if (showing_) animate(Time::unscaledTime() - beganAt_);
}

void ResultBanner::begin(bool won) {
    showing_ = true;
    beganAt_ = Time::unscaledTime();
    if (bannerText) {
        bannerText->text = I18n::textOrKey(won ? "result_victory" : "result_defeat");
        bannerText->color = won ? victoryColor : defeatColor;
        bannerText->gameObject().setActive(true);
    }
    if (backdrop) backdrop->gameObject().setActive(true);
    if (reasonText) {
        const std::string key = won ? "" : lossReasonKey(playerTankAlive(), s_arrivalTag);
        reasonText->text = key.empty() ? "" : I18n::textOrKey(key);
        reasonText->gameObject().setActive(!key.empty());
    }
    // These must be stored before animate runs, as it overwrites all of them. The banner's alpha
    // is read after its colour was set above, so it belongs to the victory or defeat colour.
    if (card) cardHome_ = card->anchoredPosition;
    if (bannerText) bannerAlpha_ = bannerText->color.a;
    if (backdrop) backdropAlpha_ = backdrop->color.a;
    LevelDailogManager* dialog = LevelDailogManager::instance;
    if (dialog && dialog->dialogPanel) dimAlpha_ = dialog->dialogPanel->color.a;
}

void ResultBanner::reset() {
    showing_ = false;
    // Forgotten here so that the next loss is not explained by this one's arrival.
    s_arrivalTag.clear();
    if (bannerText) bannerText->gameObject().setActive(false);
    if (backdrop) backdrop->gameObject().setActive(false);
    if (reasonText) reasonText->gameObject().setActive(false);
    if (card) card->anchoredPosition = cardHome_;
    if (bannerText) bannerText->color.a = bannerAlpha_;
    if (backdrop) backdrop->color.a = backdropAlpha_;
    LevelDailogManager* dialog = LevelDailogManager::instance;
    if (dialog && dialog->dialogPanel) dialog->dialogPanel->color.a = dimAlpha_;
}

void ResultBanner::animate(float elapsed) {
    // The banner lands with a short settle from a larger size.
    if (bannerText) {
        // Over the first quarter second the size goes from 1.35 times the stored one down to 1:
        // about 162 to 120 for a size of 120.
        const float settle = std::clamp(elapsed / 0.25f, 0.0f, 1.0f);
        bannerText->fontSize =
            static_cast<int>(static_cast<float>(bannerFontSize_) * (1.35f - 0.35f * easeOut(settle)));
    }
    // Stays 0 during the beat, then runs to 1 over the slide; a slide time of 0 jumps at the end
    // of the beat. With 1.2 and 0.3 seconds, 1.35 gives k = 0.5 and arrived = 0.875, so the card
    // is 95 units below its place and the banner has an eighth of its opacity.
    const float k = slideSeconds > 0.0f ? std::clamp((elapsed - beatSeconds) / slideSeconds, 0.0f, 1.0f)
                                        : (elapsed >= beatSeconds ? 1.0f : 0.0f);
    const float arrived = easeOut(k);
    if (card) card->anchoredPosition = cardHome_ - glm::vec2(0.0f, kCardDrop * (1.0f - arrived));
    // The banner gives way to the card (it stays in place, unseen, until the dialog closes).
    if (bannerText) bannerText->color.a = bannerAlpha_ * (1.0f - arrived);
    if (backdrop) backdrop->color.a = backdropAlpha_ * (1.0f - arrived);
    LevelDailogManager* dialog = LevelDailogManager::instance;
    if (dialog && dialog->dialogPanel) dialog->dialogPanel->color.a = dimAlpha_ * arrived;
}

} // namespace tb
