/*
 * Stands in for adverts without any clock or thread: nothing ends until the test calls finish() or
 * end(). The service and clip fakes hold the caller's callback in `pending` until then, while the
 * network fake raises its finished event instead. Tests set the public flags to choose the answers
 * and read the vectors, which keep the calls in order.
 */
#pragma once
// Test doubles of the two advertising services and of the clip player: each records what it was
// asked and lets the test decide when and how an advert ends.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdClipPlayer.h"
#include "platform/ads/AdNetworkPlugin.h"
#include "platform/ads/AdService.h"

namespace tb::testing {

class FakeAdService : public AdService {
public:
    bool ready = false;
    std::vector<std::string> readyAsked, shown;
    std::function<void(ShowResult)> pending;

    bool isReady(const std::string& placementId) const override {
        // The interface makes this query const, so recording it needs the cast; the fake itself
        // must therefore not be declared const.
        const_cast<FakeAdService*>(this)->readyAsked.push_back(placementId);
        return ready;
    }
    void show(const std::string& placementId, ShowOptions options) override {
        shown.push_back(placementId);
        pending = std::move(options.resultCallback);
    }
    // Ends the shown advert with `result`.
    void finish(ShowResult result) {
        // The callback is taken out and `pending` cleared before the call, so a callback that
        // shows another advert keeps its new `pending`. A second finish() finds nothing and does
        // nothing.
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb) cb(result);
    }
};

class FakeAdNetwork : public AdNetworkPlugin {
public:
    bool available = false;
    std::vector<std::string> inits, loads, availabilityAsked, played;
    int pauses = 0, resumes = 0;

    void init(const std::string& appId) override { inits.push_back(appId); }
    void loadAd(const std::string& placementId) override { loads.push_back(placementId); }
    bool isAdvertAvailable(const std::string& placementId) const override {
        const_cast<FakeAdNetwork*>(this)->availabilityAsked.push_back(placementId);
        return available;
    }
    void playAd(const std::string& placementId) override { played.push_back(placementId); }
    void onPause() override { ++pauses; }
    void onResume() override { ++resumes; }
    // The network's report of the advert that was played last.
    void finish(bool callToActionClicked, bool completedView) {
        AdFinishedEventArgs args;
        args.WasCallToActionClicked = callToActionClicked;
        args.IsCompletedView = completedView;
        // Entries stay in `played`, so calling this twice reports the same placement twice; before
        // any playAd() the placement is empty.
        onAdFinishedEvent.raise(played.empty() ? std::string() : played.back(), args);
    }
};

class FakeClipPlayer : public AdClipPlayer {
public:
    bool hasContent = true;
    std::vector<AdClipRequest> requests;
    std::function<void(const AdClipOutcome&)> pending;
    std::vector<bool> pausedCalls;

    bool canPlay() const override { return hasContent && !pending; }
    void play(const AdClipRequest& request, std::function<void(const AdClipOutcome&)> done) override {
        requests.push_back(request);
        // Without content the callback runs before play() returns, and `pending` stays empty.
        if (!hasContent) {
            done(AdClipOutcome{});
            return;
        }
        pending = std::move(done);
    }
    void setPaused(bool paused) override { pausedCalls.push_back(paused); }
    void end(bool completed, bool callToAction = false) {
        // Cleared first as in FakeAdService::finish(), so canPlay() no longer counts this clip
        // while the callback runs.
        auto cb = std::move(pending);
        pending = nullptr;
        if (cb) cb(AdClipOutcome{true, completed, callToAction});
    }
};

} // namespace tb::testing
