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

} // namespace tb
