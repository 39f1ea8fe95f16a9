/*
 * Finds a face for each character and rasterises its glyph into one shared coverage atlas. find
 * tries the text faces and then the fallbacks, which are loaded at the first character that needs
 * them; bake draws the chosen glyph at a pixel size and caches where it lies. Font ids are
 * positions in fonts_: 0 regular, 1 bold, 2 and up the fallbacks. Resetting the atlas forgets
 * every baked glyph and raises generation_, so placements obtained earlier must be baked again.
 */
#include "platform/ui/FontLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stb/stb_truetype.h>

#include "platform/core/Log.h"
#include "platform/ui/UiTextures.h"

namespace tb {
namespace {

// Empty pixels kept to the right of and below each glyph, so that filtered sampling does not pick
// up its neighbour.
constexpr int kPadding = 1;
constexpr size_t kMaxMissingReports = 8; // distinct characters logged as missing, then silence

std::string codepointName(char32_t c) {
    char buf[16];
    // At least four digits: 0x41 gives U+0041 and 0x1F600 gives U+1F600.
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

} // namespace

FontLibrary& FontLibrary::instance() {
    static FontLibrary library(defaultFaces());
    return library;
}

FontFaces FontLibrary::defaultFaces() {
    FontFaces faces;
    faces.regular = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
    faces.bold = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0};
    faces.fallbacks = {
        // Chinese (Simplified): face 0 of the collection is WenQuanYi Micro Hei (1 is its monospaced twin).
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
        {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 0},
    };
    faces.fallbackPackage = "fonts-wqy-microhei";
    return faces;
}

FontLibrary::FontLibrary(FontFaces faces) : faces_(std::move(faces)) {
    for (const FontFace* face : {&faces_.regular, &faces_.bold}) {
        auto font = std::make_unique<Font>();
        std::string error;
        if (!font->load(face->path, face->faceIndex, error))
            Log::error("cannot read font " + face->path + ": " + error);
        // Added even when loading failed, because ids 0 and 1 must keep meaning regular and bold.
        fonts_.push_back(std::move(font));
    }
    resetAtlas(1024);
}

// Only the regular face is required; without the bold one, bold text uses the regular face.
bool FontLibrary::ok() const { return fonts_[0]->loaded(); }

int FontLibrary::fallbacksLoaded() const {
    int n = 0;
    for (size_t id = 2; id < fonts_.size(); ++id) n += fonts_[id]->loaded();
    return n;
}

void FontLibrary::loadFallbacks(char32_t firstMissing) const {
    // Set before loading, so the files are tried once even if none can be read.
    fallbacksTried_ = true;
    std::string failures;
    for (const FontFace& face : faces_.fallbacks) {
        auto font = std::make_unique<Font>();
        std::string error;
        if (!font->load(face.path, face.faceIndex, error)) failures += "; " + face.path + ": " + error;
        // Unreadable faces keep their place too, and count as lacking every character.
        fonts_.push_back(std::move(font));
    }
    if (fallbacksLoaded() > 0) {
        Log::info("fonts: fallback faces read for " + codepointName(firstMissing) + " and other characters " +
                  fonts_[0]->path() + " lacks");
        return;
    }
    Log::error("fonts: no fallback font could be read for " + codepointName(firstMissing) +
               " and other characters the text font lacks" + failures + "; install the package " +
               faces_.fallbackPackage + ". Such characters show as boxes.");
}

void FontLibrary::reportMissing(char32_t codepoint) const {
    // Each character is logged once, and the eighth line announces that no more will follow.
    if (reportedMissing_.size() >= kMaxMissingReports ||
        std::find(reportedMissing_.begin(), reportedMissing_.end(), codepoint) != reportedMissing_.end())
        return;
    reportedMissing_.push_back(codepoint);
    bool last = reportedMissing_.size() == kMaxMissingReports;
    Log::error("fonts: no font has " + codepointName(codepoint) + "; it shows as a box" +
               (last ? " (further missing characters are not logged)" : ""));
}

const Font& FontLibrary::primary(bool bold) const { return (bold && fonts_[1]->loaded()) ? *fonts_[1] : *fonts_[0]; }

GlyphRef FontLibrary::find(char32_t codepoint, bool bold) const {
    int first = (bold && fonts_[1]->loaded()) ? 1 : 0;
    auto tryFace = [&](int id) -> GlyphRef {
        const Font& f = *fonts_[id];
        // An empty GlyphRef, with a null font, tells the caller to try the next face.
        if (!f.loaded()) return {};
        int index = f.glyphIndex(codepoint);
        return index ? GlyphRef{&f, index, id} : GlyphRef{};
    };
    if (GlyphRef g = tryFace(first); g.font) return g;
    if (first == 1)
        if (GlyphRef g = tryFace(0); g.font) return g; // regular text does not borrow bold glyphs
    if (!fallbacksTried_ && ok()) loadFallbacks(codepoint);
    for (int id = 2; id < static_cast<int>(fonts_.size()); ++id)
        if (GlyphRef g = tryFace(id); g.font) {
            // There is no separate bold fallback face, so bake has to thicken the glyph itself.
            g.embolden = bold;
            return g;
        }
    // Without any fallback the one line of loadFallbacks already said so.
    if (ok() && (fallbacksLoaded() > 0 || faces_.fallbacks.empty())) reportMissing(codepoint);
    // Glyph 0 is the face's own missing-character shape. `first` matches the face primary picks,
    // so the id and the font agree.
    return GlyphRef{&primary(bold), 0, first};
}

void FontLibrary::resetAtlas(int size) {
    atlas_.width = size;
    atlas_.height = size;
    atlas_.format = UiPixelFormat::Coverage8;
    // Shrinking the vector keeps its block: a new one leaves the larger atlas's memory behind.
    std::vector<std::uint8_t>(static_cast<size_t>(size) * static_cast<size_t>(size), 0).swap(atlas_.pixels);
    // The version marks changed pixels, while generation_ below marks that glyph positions no
    // longer hold.
    atlas_.version = nextUiTextureVersion();
    baked_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++generation_;
}

// Packs glyphs left to right on shelves as high as their tallest glyph. In a 1024-wide atlas with
// shelfX_ at 1000, a glyph 30 wide needs 1000 + 30 + 1 = 1031, so it opens a new shelf below.
// False means there is no room; nothing already placed is moved.
bool FontLibrary::allocate(int w, int h, int& x, int& y) {
    if (w + kPadding > atlas_.width || h + kPadding > atlas_.height) return false;
    if (shelfX_ + w + kPadding > atlas_.width) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > atlas_.height) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return true;
}

// The result points into baked_, so it must not be used after a later bake resets the atlas. Null
// means an empty reference, a size of 0 or less, or a glyph too big for the atlas.
const BakedGlyph* FontLibrary::bake(const GlyphRef& glyph, int pixelSize) {
    if (!glyph.font || pixelSize <= 0) return nullptr;
    // Packs the glyph index into bits 0-31, the size from bit 32, the embolden flag in bit 55 and
    // the font id from bit 56. Font 2, emboldened, size 16, index 5 gives 0x0280001000000005. A
    // size must stay below 2^23 and an id below 256, or keys would collide.
    std::uint64_t key = (static_cast<std::uint64_t>(glyph.fontId) << 56) |
                        (static_cast<std::uint64_t>(glyph.embolden) << 55) |
                        (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint32_t>(glyph.index);
    if (auto it = baked_.find(key); it != baked_.end()) return &it->second;

    const stbtt_fontinfo& info = glyph.font->info();
    float scale = glyph.font->scaleForEm(static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
    BakedGlyph baked;
    // Emboldening smears the coverage rightwards by about 1/16 em, widening the bitmap as much.
    const int smear = glyph.embolden ? std::max(1, pixelSize / 16) : 0;
    int outlineWidth = x1 - x0;
    // A glyph without an outline, such as a space, stays at width 0 despite the smear. It takes no
    // atlas room but is still cached.
    int w = outlineWidth > 0 ? outlineWidth + smear : 0, h = y1 - y0;
    if (w > 0 && h > 0) {
        int ax = 0, ay = 0;
        if (!allocate(w, h, ax, ay)) {
            // Grow first; at the largest size start over (earlier quads of this frame go stale, which
            // the generation tells the caller).
            const size_t held = baked_.size();
            // Doubles up to kMaxAtlasSize; once there, the side stays the same and the reset only
            // empties the atlas.
            const int side = std::min(atlas_.width * 2, kMaxAtlasSize);
            Log::info("fonts: the glyph atlas is full with " + std::to_string(held) + " glyphs; " +
                      (side > atlas_.width ? "grown to " : "emptied at ") + std::to_string(side) + "x" +
                      std::to_string(side));
            resetAtlas(side);
            // A glyph that does not fit even the fresh atlas is not cached, and by now the others
            // have been dropped.
            if (!allocate(w, h, ax, ay)) return nullptr;
        }
        std::vector<unsigned char> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Drawn outlineWidth wide but with a row stride of w, which leaves the smear columns on
        // the right at zero.
        stbtt_MakeGlyphBitmap(&info, coverage.data(), outlineWidth, h, w, scale, scale, glyph.index);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                unsigned char alpha = 0;
                // Takes the strongest coverage among this pixel and up to `smear` pixels to its
                // left. With an outline 10 wide and a smear of 2, column 11 looks at 11, 10 and 9,
                // and only 9 lies in the outline. Reading from `coverage` rather than from the
                // atlas keeps the smear from building up along the row.
                for (int k = 0; k <= smear && k <= col; ++k)
                    if (col - k < outlineWidth)
                        alpha = std::max(alpha, coverage[static_cast<size_t>(row) * w + (col - k)]);
                atlas_.pixels[static_cast<size_t>(ay + row) * atlas_.width + (ax + col)] = alpha;
            }
        atlas_.version = nextUiTextureVersion();
        baked.offset = glm::vec2(static_cast<float>(x0), static_cast<float>(y0));
        baked.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
        // Read only now, because the atlas may have grown above: x 512 is 0.5 in a 1024 atlas but
        // 0.25 in a 2048 one.
        glm::vec2 texSize(static_cast<float>(atlas_.width), static_cast<float>(atlas_.height));
        baked.uvMin = glm::vec2(static_cast<float>(ax), static_cast<float>(ay)) / texSize;
        baked.uvMax = glm::vec2(static_cast<float>(ax + w), static_cast<float>(ay + h)) / texSize;
    }
    // Inserted last, since a reset on the way here would have cleared it from baked_.
    return &baked_.emplace(key, baked).first->second;
}

} // namespace tb
