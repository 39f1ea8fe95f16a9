/*
 * Holds gravity, the layer names and one 32-bit collision mask per layer. project() loads them
 * from the settings file once and falls back to the built-in values if reading or parsing fails.
 * fromJson reads the names first, because the ignored pairs are resolved through them. Masks are
 * changed in pairs, so the collision rule is the same in both directions.
 */
#include "platform/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetPaths.h"
#include "platform/core/FieldJson.h"
#include "platform/core/Log.h"

namespace tb {

PhysicsSettings::PhysicsSettings() {
    // All bits set: every layer collides with every other and with itself until a pair is cleared.
    masks_.fill(0xFFFFFFFFu);
    // The engine's own layers only: a game names its layers and their rules in its settings file.
    const char* builtIn[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    for (int i = 0; i < static_cast<int>(std::size(builtIn)); ++i) names_[static_cast<size_t>(i)] = builtIn[i];
}

const PhysicsSettings& PhysicsSettings::project() {
    // The static local is filled at the first call, so later changes to the file are not picked up
    // while the program runs.
    static const PhysicsSettings settings = [] {
        PhysicsSettings s;
        const std::string label = "ProjectSettings/Physics.json";
        nlohmann::json doc;
        std::string error;
        if (!readJsonFile(assetFile("ProjectSettings/Physics", ".json"), label, doc, error)) {
            Log::error("physics settings not loaded, the built-in ones are used: " + error);
            return s;
        }
        PhysicsSettings loaded;
        if (!fromJson(doc, loaded, error)) {
            Log::error("physics settings not loaded, the built-in ones are used: " + label + ": " + error);
            return s;
        }
        return loaded;
    }();
    return settings;
}

bool PhysicsSettings::fromJson(const nlohmann::json& doc, PhysicsSettings& out, std::string& error) {
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Everything is parsed into a local object and moved to `out` at the end, so a failure leaves
    // `out` as it was.
    PhysicsSettings s;
    // The file's list replaces the built-in names entirely: "Water" is known only if the file
    // lists it.
    s.names_.fill("");
    s.masks_.fill(0xFFFFFFFFu);
    if (auto g = doc.find("gravity"); g != doc.end()) {
        if (!g->is_array() || g->size() != 3 || !(*g)[0].is_number() || !(*g)[1].is_number() || !(*g)[2].is_number()) {
            error = "gravity must be three numbers";
            return false;
        }
        s.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()};
    }
    auto layers = doc.find("layers");
    // The list of layers is required, whereas gravity and ignoreCollisions may be absent. A
    // shorter list leaves the remaining layers unnamed.
    if (layers == doc.end() || !layers->is_array() || layers->size() > kLayerCount) {
        error = "layers must be a list of at most 32 names";
        return false;
    }
    for (size_t i = 0; i < layers->size(); ++i) {
        if (!(*layers)[i].is_string()) {
            error = "layer " + std::to_string(i) + " is not a name";
            return false;
        }
        std::string name = (*layers)[i].get<std::string>();
        // The name is looked up before it is stored, so only earlier entries can match. Empty
        // names may repeat, which lets a file skip layer numbers.
        if (!name.empty() && s.layerFromName(name) >= 0) {
            error = "layer name " + name + " is used twice";
            return false;
        }
        s.names_[i] = std::move(name);
    }
    if (auto ignored = doc.find("ignoreCollisions"); ignored != doc.end()) {
        if (!ignored->is_array()) {
            error = "ignoreCollisions must be a list of layer name pairs";
            return false;
        }
        for (const auto& pair : *ignored) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                error = "ignoreCollisions holds an entry that is not a pair of layer names";
                return false;
            }
            int a = s.layerFromName(pair[0].get<std::string>());
            int b = s.layerFromName(pair[1].get<std::string>());
            // One unknown name rejects the whole file, not just its pair.
            if (a < 0 || b < 0) {
                error = "ignoreCollisions names an unknown layer: " + pair.dump();
                return false;
            }
            s.setLayersCollide(a, b, false);
        }
    }
    out = std::move(s);
    return true;
}

const std::string& PhysicsSettings::layerName(int layer) const {
    // The function returns a reference, so the empty result needs a string that outlives the call.
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return names_[static_cast<size_t>(layer)];
}

int PhysicsSettings::layerFromName(const std::string& name) const {
    // Unnamed layers hold empty strings; without this test an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

uint32_t PhysicsSettings::collisionMask(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return 0;
    return masks_[static_cast<size_t>(layer)];
}

bool PhysicsSettings::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (masks_[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsSettings::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    uint32_t bitA = 1u << a, bitB = 1u << b;
    // Both masks change together. Separating layers 0 and 4 clears bit 4 in mask 0 (0xFFFFFFEF)
    // and bit 0 in mask 4 (0xFFFFFFFE). With a equal to b, both references name the same mask and
    // its own bit is changed.
    auto& ma = masks_[static_cast<size_t>(a)];
    auto& mb = masks_[static_cast<size_t>(b)];
    if (collide) {
        ma |= bitB;
        mb |= bitA;
    } else {
        ma &= ~bitB;
        mb &= ~bitA;
    }
}

void PhysicsSettings::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return;
    names_[static_cast<size_t>(layer)] = std::move(name);
}

} // namespace tb
