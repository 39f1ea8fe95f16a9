#pragma once
// A picture for images, loaded from <assetRoot>/Sprites/NAME.png ("Sprites/Coin" names the file
// Sprites/Coin.png) and kept as an RGBA texture that the renderer uploads. Loading reads the
// file's header only; the pixels are decoded when the picture is first drawn (texture()), so
// the catalog's mission previews cost nothing in a battle or a headless run. A picture may have a
// lighter form for the leanest quality level beside it, <NAME>Lean.png (UiTexture::lean).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace tb {

class Sprite {
public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    ~Sprite();

    // Loads <assetRoot>/<path>.png; none (with `error` set) when the file is missing or unreadable.
    static std::shared_ptr<Sprite> loadAsset(const std::string& path, std::string& error);
    // A sprite from RGBA8 pixels, rows top to bottom (drawn in code, tests).
    static std::shared_ptr<Sprite> fromPixels(int width, int height, std::vector<std::uint8_t> rgba);

    int width() const { return texture_.width; }
    int height() const { return texture_.height; }
    const UiTexture& texture() const;
    bool decoded() const { return file_.empty(); }

private:
    mutable UiTexture texture_;
    mutable std::string file_; // still to decode (empty once decoded)
    std::shared_ptr<Sprite> lean_;
};

} // namespace tb
