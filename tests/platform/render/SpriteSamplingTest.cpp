/*
 * Checks in two layers how a UI sprite keeps its sharpness: first the pixels resampleSprite
 * returns, then the choice UiBatches::build makes for each quad between nearest sampling, a scaled
 * copy and filtering. The batching tests put quads in a UiDrawList, build it once and read the
 * resulting segments, whose `nearest`, `sprite` and `texture` hold the decision. Their textures
 * have sizes but no pixels, so the expected results follow from quad size, uvs and pixel scale
 * alone.
 */
#include <gtest/gtest.h>

#include "platform/render/SpriteResample.h"
#include "platform/render/UiBatches.h"

namespace tb {
namespace {

// A vector rather than an array, so a pixel can be appended to an image and also compared whole
// with a slice of the output.
std::vector<std::uint8_t> pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }

// Equal sizes must give the bytes back unchanged, so any filtering at scale 1 would fail here. The
// flat image catches weights that don't sum to one, or rounding that drifts, even by a single step
// in one channel.
TEST(SpriteResample, SameSizeIsACopyAndFlatStaysFlat) {
    std::vector<std::uint8_t> src;
    for (int i = 0; i < 12; ++i) {
        auto p = pixel(static_cast<std::uint8_t>(i * 20), 7, static_cast<std::uint8_t>(255 - i), 255);
        src.insert(src.end(), p.begin(), p.end());
    }
    EXPECT_EQ(resampleSprite(src, 4, 3, 4, 3), src);

    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 256 * 256; ++i) {
        auto p = pixel(200, 40, 90, 128);
        flat.insert(flat.end(), p.begin(), p.end());
    }
    // Enlarged, shrunk, reduced to a single pixel, and stretched across while squashed down, so
    // the two axes scale in opposite directions.
    for (auto [w, h] : {std::pair{280, 280}, std::pair{61, 61}, std::pair{1, 1}, std::pair{300, 17}}) {
        auto out = resampleSprite(flat, 256, 256, w, h);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < out.size(); i += 4)
            ASSERT_EQ(std::vector<std::uint8_t>(out.begin() + i, out.begin() + i + 4), pixel(200, 40, 90, 128))
                << w << "x" << h << " at " << i / 4;
    }
}

TEST(SpriteResample, ShrinkingAveragesAndTransparencyDoesNotTint) {
    // 2 x 1: opaque white next to a fully transparent black texel, shrunk to one pixel.
    std::vector<std::uint8_t> src = {255, 255, 255, 255, 0, 0, 0, 0};
    auto out = resampleSprite(src, 2, 1, 1, 1);
    ASSERT_EQ(out.size(), 4u);
    // Colour has to be weighted by alpha: (255 * 255 + 0 * 0) / 255 = 255. A plain average would
    // give about 128 and leave a grey fringe around the sprite.
    EXPECT_EQ(out[0], 255) << "colour of the visible texel only";
    EXPECT_EQ(out[1], 255);
    EXPECT_NEAR(out[3], 128, 1) << "half covered";
    // 4 x 1 stripes (black, white, black, white) halved: every pixel mid grey, none lost.
    src = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    out = resampleSprite(src, 4, 1, 2, 1);
    ASSERT_EQ(out.size(), 8u);
    // An even average of one black and one white texel is 127.5. The tolerance leaves room for
    // filter weights that aren't even, yet still rejects picking a single texel, which would give
    // 0 or 255.
    EXPECT_NEAR(out[0], 128, 32);
    EXPECT_NEAR(out[4], 128, 32);
    EXPECT_TRUE(resampleSprite(src, 4, 1, 0, 1).empty());
    // 5 x 1 needs 20 bytes and `src` holds 16; the result is empty instead of a read past the end.
    EXPECT_TRUE(resampleSprite(src, 5, 1, 2, 1).empty()) << "too few bytes";
}

// Which screen quads are drawn texel for pixel: glyphs at their size as they are, whole sprites
// at another size from a scaled copy, everything else filtered.
TEST(UiBatchesSampling, TexelForPixelWherePossible) {
    UiTexture atlas, sprite;
    atlas.width = atlas.height = 1024;
    sprite.width = sprite.height = 256;
    auto quad = [](const UiTexture* t, glm::vec2 lo, glm::vec2 hi, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
        UiQuad q;
        q.texture = t;
        q.min = lo;
        q.max = hi;
        q.uvMin = uv0;
        q.uvMax = uv1;
        return q;
    };
    // A glyph is a 20 x 30 texel part of the 1024 atlas. Drawn 20 x 30 pixels it is nearest even
    // from x = 10.3; on the doubled drawable it covers 40 x 60 pixels and, not being a whole
    // sprite, is filtered.
    const glm::vec2 g0(0.0f), g1(20.0f / 1024.0f, 30.0f / 1024.0f);
    struct Case {
        const char* what;
        UiQuad q;
        glm::vec2 pixelsPerUnit;
        bool nearest;
        // Size in pixels of the scaled copy to draw from, {0, 0} when the texture itself is used.
        // It is the quad's size times the pixel scale: 100 x 50 at 1.5 gives 150 x 75.
        glm::ivec2 sprite;
    } cases[] = {
        {"glyph at its size", quad(&atlas, {10.3f, 5}, {30.3f, 35}, g0, g1), {1, 1}, true, {0, 0}},
        {"glyph on a doubled drawable", quad(&atlas, {10, 5}, {30, 35}, g0, g1), {2, 2}, false, {0, 0}},
        {"sprite at its size", quad(&sprite, {0, 0}, {256, 256}), {1, 1}, true, {0, 0}},
        {"sprite enlarged", quad(&sprite, {60, 380}, {340, 660}), {1, 1}, true, {280, 280}},
        {"sprite on a scaled drawable", quad(&sprite, {0, 0}, {100, 50}), {1.5f, 1.5f}, true, {150, 75}},
        {"mirrored sprite", quad(&sprite, {0, 0}, {100, 100}, {1, 0}, {0, 1}), {1, 1}, false, {0, 0}},
        {"no pixel scale given", quad(&sprite, {0, 0}, {100, 100}), {0, 0}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        UiDrawList list;
        UiBatch b;
        b.quads = {c.q};
        list.batches.push_back(b);
        // A new object per case, because UiBatches remembers sprite sizes from one build to the
        // next.
        UiBatches batches;
        ASSERT_EQ(batches.build(list, c.pixelsPerUnit), 1) << c.what;
        ASSERT_EQ(batches.segments.size(), 1u);
        EXPECT_EQ(batches.segments[0].nearest, c.nearest) << c.what;
        EXPECT_EQ(batches.segments[0].sprite, c.sprite) << c.what;
    }

    // World-space canvases keep the filter; quads sampled differently never share a run.
    UiDrawList list;
    UiBatch world;
    world.worldSpace = true;
    world.quads = {quad(&sprite, {0, 0}, {256, 256})};
    UiBatch screen;
    screen.quads = {quad(&sprite, {0, 0}, {256, 256}), quad(&sprite, {0, 0}, {128, 128}),
                    quad(&sprite, {300, 0}, {428, 128})};
    list.batches = {world, screen};
    UiBatches batches;
    // Four quads go in but three segments come out, since the two 128 x 128 sprites share one. Its
    // count is in vertices, six a quad, hence 12.
    ASSERT_EQ(batches.build(list, {1, 1}), 4);
    ASSERT_EQ(batches.segments.size(), 3u);
    EXPECT_FALSE(batches.segments[0].nearest);
    EXPECT_EQ(batches.segments[1].sprite, glm::ivec2(0));
    EXPECT_EQ(batches.segments[2].sprite, glm::ivec2(128));
    EXPECT_EQ(batches.segments[2].count, 12) << "two sprites of one size, one run";
}

// The leanest level draws screen sprites from their lighter form where they have one; world
// canvases and sprites without one keep theirs.
TEST(UiBatchesSampling, LeanSpritesOnTheScreenOnly) {
    UiTexture full, lean, plain;
    full.width = full.height = lean.width = lean.height = plain.width = plain.height = 64;
    // A plain pointer to a local, so `lean` must outlive the builds below.
    full.lean = &lean;
    UiQuad q;
    q.min = {0, 0};
    q.max = {100, 100};
    UiDrawList list;
    UiBatch world, screen;
    world.worldSpace = true;
    q.texture = &full;
    world.quads = {q};
    screen.quads = {q};
    // The batches hold copies of `q`, so changing its texture here leaves the quads already added
    // on `full`.
    q.texture = &plain;
    screen.quads.push_back(q);
    list.batches = {world, screen};
    for (const bool leanest : {false, true}) {
        UiBatches batches;
        // Set before build, which picks the texture for each segment.
        batches.leanSprites = leanest;
        ASSERT_EQ(batches.build(list, {1, 1}), 3);
        ASSERT_EQ(batches.segments.size(), 3u);
        EXPECT_EQ(batches.segments[0].texture, &full) << "world";
        EXPECT_EQ(batches.segments[1].texture, leanest ? &lean : &full);
        EXPECT_EQ(batches.segments[2].texture, &plain);
    }
}

} // namespace
} // namespace tb
