#pragma once
// Where authored data lives. Asset paths are written without extension, relative to the asset root:
// "Scenes/Lobby" is <root>/Scenes/Lobby.json, "Resources/I18n/en" is <root>/Resources/I18n/en.txt.
#include <filesystem>
#include <string>
#include <string_view>

namespace tb {

// The asset root: $TANKBATTLE_ASSETS when set, else the installed assets beside the program, else the
// source tree's assets/ folder (see findAssetRoot).
const std::filesystem::path& assetRoot();
void setAssetRoot(const std::filesystem::path& root);

// The asset root of a program at `executable`: `override` when not empty; else the folder the install
// rules put the assets in, relative to the program's folder (<prefix>/bin/../share/tankbattle), when it
// exists, so an installed game works under any prefix; else the source tree's assets/ folder, which
// serves the program in its build folder.
std::filesystem::path findAssetRoot(const std::string& override, const std::filesystem::path& executable);

// <root>/<path><extension>, e.g. assetFile("Scenes/Lobby", ".json").
std::filesystem::path assetFile(const std::string& path, const std::string& extension);

// A name that stays inside its folder: not empty, no slash or backslash, not "." or "..", no control
// characters. Scene names in the mission catalog and on the command line must be plain names.
bool isPlainName(std::string_view name);
// "Scenes/" followed by a plain name.
bool isScenePath(std::string_view path);

} // namespace tb
