/*
 * Settles the asset root at first use, unless setAssetRoot() replaces it later, and builds file
 * paths from it. The two name checks judge the text alone, without touching the disk.
 */
#include "platform/core/AssetPaths.h"

#include <cstdlib>
#include <system_error>

namespace tb {
namespace {

// The running program's own file; empty when /proc is not there.
std::filesystem::path executablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path& root() {
    static std::filesystem::path r = [] {
        const char* env = std::getenv("TANKBATTLE_ASSETS");
        return findAssetRoot(env ? env : "", executablePath());
    }();
    return r;
}

} // namespace

std::filesystem::path findAssetRoot(const std::string& override, const std::filesystem::path& executable) {
    // Taken as given, without checking that the folder exists.
    if (!override.empty()) return override;
    if (!executable.empty()) {
        // With /opt/game/bin/tb and ../share/tankbattle this gives /opt/game/share/tankbattle.
        std::filesystem::path installed = (executable.parent_path() / TB_INSTALL_ASSET_DIR_FROM_BIN).lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return TB_SOURCE_ASSET_DIR;
}

const std::filesystem::path& assetRoot() { return root(); }
void setAssetRoot(const std::filesystem::path& r) { root() = r; }

std::filesystem::path assetFile(const std::string& path, const std::string& extension) {
    return root() / (path + extension);
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // be refused as a control character.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool isScenePath(std::string_view path) {
    constexpr std::string_view kFolder = "Scenes/";
    // The prefix test must come first, since substr() throws when the path is shorter than the 7
    // characters skipped. "Scenes/Lobby" passes; "Scenes/" and "Scenes/a/b" do not.
    return path.substr(0, kFolder.size()) == kFolder && isPlainName(path.substr(kFolder.size()));
}

} // namespace tb
