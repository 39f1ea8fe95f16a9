/*
 * Turns the advertising JSON into an AdSettings value, giving up at the first bad field. load()
 * parses the file and passes the document to fromJson(), where the Reader helpers check one value
 * at a time and write the failing field's name into a shared error string. Keys that are absent
 * keep their in-class defaults, so a partial document is valid. project() keeps one result for the
 * life of the program, falling back to disabled() when loading fails, and a test override takes
 * precedence over it.
 */
#include "platform/ads/AdSettings.h"

#include <cctype>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"

namespace tb {

namespace {

using nlohmann::json;

// The helpers return true for an absent key, so optional fields need no special handling. False
// means `error` is already filled in and the caller only has to return. A JSON null counts as
// present and fails the type check.
struct Reader {
    std::string& error;

    bool fail(const std::string& field, const std::string& why) {
        error = "field " + field + ": " + why;
        return false;
    }
    // True with a null `out` means the key is absent, so callers test the pointer as well as the
    // result. The pointer refers into `parent` and is valid only while that document lives.
    bool object(const json& parent, const char* key, const std::string& field, const json*& out) {
        out = nullptr;
        auto it = parent.find(key);
        if (it == parent.end()) return true;
        if (!it->is_object()) return fail(field, "must be an object");
        out = &*it;
        return true;
    }
    bool boolean(const json& parent, const char* key, const std::string& field, bool& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return true;
        if (!it->is_boolean()) return fail(field, "must be true or false");
        out = it->get<bool>();
        return true;
    }
    bool seconds(const json& parent, const char* key, const std::string& field, double& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return true;
        // Both range comparisons are false for NaN, so the finite test is what rejects it. 15 and
        // 15.5 pass, 0.5 and 121 fail.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 1.0 ||
            it->get<double>() > 120.0)
            return fail(field, "must be a number of seconds from 1 to 120");
        out = it->get<double>();
        return true;
    }
    bool string(const json& parent, const char* key, const std::string& field, std::string& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return true;
        if (!it->is_string()) return fail(field, "must be a text");
        out = it->get<std::string>();
        // Reading the bytes as unsigned char keeps those above 127 non-negative, as std::iscntrl
        // requires.
        for (unsigned char c : out)
            if (std::iscntrl(c)) return fail(field, "holds a control character");
        return true;
    }
};

// True for an empty string as well; readIds() checks the length itself.
bool allHex(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// An upper-case word, a hyphen and seven digits (or empty: no placement).
bool placementForm(const std::string& s) {
    if (s.empty()) return true;
    auto hyphen = s.find('-');
    // For "WORD-1234567" the size is 12 and the hyphen is at 4, so 12 - 4 - 1 = 7 characters
    // follow. Splitting at the first hyphen means a second one lands among the digits and is
    // refused below.
    if (hyphen == std::string::npos || hyphen == 0 || s.size() - hyphen - 1 != 7) return false;
    for (size_t i = 0; i < hyphen; ++i)
        if (!std::isupper(static_cast<unsigned char>(s[i]))) return false;
    for (size_t i = hyphen + 1; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Reads one platform's pair; an absent platform object leaves `out` as it was. `accountForm` turns
// on the 24-digit check of appId, which the "windows" pair does without because its id may be free
// text.
bool readIds(Reader& r, const json& network, const char* platform, bool accountForm, AdNetworkIds& out) {
    const std::string base = std::string("network.") + platform;
    const json* ids = nullptr;
    if (!r.object(network, platform, base, ids)) return false;
    if (!ids) return true;
    if (!r.string(*ids, "appId", base + ".appId", out.appId)) return false;
    if (!r.string(*ids, "placementId", base + ".placementId", out.placementId)) return false;
    // An empty appId is accepted here; LocalAdNetwork::init() is where it stops the network from
    // starting.
    if (accountForm && !out.appId.empty() && (out.appId.size() != 24 || !allHex(out.appId)))
        return r.fail(base + ".appId", "must be 24 hexadecimal digits");
    if (!placementForm(out.placementId))
        return r.fail(base + ".placementId", "must be an upper-case word, a hyphen and seven digits");
    return true;
}

// A function-local static is built on first call, so it is ready even if another file's static
// initialiser asks for it.
std::optional<AdSettings>& testOverride() {
    static std::optional<AdSettings> settings;
    return settings;
}

} // namespace

// The choice is made at compile time, so a build reads the same pair on every call.
const AdNetworkIds& AdSettings::platformIds() const {
#if defined(__ANDROID__)
    return network.android;
#elif defined(__APPLE__)
    return network.ios;
#else
    return network.windows;
#endif
}

// Only the two switches change; the other fields keep their defaults and rewardCoins stays unset.
AdSettings AdSettings::disabled() {
    AdSettings s;
    s.houseAds.enabled = false;
    s.network.enabled = false;
    return s;
}

// Fills a local copy and moves it to `out` only after every check has passed, so a failed call
// leaves `out` untouched.
bool AdSettings::fromJson(const json& doc, AdSettings& out, std::string& error) {
    Reader r{error};
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    AdSettings s;
    if (auto it = doc.find("rewardCoins"); it != doc.end()) {
        // The range is tested as long long before the value is narrowed to int, so 5000000000 is
        // refused instead of being cut down. A value written as 500.0 is not an integer to the
        // JSON library and fails too.
        if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000)
            return r.fail("rewardCoins", "must be a whole number from 0 to 1000000");
        s.rewardCoins = it->get<int>();
    }
    if (auto it = doc.find("musicDuckDb"); it != doc.end()) {
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() > 0.0 ||
            it->get<double>() < -80.0)
            return r.fail("musicDuckDb", "must be a level from -80 to 0 dB");
        s.musicDuckDb = it->get<float>();
    }
    const json* house = nullptr;
    if (!r.object(doc, "houseAds", "houseAds", house)) return false;
    if (house) {
        if (!r.boolean(*house, "enabled", "houseAds.enabled", s.houseAds.enabled)) return false;
        if (!r.string(*house, "placement", "houseAds.placement", s.houseAds.placement)) return false;
        // Catches an explicit empty text; a missing key still holds the default name and passes.
        if (s.houseAds.placement.empty()) return r.fail("houseAds.placement", "must not be empty");
        if (!r.seconds(*house, "clipSeconds", "houseAds.clipSeconds", s.houseAds.clipSeconds)) return false;
    }
    const json* network = nullptr;
    if (!r.object(doc, "network", "network", network)) return false;
    if (network) {
        if (!r.boolean(*network, "enabled", "network.enabled", s.network.enabled)) return false;
        if (!readIds(r, *network, "ios", true, s.network.ios)) return false;
        if (!readIds(r, *network, "android", true, s.network.android)) return false;
        if (!readIds(r, *network, "windows", false, s.network.windows)) return false;
        if (auto inv = network->find("inventory"); inv != network->end()) {
            if (!inv->is_array()) return r.fail("network.inventory", "must be a list");
            for (size_t i = 0; i < inv->size(); ++i) {
                const std::string field = "network.inventory[" + std::to_string(i) + "]";
                const json& entry = (*inv)[i];
                if (!entry.is_object()) return r.fail(field, "must be an object");
                AdNetworkAd ad;
                if (!r.string(entry, "placementId", field + ".placementId", ad.placementId)) return false;
                // placementForm() accepts an empty text, and a missing key leaves one, so the
                // separate empty test is what makes the id mandatory for an inventory entry.
                if (ad.placementId.empty() || !placementForm(ad.placementId))
                    return r.fail(field + ".placementId", "must be an upper-case word, a hyphen and seven digits");
                if (!r.seconds(entry, "clipSeconds", field + ".clipSeconds", ad.clipSeconds)) return false;
                s.network.inventory.push_back(std::move(ad));
            }
        }
    }
    out = std::move(s);
    return true;
}

bool AdSettings::load(const std::string& path, AdSettings& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open advertising settings " + path;
        return false;
    }
    // The false argument turns parse exceptions off; bad input, an empty file included, comes back
    // as a discarded value.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = "bad advertising settings " + path + ": not valid JSON";
        return false;
    }
    std::string why;
    // fromJson() knows only the field, so the path is put in front here, giving "bad advertising
    // settings <path>: field musicDuckDb: must be ...".
    if (!fromJson(doc, out, why)) {
        error = "bad advertising settings " + path + ": " + why;
        return false;
    }
    return true;
}

const AdSettings& AdSettings::project() {
    // Checked before the static below, so the file is not read while an override is set. A
    // reference to the override must not be kept across setProjectForTests().
    if (testOverride()) return *testOverride();
    // The initialiser runs once, so a failed load is logged once and the disabled settings stay
    // for the rest of the run.
    static const AdSettings settings = [] {
        AdSettings s;
        std::string error;
        if (!load(assetFile("ProjectSettings/Ads", ".json").string(), s, error)) {
            Log::error(error + "; rewarded videos are off");
            return disabled();
        }
        return s;
    }();
    return settings;
}

void AdSettings::setProjectForTests(std::optional<AdSettings> settings) { testOverride() = std::move(settings); }

} // namespace tb
