#pragma once
// Where authored data lives. Asset paths are written without extension, relative to the asset root:
// "Scenes/Lobby" is <root>/Scenes/Lobby.json, "Resources/I18n/en" is <root>/Resources/I18n/en.txt.
#include <filesystem>
#include <string>
#include <string_view>

namespace tb {

// The asset root: $TANKBATTLE_ASSETS when set, else the source tree's assets/ folder.
const std::filesystem::path& assetRoot();
void setAssetRoot(const std::filesystem::path& root);

// <root>/<path><extension>, e.g. assetFile("Scenes/Lobby", ".json").
std::filesystem::path assetFile(const std::string& path, const std::string& extension);

// A name that stays inside its folder: not empty, no slash or backslash, not "." or "..", no control
// characters. Scene names in the mission catalog and on the command line must be plain names.
bool isPlainName(std::string_view name);
// "Scenes/" followed by a plain name.
bool isScenePath(std::string_view path);

} // namespace tb
