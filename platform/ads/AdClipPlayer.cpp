#include "platform/ads/AdClipPlayer.h"

#include <memory>

#include "platform/audio/AudioMixer.h"

namespace tb {

void playDucked(AdClipPlayer* player, const AdClipRequest& request, float duckDb,
                std::function<void(const AdClipOutcome&)> done) {
    if (!player) {
        if (done) done(AdClipOutcome{});
        return;
    }
    // The duck is the advert's own level on the music group, apart from the player's music level.
    AudioMixer::main().setGroupDuck(AudioGroup::Music, duckDb);
    auto finish = std::make_shared<std::function<void(const AdClipOutcome&)>>(std::move(done));
    player->play(request, [finish](const AdClipOutcome& outcome) {
        AudioMixer::main().setGroupDuck(AudioGroup::Music, 0.0f);
        if (*finish) {
            auto cb = std::move(*finish);
            *finish = nullptr; // exactly once, even if a player reports twice
            cb(outcome);
        }
    });
}

} // namespace tb
