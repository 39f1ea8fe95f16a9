#include "platform/core/TextResources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/AssetPaths.h"

namespace tb {

std::optional<std::string> loadTextResource(const std::string& path) {
    std::filesystem::path file = assetFile("Resources/" + path, ".txt");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace tb
