/*
 * Chooses a locked tank or mission and runs one HouseAdClip for it at a time. Advertising reaches
 * it through the clip player pointer set in awake(). play() builds the clip, hands it a callback
 * that frees the slot, and reports the outcome to the caller whether or not anything was shown.
 * App pauses are passed on to the running clip.
 */
#include "lobby/HouseAdPlayer.h"

#include <algorithm>

#include "core/I18n.h"
#include "platform/ads/Advertising.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "profile/PlayeDataManager.h"

namespace tb {

namespace {

// A profile without the list counts as having nothing unlocked.
bool listed(const std::optional<std::vector<int32_t>>& list, int index) {
    return list && std::find(list->begin(), list->end(), index) != list->end();
}

} // namespace

void HouseAdPlayer::describe(FieldVisitor& f) {
    Component::describe(f);
    f.field("adTemplate", adTemplate);
    f.field("tankList", tankList);
    f.field("mapList", mapList);
}

void HouseAdPlayer::awake() {
    // The first copy of the services serves the run; a later copy leaves it alone.
    if (Advertising::clipPlayer()) return;
    Advertising::setClipPlayer(this);
    // Marks the copy that registered and subscribed, so that onDestroy() undoes this in that copy
    // alone.
    registered_ = true;
    pauseSubscription_ = Application::pauseChanged().add([this](bool paused) { setPaused(paused); });
}

void HouseAdPlayer::onDestroy() {
    if (!registered_) return;
    Application::pauseChanged().remove(pauseSubscription_);
    if (Advertising::clipPlayer() == this) Advertising::setClipPlayer(nullptr);
}

// Rebuilt on each call, so an item drops out as soon as the profile lists it as unlocked. Without
// a profile, the catalog's own lock decides. A tank without a prefab is left out because the clip
// could not show it, while a mission may lack its picture.
std::vector<HouseAdCreative> HouseAdPlayer::candidates() const {
    const PlayerInfo* info =
        PlayeDataManager::s_InstanceExists() ? PlayeDataManager::s_Instance()->getPlayerInfo() : nullptr;
    std::vector<HouseAdCreative> out;
    if (tankList)
        for (int i = 0; i < tankList->Count(); ++i) {
            const TankDetails& t = (*tankList)[i];
            if (!t.isLocked() || (info && listed(info->unlockedTankList, i)) || !t.tankPrefab()) continue;
            HouseAdCreative c;
            c.kind = HouseAdCreative::Kind::Tank;
            c.index = i;
            c.name = t.name();
            c.description = I18n::textOrKey(t.description());
            c.price = t.unlockCost();
            c.tankPrefab = t.tankPrefab();
            out.push_back(std::move(c));
        }
    if (mapList)
        for (int i = 0; i < mapList->Count(); ++i) {
            const MapDetails& m = (*mapList)[i];
            if (!m.isLocked() || (info && listed(info->unlockedMapList, i))) continue;
            HouseAdCreative c;
            c.kind = HouseAdCreative::Kind::Mission;
            c.index = i;
            c.name = m.name();
            c.cardTitle = I18n::format("mission", m.missionId());
            c.description = I18n::textOrKey(m.description());
            c.price = m.unlockCost();
            c.preview = m.image();
            out.push_back(std::move(c));
        }
    return out;
}

std::optional<HouseAdCreative> HouseAdPlayer::nextCreative() const {
    std::vector<HouseAdCreative> all = candidates();
    if (all.empty()) return std::nullopt;
    // Wraps around the current list: with 3 tanks and 2 missions, shown_ = 7 gives 7 % 5 = 2, the
    // third tank. The list may shrink between adverts, so the remainder is taken from its present
    // size.
    return all[static_cast<size_t>(shown_) % all.size()];
}

bool HouseAdPlayer::canPlay() const { return !clip_ && adTemplate && nextCreative().has_value(); }

void HouseAdPlayer::play(const AdClipRequest& request, std::function<void(const AdClipOutcome&)> done) {
    // While a clip is running there is no creative, so the request falls through to the failure
    // branch and gets a default outcome.
    std::optional<HouseAdCreative> creative = clip_ ? std::nullopt : nextCreative();
    GameObject* shown = creative && adTemplate ? Runtime::current().instantiate(*adTemplate) : nullptr;
    HouseAdClip* clip = shown ? shown->getComponent<HouseAdClip>() : nullptr;
    const int reward =
        PlayeDataManager::s_InstanceExists() ? PlayeDataManager::s_Instance()->WATCH_VIDEO_REWARD_COIN : 0;
    // The clip may end after this service is gone (both go when the run ends).
    auto ended = [self = Ref<HouseAdPlayer>(this), done](const AdClipOutcome& outcome) {
        // The slot is freed before the caller hears of the end, so canPlay() can be true again
        // inside done, and done may start the next advert.
        if (self) self->clip_ = nullptr;
        done(outcome);
    };
    // The callback handed over holds its own copy of done, so the original is still usable below.
    // begin() does not call it when it returns false, which leaves this branch as the only report.
    if (!clip || !clip->begin(*creative, request.seconds, reward, ended)) {
        Log::error("HouseAdPlayer: nothing to advertise could be shown for " + request.placementId);
        if (shown) Runtime::current().destroy(shown);
        done(AdClipOutcome{});
        return;
    }
    // Advances only after a successful start, so a failed attempt does not use up the creative's
    // turn.
    ++shown_;
    clip_ = clip;
    // The pause event may have come before this clip existed, so its state is applied here by
    // hand.
    if (Application::isPaused()) clip->setPaused(true);
}

void HouseAdPlayer::setPaused(bool paused) {
    if (clip_) clip_->setPaused(paused);
}

} // namespace tb
