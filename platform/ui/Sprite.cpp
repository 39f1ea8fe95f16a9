/*
 * Makes sprites from pixels in memory or from PNG files, whose decoding is put off. loadAsset
 * records the size and the file name; the first texture() call decodes, then clears file_, so
 * later calls return the stored pixels. Both steps take a new texture version, which tells the
 * renderer to upload again.
 */
#include "platform/ui/Sprite.h"

#include <filesystem>
#include <string_view>

#include <stb/stb_image.h>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/ui/UiTextures.h"

namespace tb {

Sprite::~Sprite() { forgetUiTexture(&texture_); }

std::shared_ptr<Sprite> Sprite::fromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // Four bytes a pixel, so 2 x 2 needs exactly 16. Widened before multiplying so that large
    // sizes do not overflow int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_.width = width;
    sprite->texture_.height = height;
    sprite->texture_.pixels = std::move(rgba);
    sprite->texture_.version = nextUiTextureVersion();
    return sprite;
}

std::shared_ptr<Sprite> Sprite::loadAsset(const std::string& path, std::string& error) {
    std::string file = assetFile(path, ".png").string();
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels) || w <= 0 || h <= 0) {
        const char* reason = stbi_failure_reason();
        error =
            "sprite " + path + ": cannot read " + file + (reason ? std::string(" (") + reason + ")" : std::string());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture_.width = w;
    sprite->texture_.height = h;
    sprite->texture_.version = nextUiTextureVersion();
    sprite->file_ = std::move(file);
    constexpr std::string_view kLean = "Lean";
    const std::string leanPath = path + std::string(kLean);
    // The suffix test ends the recursion: "Sprites/Coin" looks for "Sprites/CoinLean", which looks
    // no further. A lean picture that fails to load is logged and the full one still returned.
    if (!path.ends_with(kLean) && std::filesystem::exists(assetFile(leanPath, ".png"))) {
        std::string leanError;
        sprite->lean_ = loadAsset(leanPath, leanError);
        if (!sprite->lean_) Log::error(leanError);
    }
    return sprite;
}

const UiTexture& Sprite::texture() const {
    if (file_.empty()) return texture_;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file_.c_str(), &w, &h, &channels, 4);
    if (pixels && w == texture_.width && h == texture_.height) {
        texture_.pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    } else {
        // Changed or broken since it was found: drawn as nothing rather than as something else.
        const char* reason = stbi_failure_reason();
        Log::error("sprite " + file_ + ": cannot decode" + (reason ? std::string(" (") + reason + ")" : std::string()));
        // Transparent pixels at the recorded size keep width() and height() true; as file_ is
        // cleared below, the failure is logged once and not retried.
        texture_.pixels.assign(static_cast<size_t>(texture_.width) * static_cast<size_t>(texture_.height) * 4, 0);
    }
    if (pixels) stbi_image_free(pixels);
    // Points into the sprite that lean_ owns, so it stays valid as long as this one lives.
    if (lean_) texture_.lean = &lean_->texture();
    texture_.version = nextUiTextureVersion();
    file_.clear();
    return texture_;
}

} // namespace tb
