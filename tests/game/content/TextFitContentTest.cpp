// Every language's texts fit the labels that show them: set in the label's box at its font size by the
// game's own layout, each text takes no more lines than the box holds (and the briefing's main
// objective at most two, so it reads as one sentence, not a broken one). The boxes come from the
// shipped scene and template, the keys from the language files, so new missions and tanks are checked
// as they are added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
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
    const char* file; // under the asset root
    const char* path; // the label's object
    const char* keys; // keys separated by spaces; one ending in "_" stands for every key that starts with it
    int maxLines;     // 0: as many as the box holds
    int sample = 999; // the number a placeholder shows, at its widest
};

const Label kLabels[] = {
    // The briefing and the debriefing.
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective0/Text", "map_objective_", 2},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective1/Text", "secondary_obj", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Objective2/Text", "third_obj", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Title", "mission", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/PrimaryText", "primary", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/SecondaryText", "secondary", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/ResultLine", "loss_", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/QuitBtn/Text", "quit", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/StartGroup/StartBtn/Text", "start", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/FinishGroup/RetryBtn/Text", "retry", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/FinishGroup/ContinueBtn/Text", "continue", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/FinishGroup/SettingBtn/Text", "settings", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/Card/Back2GameBtn/Text", "back", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Title", "settings", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Music/Caption", "music_volume", 0},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Music/Value", "volume_percent", 1},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Effects/Caption", "effect_volume", 0},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/AutoAim/Caption", "show_break", 0},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Quality/Caption", "graphic_quality", 0},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/Quality/Value", "quality_level_", 0},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Dialog/SettingPanel/Box/CloseBtn/Text", "close", 1},
    // The battle's status line, countdown and notices.
    {"Prefabs/BattleCanvas.json", "BattleCanvas/Hud/Status/EnemiesLeft", "enemies_left", 1, 99},
    {"Prefabs/BattleCanvas.json", "BattleCanvas/SaveHint/Box/Text", "save_failed", 1},
    // The lobby: garage, mission select, the dialogs.
    {"Scenes/Lobby.json", "LobbyCanvas/MissionPanel/InfoCard/Description", "map_desc_", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/MissionPanel/InfoCard/Title", "mission", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/TankPanel/InfoCard/Description", "tank_desc_", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/WatchVideoBtn/Text", "watch_video", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/WatchVideoBtn/GetText", "get", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/BackBtn/Text", "quit back", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/ContinueBtn/Text", "continue", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/SaveHint/Box/Text", "save_failed", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/Title", "settings hint", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/HintContent/HintText",
     "not_enough_coin unlock_tank_success map_unlocked video_not_ready", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/SettingContent/Music/Caption", "music_volume", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/SettingContent/Effects/Caption", "effect_volume", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/SettingContent/AutoAim/Caption", "show_break", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/SettingContent/Quality/Caption", "graphic_quality", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/Dialog/Card/SettingContent/Quality/Value", "quality_level_", 0},
    {"Scenes/Lobby.json", "LobbyCanvas/CoinDialog/Card/Title", "buy_gold_coin", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/CoinDialog/Card/WatchVideoBtn/Text", "watch_video", 1},
    {"Scenes/Lobby.json", "LobbyCanvas/CoinDialog/Card/CloseBtn/Text", "close", 1},
};

bool matches(const std::string& key, const std::string& keys) {
    std::istringstream list(keys);
    for (std::string pattern; list >> pattern;)
        if (pattern.back() == '_' ? key.rfind(pattern, 0) == 0 : key == pattern) return true;
    return false;
}

// The words of a text (split at spaces and line breaks) without Chinese or Japanese characters, beside
// which a line may break anyway.
std::vector<std::string> unbreakableWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool ideographic = false;
    auto flush = [&] {
        if (!word.empty() && !ideographic) words.push_back(word);
        word.clear();
        ideographic = false;
    };
    for (char32_t c : decodeUtf8(text)) {
        if (c == U' ' || c == U'\n') {
            flush();
            continue;
        }
        ideographic = ideographic || c >= 0x2E80;
        word += encodeUtf8(std::u32string(1, c));
    }
    flush();
    return words;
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
                if (!matches(key, label.keys)) continue;
                ++checked;
                for (std::size_t at; (at = value.find("{0}")) != std::string::npos;)
                    value.replace(at, 3, std::to_string(label.sample));
                TextLayoutResult laid = layoutText(parseRichText(value), settings);
                // A pixel of slack: two lines of 26 fill a row of 60.
                int room = static_cast<int>(std::floor((settings.boxSize.y + 1.0f) / laid.lineHeight));
                int limit = label.maxLines > 0 ? std::min(label.maxLines, room) : room;
                EXPECT_LE(static_cast<int>(laid.lines.size()), limit)
                    << code << ".txt: key \"" << key << "\" takes " << laid.lines.size() << " lines (at most " << limit
                    << "): " << value;
                for (const TextLine& line : laid.lines)
                    EXPECT_LE(line.width, settings.boxSize.x + 0.5f) << code << ".txt: key \"" << key << "\"";
                // A word wider than the box would break between its letters.
                TextLayoutSettings unwrapped = settings;
                unwrapped.wrap = false;
                for (const std::string& word : unbreakableWords(value)) {
                    TextLayoutResult w = layoutText(parseRichText(word), unwrapped);
                    EXPECT_LE(w.lines.at(0).width, settings.boxSize.x + 0.5f)
                        << code << ".txt: key \"" << key << "\": the word \"" << word << "\" is wider than its label";
                }
            }
        }
        EXPECT_GE(checked, static_cast<int>(codes.size())) << "no text of the keys " << label.keys;
    }
}

} // namespace
} // namespace tb
