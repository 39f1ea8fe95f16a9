/*
 * Loads a text resource whole; the reader's error message is dropped, so a caller learns only that
 * loading failed.
 */
#include "platform/core/TextResources.h"

#include "platform/core/AssetPaths.h"
#include "platform/core/FileRead.h"

namespace tb {

std::optional<std::string> loadTextResource(const std::string& path) {
    std::string bytes, error;
    if (!readRegularFile(assetFile("Resources/" + path, ".txt"), bytes, error)) return std::nullopt;
    return bytes;
}

} // namespace tb
