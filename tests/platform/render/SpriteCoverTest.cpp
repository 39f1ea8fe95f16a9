#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "platform/render/SpriteCover.h"
#include "platform/render/SpriteResample.h"
#include "platform/render/UiBatches.h"

namespace tb {
namespace {

// A w x h RGBA texture whose alpha is `alpha(x, y)` (white).
template <typename Alpha>
UiTexture texture(int w, int h, Alpha alpha) {
    UiTexture t;
    t.width = w;
    t.height = h;
    t.pixels.resize(static_cast<std::size_t>(w * h * 4), 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.pixels[static_cast<std::size_t>((y * w + x) * 4 + 3)] = alpha(x, y);
    return t;
}

// The stick's ring: clear corners, an opaque rim and a faint fill; and a crosshair: a thin circle
// and a cross on a clear ground.
UiTexture ring() {
    return texture(256, 256, [](int x, int y) -> std::uint8_t {
        const double r = std::hypot(x + 0.5 - 128.0, y + 0.5 - 128.0);
        return r > 127.0 ? 0 : r > 110.0 ? 220 : 46;
    });
}
UiTexture crosshair() {
    return texture(128, 128, [](int x, int y) -> std::uint8_t {
        const double r = std::hypot(x + 0.5 - 64.0, y + 0.5 - 64.0);
        const bool circle = r > 36.0 && r < 42.0, cross = (std::abs(x - 64) < 3 || std::abs(y - 64) < 3) && r < 60.0;
        return circle || cross ? 255 : 0;
    });
}

std::uint8_t alphaAt(const UiTexture& t, int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return t.pixels[static_cast<std::size_t>((y * t.width + x) * 4 + 3)];
}

// Whether the original, sampled bilinearly at the centre of drawn pixel (x, y), has any alpha.
bool bilinearShows(const UiTexture& t, int w, int h, int x, int y) {
    const double u = (x + 0.5) * t.width / w - 0.5, v = (y + 0.5) * t.height / h - 0.5;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (alphaAt(t, x0 + dx, y0 + dy) > 0) return true;
    return false;
}

// Every drawn pixel with any alpha lies in exactly one rectangle, every rectangle inside the
// drawn size, whichever way the sprite is sampled and wherever it lands on the screen's blocks;
// a thin sprite is covered by clearly fewer pixels than its quad, and a round one by no more.
TEST(SpriteCover, CoversEveryPixelThatShowsOnceAndLeavesOutTheClear) {
    const UiTexture round = ring(), thin = crosshair();
    struct Case {
        const char* what;
        const UiTexture* t;
        int w, h;
        double maxShare; // of the quad's pixels
    } cases[] = {
        {"ring enlarged", &round, 280, 280, 1.0},   {"ring at its size", &round, 256, 256, 1.0},
        {"ring shrunk", &round, 200, 200, 1.0},     {"ring squashed", &round, 61, 33, 1.0},
        {"crosshair shrunk", &thin, 104, 104, 0.7}, {"crosshair enlarged", &thin, 150, 150, 0.7},
    };
    for (const Case& c : cases)
        for (const glm::ivec2 phase : {glm::ivec2(0), glm::ivec2(1, 3), glm::ivec2(-2, 7)}) {
            const std::vector<CoverRect> cover = spriteCover(*c.t, c.w, c.h, phase);
            std::vector<int> hits(static_cast<std::size_t>(c.w * c.h), 0);
            for (const CoverRect& r : cover) {
                ASSERT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= c.w && r.y1 <= c.h && r.x0 < r.x1 && r.y0 < r.y1)
                    << c.what;
                // Edges inside the quad lie on the screen's 4x4 blocks.
                for (const auto& [at, size, shift] : {std::tuple{r.x0, c.w, phase.x}, std::tuple{r.x1, c.w, phase.x},
                                                      std::tuple{r.y0, c.h, phase.y}, std::tuple{r.y1, c.h, phase.y}})
                    if (at > 0 && at < size) {
                        EXPECT_EQ(((at + shift) % 4 + 4) % 4, 0) << c.what << " edge " << at;
                    }
                for (int y = r.y0; y < r.y1; ++y)
                    for (int x = r.x0; x < r.x1; ++x) hits[static_cast<std::size_t>(y * c.w + x)]++;
            }
            const std::vector<std::uint8_t> copy = resampleSprite(c.t->pixels, c.t->width, c.t->height, c.w, c.h);
            ASSERT_EQ(copy.size(), static_cast<std::size_t>(c.w * c.h * 4));
            int covered = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const int n = hits[static_cast<std::size_t>(y * c.w + x)];
                    ASSERT_LE(n, 1) << c.what << ": drawn twice at " << x << "," << y;
                    covered += n;
                    if (n == 1) continue;
                    ASSERT_EQ(copy[static_cast<std::size_t>((y * c.w + x) * 4 + 3)], 0)
                        << c.what << " copy at " << x << "," << y;
                    ASSERT_FALSE(bilinearShows(*c.t, c.w, c.h, x, y)) << c.what << " filtered at " << x << "," << y;
                }
            EXPECT_LE(covered, c.maxShare * c.w * c.h) << c.what;
            EXPECT_LT(cover.size(), 40u) << c.what << ": a few quads, not one a row";
        }
}

TEST(SpriteCover, OpaqueClearCoverageAndMissingPixels) {
    const UiTexture opaque = texture(16, 8, [](int, int) -> std::uint8_t { return 255; });
    EXPECT_EQ(spriteCover(opaque, 40, 20), (std::vector<CoverRect>{{0, 0, 40, 20}})) << "one quad, as before";
    const UiTexture clear = texture(16, 8, [](int, int) -> std::uint8_t { return 0; });
    EXPECT_TRUE(spriteCover(clear, 40, 20).empty());
    EXPECT_TRUE(spriteCover(opaque, 0, 20).empty());

    // One byte a pixel: a lone dot in the middle of a clear square.
    UiTexture dot;
    dot.width = dot.height = 32;
    dot.format = UiPixelFormat::Coverage8;
    dot.pixels.assign(32 * 32, 0);
    dot.pixels[16 * 32 + 16] = 9;
    const std::vector<CoverRect> cover = spriteCover(dot, 32, 32);
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_TRUE(cover[0].x0 <= 16 && cover[0].x1 > 16 && cover[0].y0 <= 16 && cover[0].y1 > 16);
    EXPECT_LE((cover[0].x1 - cover[0].x0) * (cover[0].y1 - cover[0].y0), 16 * 16);

    // A texture without its pixels is drawn as white by the renderer: all of it.
    UiTexture empty;
    empty.width = empty.height = 64;
    EXPECT_EQ(spriteCover(empty, 10, 10), (std::vector<CoverRect>{{0, 0, 10, 10}}));
}

// Drawn on screen, a steady sprite is its cover's quads (from the second build at that size),
// with the uvs of the whole quad where they meet; a size new this build is one quad.
TEST(SpriteCover, ScreenSpritesAreDrawnAsTheirCover) {
    const UiTexture round = crosshair();
    UiQuad q;
    q.texture = &round;
    q.min = {60, 380};
    q.max = {340, 660};
    UiDrawList list;
    list.batches.push_back({});
    list.batches[0].quads = {q};
    UiBatches batches;
    ASSERT_EQ(batches.build(list, {1, 1}), 1);
    EXPECT_EQ(batches.vertices.size(), 6u) << "a new size: the whole quad";
    ASSERT_EQ(batches.build(list, {1, 1}), 1);
    const std::vector<CoverRect> cover = spriteCover(round, 280, 280, {60, 380});
    ASSERT_GT(cover.size(), 1u);
    ASSERT_EQ(batches.vertices.size(), cover.size() * 6);
    ASSERT_EQ(batches.segments.size(), 1u);
    EXPECT_EQ(batches.segments[0].sprite, glm::ivec2(280));
    for (const UiVertex& v : batches.vertices) {
        // Each corner's uv is where it lies on the whole quad.
        EXPECT_NEAR(v.uv[0], (v.position[0] - 60.0f) / 280.0f, 1e-5f);
        EXPECT_NEAR(v.uv[1], (v.position[1] - 380.0f) / 280.0f, 1e-5f);
        EXPECT_GE(v.position[0], 60.0f);
        EXPECT_LE(v.position[1], 660.0f);
    }
    EXPECT_EQ(batches.covered, 1);
    // One quad, as before: at half a pixel (every pixel centre sits on an edge between texels,
    // where the rectangles' sums could pick another texel than the whole quad's), and filtered
    // (mirrored here).
    struct OneQuad {
        const char* what;
        glm::vec2 lo, hi, uvMin, uvMax;
    } oneQuad[] = {{"half a pixel", {60.5f, 380}, {340.5f, 660}, {0, 0}, {1, 1}},
                   {"mirrored", {60, 380}, {340, 660}, {1, 0}, {0, 1}}};
    for (const OneQuad& c : oneQuad) {
        UiQuad& drawn = list.batches[0].quads[0];
        drawn.min = c.lo;
        drawn.max = c.hi;
        drawn.uvMin = c.uvMin;
        drawn.uvMax = c.uvMax;
        batches.build(list, {1, 1});
        batches.build(list, {1, 1});
        EXPECT_EQ(batches.vertices.size(), 6u) << c.what;
        EXPECT_EQ(batches.covered, 0) << c.what;
    }
}

} // namespace
} // namespace tb
