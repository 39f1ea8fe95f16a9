#pragma once
// What shows an advert clip on screen. The game supplies it (it knows what to advertise); both ad
// services play their adverts through it.
#include <functional>
#include <string>

namespace tb {

struct AdClipRequest {
    std::string placementId;
    double seconds = 15.0;
};

struct AdClipOutcome {
    bool shown = false;     // false: there was nothing that could be shown
    bool completed = false; // watched to the end
    bool callToActionClicked = false;
};

class AdClipPlayer {
public:
    virtual ~AdClipPlayer() = default;
    // True when it has something to advertise and no clip is playing.
    virtual bool canPlay() const = 0;
    // Plays the clip; `done` runs exactly once, on the main thread (at once when nothing can be
    // shown, with `shown` false).
    virtual void play(const AdClipRequest& request, std::function<void(const AdClipOutcome&)> done) = 0;
    // App paused (focus lost, minimised) or resumed: the clip's countdown holds meanwhile.
    virtual void setPaused(bool paused) = 0;
};

// Plays through `player` with the music ducked by `duckDb` until `done` runs. A missing player
// reports "not shown" at once.
void playDucked(AdClipPlayer* player, const AdClipRequest& request, float duckDb,
                std::function<void(const AdClipOutcome&)> done);

} // namespace tb
