#include "platform/core/AssetPaths.h"

#include <cstdlib>

namespace tb {
namespace {

std::filesystem::path& root() {
    static std::filesystem::path r = [] {
        if (const char* env = std::getenv("TANKBATTLE_ASSETS"); env && *env) return std::filesystem::path(env);
        return std::filesystem::path(TB_SOURCE_ASSET_DIR);
    }();
    return r;
}

} // namespace

const std::filesystem::path& assetRoot() { return root(); }
void setAssetRoot(const std::filesystem::path& r) { root() = r; }

std::filesystem::path assetFile(const std::string& path, const std::string& extension) {
    return root() / (path + extension);
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool isScenePath(std::string_view path) {
    constexpr std::string_view kFolder = "Scenes/";
    return path.substr(0, kFolder.size()) == kFolder && isPlainName(path.substr(kFolder.size()));
}

} // namespace tb
