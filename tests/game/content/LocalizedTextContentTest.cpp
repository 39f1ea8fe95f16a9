// Every fixed caption that a scene or template names by its localisation key names a key that every
// language file defines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/I18n.h"
#include "platform/core/AssetPaths.h"

namespace tb {
namespace {

// Walks the whole tree depth first: an object is tested itself and then all its values are
// visited, so a component is found however deeply its children are nested. A component without a
// key is collected as an empty string and looked up like the rest.
void collectKeys(const nlohmann::json& node, std::vector<std::string>& keys) {
    if (node.is_object()) {
        if (node.value("type", "") == "LocalizedText") keys.push_back(node.value("key", ""));
        for (const auto& [name, child] : node.items()) collectKeys(child, keys);
    } else if (node.is_array()) {
        for (const auto& child : node) collectKeys(child, keys);
    }
}

TEST(LocalizedTextContent, EveryCaptionKeyIsAKnownKey) {
    int captions = 0;
    for (const char* folder : {"Scenes", "Prefabs"})
        for (const auto& entry : std::filesystem::directory_iterator(assetRoot() / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
            std::vector<std::string> keys;
            collectKeys(doc, keys);
            for (const std::string& key : keys) {
                ++captions;
                // An entry with its format flag set does not count as known, so a caption that
                // names such a key fails just as a misspelt one does.
                const bool known = std::any_of(std::begin(kI18nKeys), std::end(kI18nKeys),
                                               [&](const I18nKey& k) { return k.key == key && !k.format; });
                EXPECT_TRUE(known) << entry.path().filename() << ": caption key \"" << key << "\"";
            }
        }
    // With no caption found the loops above would check nothing and still pass, so a renamed
    // component type would go unnoticed.
    EXPECT_GT(captions, 0) << "the battle screen names its fixed captions by key";
}

} // namespace
} // namespace tb
