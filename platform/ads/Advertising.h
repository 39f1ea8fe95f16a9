#pragma once
// Where the game finds the two advertising services and where it hands in the clip player that
// shows adverts. The shipped services (house adverts, the offline network) are made from the
// project's advertising settings at first use. Main thread only.
#include "platform/ads/AdNetworkPlugin.h"
#include "platform/ads/AdService.h"

namespace tb {

class AdClipPlayer;

class Advertising {
public:
    static AdService& service();
    static AdNetworkPlugin& plugin();

    // The game's clip player (none until the game registers one).
    static void setClipPlayer(AdClipPlayer* player);
    static AdClipPlayer* clipPlayer();

    // ---- Test-only: replaces the services (none: the shipped ones, made afresh at next use). ----
    static void installForTests(AdService* service, AdNetworkPlugin* plugin);
};

const char* showResultName(ShowResult result);

} // namespace tb
