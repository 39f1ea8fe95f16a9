/*
 * Runs one advert from begin() to a single report of its end. begin() fills the template, hides
 * the other canvases and keeps the callback; update() then advances the countdown, turns the tank
 * and finishes when time is up. The stored callback doubles as the running flag: it is empty
 * before begin() and after the end. finish() and onDestroy() both empty it before calling it, so
 * whichever comes first makes the only report.
 */
#include "lobby/HouseAdClip.h"

#include <algorithm>
#include <cmath>

#include "battle/TankHealth.h"
#include "battle/TankMovement.h"
#include "battle/TankShooting.h"
#include "core/ClickBinding.h"
#include "core/I18n.h"
#include "platform/core/Runtime.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace tb {

namespace {

void setText(const Ref<Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

const glm::vec4 kStarOn{1.0f, 0.79f, 0.29f, 1.0f};
const glm::vec4 kStarOff{0.23f, 0.26f, 0.33f, 1.0f};

// Lights a share of the row's stars, rounded up. With 5 stars and full 20, a value of 13 gives
// 3.25 and lights 4; a value of 12 gives 3 and lights 3. The small 1e-4 taken off keeps float
// noise just above 3 from rounding up to 4. A full value of zero or less lights none.
void fillStars(GameObject* row, float value, float full) {
    if (!row) return;
    int count = 0;
    for (Transform* child : row->transform().children())
        if (child->gameObject().name().rfind("Star", 0) == 0) ++count;
    // At least one star for any tank, all of them at the full value.
    const int lit = full > 0 ? std::clamp(static_cast<int>(std::ceil(value / full * count - 1e-4f)), 1, count) : 0;
    int i = 0;
    for (Transform* child : row->transform().children()) {
        // Other children of the row are skipped without advancing i, so i stays the star's own
        // position, matching the count above.
        if (child->gameObject().name().rfind("Star", 0) != 0) continue;
        if (auto* star = child->gameObject().getComponent<Image>()) star->color = i < lit ? kStarOn : kStarOff;
        ++i;
    }
}

} // namespace

void HouseAdClip::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("turntable", turntable);
    f.field("spawn", spawn);
    f.field("missionCard", missionCard);
    f.field("countdownText", countdownText);
    f.field("titleText", titleText);
    f.field("closeText", closeText);
    f.field("nameText", nameText);
    f.field("descriptionText", descriptionText);
    f.field("priceText", priceText);
    f.field("missionTitleText", missionTitleText);
    f.field("rewardText", rewardText);
    f.field("closeBtn", closeBtn);
    f.field("priceBtn", priceBtn);
    f.field("starRows", starRows);
    f.field("starLabels", starLabels);
    f.field("progressFill", progressFill);
    f.field("missionPreview", missionPreview);
    f.field("turntableSpeed", turntableSpeed);
    f.field("maxSpeed", maxSpeed);
    f.field("maxBullet", maxBullet);
    f.field("maxHeart", maxHeart);
}

bool HouseAdClip::begin(const HouseAdCreative& creative, double seconds, int reward,
                        std::function<void(const AdClipOutcome&)> done) {
    const bool tank = creative.kind == HouseAdCreative::Kind::Tank;
    // The tank is the one step that can fail, so it comes first: on false no canvas has been
    // hidden and no callback kept, and the caller still has to report.
    if (tank && !showTank(creative)) return false;
    if (turntable) turntable->setActive(tank);
    if (missionCard) missionCard->setActive(!tank);
    for (const Ref<GameObject>& row : starRows)
        if (row) row->setActive(tank);
    if (!tank) {
        setText(missionTitleText, creative.cardTitle);
        if (missionPreview) {
            missionPreview->sprite = creative.preview;
            missionPreview->gameObject().setActive(static_cast<bool>(creative.preview));
        }
    }
    setText(titleText, I18n::textOrKey(tank ? "ad_new_tank" : "ad_new_mission"));
    setText(nameText, creative.name);
    setText(descriptionText, creative.description);
    setText(priceText, std::to_string(creative.price));
    setText(rewardText, I18n::format("ad_reward", reward));
    setText(closeText, I18n::textOrKey("close"));
    const char* statKeys[] = {"stat_speed", "stat_firepower", "stat_armour"};
    // Stops at the shorter of the two lists. The key order must match the speed, damage, health
    // order in showTank(), or labels and stars would disagree.
    for (size_t i = 0; i < starLabels.size() && i < std::size(statKeys); ++i)
        setText(starLabels[i], I18n::textOrKey(statKeys[i]));
    if (closeBtn) appendClickEntry(closeBtn->gameObject(), [this](PointerEventData&) { clickClose(); });
    if (priceBtn) appendClickEntry(priceBtn->gameObject(), [this](PointerEventData&) { clickCallToAction(); });
    hideOtherCanvases(true);
    // Countdown and length are set before showCountdown() reads them, so the first frame already
    // shows the full time and an empty bar.
    countdown_ = AdCountdown(seconds);
    length_ = seconds;
    done_ = std::move(done);
    showCountdown();
    return true;
}

// Puts the tank on the spawn point and rates it from the battle components of the new model
// itself. A component the model lacks leaves its value at 0, which still lights one star.
bool HouseAdClip::showTank(const HouseAdCreative& creative) {
    if (!creative.tankPrefab || !spawn) return false;
    Transform& at = spawn->transform();
    GameObject* model = Runtime::current().instantiate(*creative.tankPrefab, at.position(), at.rotation(), spawn.get());
    if (!model) return false;
    float speed = 0, damage = 0, health = 0;
    if (auto* m = model->getComponent<TankMovement>()) speed = m->m_Speed;
    if (auto* g = model->getComponent<TankShooting>()) damage = g->m_ShellDamage;
    if (auto* h = model->getComponent<TankHealth>()) health = h->m_StartingHealth;
    // A model only: nothing drives, fires, sounds, falls or blocks the navigation.
    for (Component* c : model->getComponentsInChildren<Component>(true))
        if (!dynamic_cast<MeshRenderer*>(c)) c->setEnabled(false);
    if (Transform* canvas = model->transform().find("Canvas")) canvas->gameObject().setActive(false);
    const float values[] = {speed, damage, health};
    const float full[] = {maxSpeed, maxBullet, maxHeart};
    // The limit of 3 guards the two local arrays; a shorter starRows just shows fewer ratings.
    for (size_t i = 0; i < starRows.size() && i < 3; ++i) fillStars(starRows[i].get(), values[i], full[i]);
    return true;
}

void HouseAdClip::update() {
    if (!done_) return;
    const float dt = Runtime::current().time().unscaledDeltaTime;
    const bool ended = countdown_.advance(dt);
    // Scaled by real time, so at 30 degrees a second a frame of 0.02 s turns it 0.6 degrees. It
    // stands still with the countdown while paused.
    if (turntable && !countdown_.paused()) turntable->transform().rotate(glm::vec3(0.0f, turntableSpeed * dt, 0.0f));
    showCountdown();
    if (ended) finish(true);
}

void HouseAdClip::showCountdown() {
    setText(countdownText, I18n::format("ad_countdown", countdown_.shownSeconds()));
    // The bar shows the elapsed share: with 10 s in all and 4 s left, 1 - 4/10 fills it to 0.6. A
    // length of zero shows a full bar and avoids the division.
    if (progressFill)
        progressFill->fillAmount = length_ > 0 ? static_cast<float>(1.0 - countdown_.remaining() / length_) : 1.0f;
}

void HouseAdClip::clickClose() {
    // A click before begin() or after the end finds no callback and does nothing.
    if (done_) finish(false);
}

// Only remembers the click. The advert plays on, and the flag goes out with the outcome when it
// ends.
void HouseAdClip::clickCallToAction() { callToAction_ = true; }

// Hiding records each canvas it disables, and showing re-enables just those, skipping any
// destroyed meanwhile. The list is emptied afterwards, so the second call from onDestroy() after
// finish() changes nothing.
void HouseAdClip::hideOtherCanvases(bool hide) {
    if (!hide) {
        for (const Ref<Canvas>& canvas : hidden_)
            if (canvas) canvas->setEnabled(true);
        hidden_.clear();
        return;
    }
    // The advert's own canvas must be left out, or it would hide itself along with the rest.
    Canvas* own = gameObject().getComponentInChildren<Canvas>();
    for (Canvas* canvas : Canvas::activeRootCanvases())
        if (canvas != own) {
            canvas->setEnabled(false);
            hidden_.emplace_back(canvas);
        }
}

void HouseAdClip::finish(bool completed) {
    hideOtherCanvases(false);
    // The callback is moved out before the object is destroyed and before it is called, so
    // onDestroy() finds none and cannot report a second time. The other canvases are already back
    // when it runs.
    auto done = std::move(done_);
    done_ = nullptr;
    Runtime::current().destroy(&gameObject());
    if (done) done(AdClipOutcome{true, completed, callToAction_});
}

void HouseAdClip::onDestroy() {
    // The scene went away under the advert: it was not watched to the end.
    hideOtherCanvases(false);
    // Still set only if finish() has not run, so a normal end is not reported again as unfinished.
    if (done_) {
        auto done = std::move(done_);
        done_ = nullptr;
        done(AdClipOutcome{true, false, callToAction_});
    }
}

} // namespace tb
