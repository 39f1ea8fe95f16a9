#include "platform/ui/Sprite.h"

#include <stb/stb_image.h>

#include "platform/core/AssetPaths.h"
#include "platform/ui/UiTextures.h"

namespace tb {

Sprite::~Sprite() { forgetUiTexture(&texture_); }

std::shared_ptr<Sprite> Sprite::fromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_.width = width;
    sprite->texture_.height = height;
    sprite->texture_.rgba = std::move(rgba);
    sprite->texture_.version = nextUiTextureVersion();
    return sprite;
}

std::shared_ptr<Sprite> Sprite::loadAsset(const std::string& path, std::string& error) {
    std::string file = assetFile(path, ".png").string();
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error =
            "sprite " + path + ": cannot read " + file + (reason ? std::string(" (") + reason + ")" : std::string());
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return fromPixels(w, h, std::move(rgba));
}

} // namespace tb
