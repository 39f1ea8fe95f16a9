#pragma once
// The advertising settings (assets/ProjectSettings/Ads.json): which of the two ad services are on,
// the house advert's placement and clip length, the music duck while an advert plays, the coins a
// rewarded video pays, and the second network's account values per platform:
//
//   {"rewardCoins": 500, "musicDuckDb": -18,
//    "houseAds": {"enabled": true, "placement": "rewardedVideo", "clipSeconds": 15},
//    "network": {"enabled": true,
//                "ios":     {"appId": "<24 hex digits>", "placementId": "WORD-1234567"},
//                "android": {"appId": "<24 hex digits>", "placementId": "WORD-1234567"},
//                "windows": {"appId": "<placeholder>", "placementId": ""},
//                "inventory": [{"placementId": "WORD-1234567", "clipSeconds": 15}]}}
//
// Desktop builds use the "windows" pair. "inventory" lists the placements the network has an advert
// for while offline; with none the network reports no advert available.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tb {

struct AdNetworkIds {
    std::string appId;
    std::string placementId;
};

struct AdNetworkAd {
    std::string placementId;
    double clipSeconds = 15.0;
};

class AdSettings {
public:
    std::optional<int> rewardCoins; // none: the profile service's authored amount
    float musicDuckDb = -18.0f;

    struct HouseAds {
        bool enabled = true;
        std::string placement = "rewardedVideo";
        double clipSeconds = 15.0;
    } houseAds;

    struct Network {
        bool enabled = true;
        AdNetworkIds ios, android, windows;
        std::vector<AdNetworkAd> inventory;
    } network;

    // The pair this build uses.
    const AdNetworkIds& platformIds() const;

    // Settings with both services switched off (what a broken settings file leaves).
    static AdSettings disabled();

    // Loaded once from the asset root. A missing or malformed file logs one error naming the file
    // and the field and switches both services off.
    static const AdSettings& project();
    // Reads a settings document; false with `error` naming the field when it is malformed.
    static bool fromJson(const nlohmann::json& document, AdSettings& out, std::string& error);
    // Reads the file at `path`; false with `error` naming the file and the field.
    static bool load(const std::string& path, AdSettings& out, std::string& error);

    // ---- Test-only: replaces what project() returns (nullopt: the file's settings again). ----
    static void setProjectForTests(std::optional<AdSettings> settings);
};

} // namespace tb
