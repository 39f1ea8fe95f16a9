/*
 * Checks and changes a profile that the caller passes in, keeping no state of its own. A purchase
 * runs from the coin check through payment and list to the save, and then to the hint and sound.
 */
#include "lobby/UnlockShop.h"

#include <algorithm>

#include "audio/UIAudioManager.h"
#include "core/I18n.h"
#include "lobby/LobbyDialogManager.h"
#include "profile/PlayeDataManager.h"

namespace tb::UnlockShop {

PlayerInfo* profile() {
    return PlayeDataManager::s_InstanceExists() ? PlayeDataManager::s_Instance()->getPlayerInfo() : nullptr;
}

bool holds(const IndexList& list, int index) {
    return list && std::find(list->begin(), list->end(), index) != list->end();
}

bool isUnlocked(bool catalogLocked, const IndexList& list, int index) { return !catalogLocked || holds(list, index); }

bool buy(PlayerInfo& info, IndexList& list, const Offer& offer) {
    // Equality buys: 100 coins at a price of 100 pass and leave 0.
    if (info.coin < offer.price) {
        showHint("not_enough_coin");
        playClip(offer.refusalClip);
        return false;
    }
    info.coin -= offer.price;
    // The list is optional and may hold no vector yet; one must exist before push_back.
    if (!list) list.emplace();
    list->push_back(offer.index);
    // Needs the profile service to exist, which a non-null result from profile() implies.
    PlayeDataManager::s_Instance()->SavePlayerInfo();
    showHint(offer.successKey);
    playClip(offer.successClip);
    return true;
}

void showHint(const std::string& key) {
    if (LobbyDialogManager::instance) LobbyDialogManager::instance->ShowHintDialog(I18n::textOrKey(key));
}

void playClip(const Asset<AudioClip>& clip) {
    if (UIAudioManager::s_InstanceExists()) UIAudioManager::s_Instance()->PlayButtonEffect(clip);
}

} // namespace tb::UnlockShop
