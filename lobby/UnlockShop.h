#pragma once
// The unlock rule and the purchase that the garage and mission select share: an item is unlocked
// when its catalog entry is not locked or its index is in the profile's unlocked list; buying
// needs coins of at least the price, takes them, appends the index and saves at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioClipAsset.h"
#include "platform/core/Asset.h"

namespace tb {

struct PlayerInfo;

namespace UnlockShop {

using IndexList = std::optional<std::vector<int32_t>>;

// The profile of the profile service, or none while the service is missing.
PlayerInfo* profile();
bool holds(const IndexList& list, int index);
bool isUnlocked(bool catalogLocked, const IndexList& list, int index);

struct Offer {
    int index;
    int price;
    const char* successKey; // hint shown after a purchase
    Asset<AudioClip> successClip;
    Asset<AudioClip> refusalClip;
};
// Buys the item when the coins reach its price: coins taken, index appended, profile saved, the
// success hint and sound. Too few coins: the refusal sound and the "not_enough_coin" hint, nothing
// changed. Returns whether it bought; the caller redraws its panel and the coin label.
bool buy(PlayerInfo& info, IndexList& list, const Offer& offer);

// The lobby dialog's hint with the text under `key`; the interface sound with `clip`.
void showHint(const std::string& key);
void playClip(const Asset<AudioClip>& clip);

} // namespace UnlockShop
} // namespace tb
