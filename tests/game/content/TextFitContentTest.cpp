// Every language's texts fit the labels that show them: set in the label's box at its font size by the
// game's own layout, each text takes no more lines than the box holds (and the briefing's main
// objective at most two, so it reads as one sentence, not a broken one). The boxes come from the
// shipped scene and template, the keys from the language files, so new missions and tanks are checked
// as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/I18n.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/FileRead.h"
#include "platform/core/TextResources.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// The object at `path` (names joined by "/") in a scene or template's object tree; null when absent.
const nlohmann::json* findObject(const nlohmann::json& objects, const std::string& path) {
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
    for (const nlohmann::json& o : objects) {
        if (o.value("name", "") != first) continue;
        if (rest.empty()) return &o;
        if (o.contains("children")) return findObject(o["children"], rest);
    }
    return nullptr;
}

const nlohmann::json* componentOf(const nlohmann::json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const nlohmann::json& c : object.at("components"))
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

struct Label {
    const char* file;   // under the asset root
    const char* path;   // the label's object
    const char* key;    // a key, or a prefix ending in "_" for every key that starts with it
    int maxLines;       // 0: as many as the box holds
};

const Label kLabels[] = {
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective0/Text", "map_objective_", 2},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective1/Text", "secondary_obj", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective2/Text", "third_obj", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Title", "mission", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/MissionPanel/InfoCard/Description", "map_desc_", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/MissionPanel/InfoCard/Title", "mission", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/TankPanel/InfoCard/Description", "tank_desc_", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/WatchVideoBtn/Text", "watch_video", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/WatchVideoBtn/GetText", "get", 1},
};

bool matches(const std::string& key, const std::string& pattern) {
    return pattern.back() == '_' ? key.rfind(pattern, 0) == 0 : key == pattern;
}

TEST(TextFitContent, EveryLanguageFitsTheLabelsThatShowIt) {
    ASSERT_TRUE(FontLibrary::instance().ok());
    std::vector<std::string> codes;
    for (const auto& entry : fs::directory_iterator(assetRoot() / "Resources" / "I18n"))
        if (entry.path().extension() == ".txt") codes.push_back(entry.path().stem().string());
    std::sort(codes.begin(), codes.end());
    ASSERT_FALSE(codes.empty());

    for (const Label& label : kLabels) {
        SCOPED_TRACE(std::string(label.file) + ": " + label.path);
        std::string raw, error;
        ASSERT_TRUE(readRegularFile(assetRoot() / label.file, raw, error)) << error;
        nlohmann::json doc = nlohmann::json::parse(raw, nullptr, false);
        ASSERT_TRUE(doc.is_object() && doc.contains("objects"));
        const nlohmann::json* object = findObject(doc["objects"], label.path);
        ASSERT_NE(object, nullptr) << "no such object";
        const nlohmann::json* rect = componentOf(*object, "RectTransform");
        const nlohmann::json* text = componentOf(*object, "Text");
        ASSERT_TRUE(rect && text);
        // A box of fixed size: its anchors meet, so its size is its sizeDelta.
        ASSERT_EQ(rect->at("anchorMin"), rect->at("anchorMax")) << "a stretched label: its size depends on its parent";
        TextLayoutSettings settings;
        settings.boxSize = glm::vec2(rect->at("sizeDelta")[0].get<float>(), rect->at("sizeDelta")[1].get<float>());
        settings.fontSize = text->value("fontSize", 24.0f);
        settings.bold = text->value("bold", false);
        settings.wrap = text->value("wrap", true);

        int checked = 0;
        for (const std::string& code : codes) {
            auto file = loadTextResource("I18n/" + code);
            ASSERT_TRUE(file.has_value()) << code;
            for (auto [key, value] : I18n::parseLanguageFile(*file).entries) {
                if (!matches(key, label.key)) continue;
                ++checked;
                // The widest number a placeholder shows here.
                for (std::size_t at; (at = value.find("{0}")) != std::string::npos;) value.replace(at, 3, "999");
                TextLayoutResult laid = layoutText(parseRichText(value), settings);
                int room = static_cast<int>(std::floor(settings.boxSize.y / laid.lineHeight + 1e-3f));
                int limit = label.maxLines > 0 ? std::min(label.maxLines, room) : room;
                EXPECT_LE(static_cast<int>(laid.lines.size()), limit)
                    << code << ".txt: key \"" << key << "\" takes " << laid.lines.size() << " lines (at most " << limit
                    << "): " << value;
                for (const TextLine& line : laid.lines)
                    EXPECT_LE(line.width, settings.boxSize.x + 0.5f) << code << ".txt: key \"" << key << "\"";
            }
        }
        EXPECT_GE(checked, static_cast<int>(codes.size())) << "no text of the key " << label.key;
    }
}

} // namespace
} // namespace tb
