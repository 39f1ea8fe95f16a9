/*
 * Checks what the UI hands to the renderer: the scene tests build canvases, images and text with
 * the UiScene helpers, run ui.update(true), then read batches and quads from ui.drawList(). The
 * sprite tests work one step earlier, on how picture files become textures. Two of those write
 * their own PNGs to a temporary folder and point the process-wide asset root at it, so they save
 * the old root first and put it back at the end. In these tests order matters: files are written
 * before loading, and texture() is the call that triggers decoding.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <stb/stb_image_write.h>
#include <unistd.h>

#include "platform/core/AssetPaths.h"
#include "platform/core/Log.h"

#include "platform/core/Screen.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "tests/platform/ui/UiTestScene.h"

namespace tb::uitest {
namespace {

// Adds nothing to UiScene; the separate type only gives these tests their own suite name.
class DrawListTest : public UiScene {};

TEST_F(DrawListTest, ImagesBecomePixelQuadsInDrawOrderWithCanvasesBySortingOrder) {
    Screen::setSize({2560, 1440});
    // Created first but sorted last (3 against 1), so creation order alone cannot produce the
    // expected batch order.
    GameObject* top = canvas("Top", 3);
    GameObject* bottom = canvas("Bottom", 1);
    Image* panel = image("Panel", bottom, 100, 100, 400, 300);
    panel->color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    panel->cornerRadius = 12.0f;
    Image* bar = image("Bar", &panel->gameObject(), 120, 120, 200, 20);
    bar->fillMethod = Image::Horizontal;
    bar->fillAmount = 0.25f;
    Image* ring = image("Ring", top, 0, 0, 50, 50);
    ring->fillMethod = Image::Radial360;
    ring->fillAmount = 2.0f; // clamped
    ring->sprite = Asset<Sprite>(Sprite::fromPixels(1, 1, {255, 255, 255, 255}), "Sprites/Test");

    ui.update(true);
    const UiDrawList& list = ui.drawList();
    ASSERT_EQ(list.batches.size(), 2u);
    const UiBatch& first = list.batches[0];
    ASSERT_EQ(first.quads.size(), 2u); // the lower canvas first, parent before child
    EXPECT_FALSE(first.worldSpace);
    EXPECT_EQ(first.quads[0].min, glm::vec2(100, 100));
    EXPECT_EQ(first.quads[0].max, glm::vec2(500, 400));
    EXPECT_EQ(first.quads[0].color, panel->color);
    // The radius is scaled to 12 x 2 = 24, while the rectangle above keeps the numbers given to
    // image(): 100 + 400 = 500 and 100 + 300 = 400.
    EXPECT_FLOAT_EQ(first.quads[0].cornerRadius, 24.0f); // layout units x scale 2
    EXPECT_EQ(first.quads[0].texture, nullptr);
    EXPECT_EQ(first.quads[1].fill, UiFill::Horizontal);
    EXPECT_FLOAT_EQ(first.quads[1].fillAmount, 0.25f);
    const UiQuad& r = list.batches[1].quads.at(0);
    EXPECT_EQ(r.fill, UiFill::Radial);
    EXPECT_FLOAT_EQ(r.fillAmount, 1.0f);
    // Compared by address: the quad must point at the sprite's own texture, not at a copy with
    // equal pixels.
    EXPECT_EQ(r.texture, &ring->sprite->texture());

    // Hidden, disabled and toggled-off graphics draw nothing; a pressed button draws tinted.
    panel->gameObject().setActive(false);
    auto* button = ring->gameObject().addComponent<Button>();
    button->targetGraphic = ring;
    PointerEventData e;
    // The handler is called directly, so this step does not depend on a hit test finding the ring.
    button->onPointerDown(e);
    ui.update(true);
    // Bar goes with its inactive parent. The emptied canvas still has its batch, which is why the
    // ring stays at index 1.
    EXPECT_EQ(list.batches[0].quads.size(), 0u);
    EXPECT_EQ(list.batches[1].quads.at(0).color, button->pressedColor);
}

TEST_F(DrawListTest, AFullScreenModalBackdropTellsTheRendererTheSceneIsHidden) {
    GameObject* root = canvas("Canvas");
    Image* backdrop = image("Dim", root, 0, 0, 1280, 720);
    struct Case {
        float alpha;
        bool catchesPointers;
        glm::vec4 rect; // x, y, w, h
        bool hides;
    };
    // The first two rows meet every condition: opaque enough, catching pointers and covering the
    // whole 1280 x 720. Each later row differs from one of them in a single condition, so a wrong
    // result points at the rule that broke. The alpha limit is only pinned to somewhere above 0.3
    // and at or below 0.63.
    const Case cases[] = {
        {0.63f, true, {0, 0, 1280, 720}, true},   {1.0f, true, {0, 0, 1280, 720}, true},
        {0.3f, true, {0, 0, 1280, 720}, false},   // the scene shows through
        {0.63f, false, {0, 0, 1280, 720}, false}, // a tint, not a dialog
        {1.0f, true, {0, 0, 1280, 600}, false},   // a strip of scene stays in view
    };
    for (const Case& c : cases) {
        backdrop->color = {0.0f, 0.0f, 0.0f, c.alpha};
        backdrop->raycastTarget = c.catchesPointers;
        auto* rt = backdrop->gameObject().getComponent<RectTransform>();
        rt->sizeDelta = {c.rect.z, c.rect.w};
        ui.update(true);
        EXPECT_EQ(ui.drawList().sceneBehindBackdrop, c.hides) << c.alpha << " " << c.rect.w;
    }
    backdrop->gameObject().setActive(false);
    ui.update(true);
    EXPECT_FALSE(ui.drawList().sceneBehindBackdrop);
}

TEST_F(DrawListTest, TextBecomesGlyphQuadsFromTheAtlasInsideItsBox) {
    ASSERT_TRUE(FontLibrary::instance().ok());
    GameObject* root = canvas("Canvas");
    GameObject* label = element("Label", root, 100, 50, 400, 60);
    auto* text = label->addComponent<Text>();
    text->text = "Hi <color=#ff0000>there</color>";
    text->fontSize = 30;
    text->color = glm::vec4(1, 1, 1, 0.5f);
    ui.update(true);
    const auto& quads = ui.drawList().batches.at(0).quads;
    // Two glyphs for "Hi" and five for "there"; the tag itself must not produce any.
    ASSERT_EQ(quads.size(), 7u); // the space has no bitmap
    for (const UiQuad& q : quads) {
        EXPECT_EQ(q.texture, &FontLibrary::instance().atlas());
        // The box runs from 100 to 100 + 400 = 500 across and from 50 to 50 + 60 = 110 down.
        EXPECT_GE(q.min.x, 100.0f);
        EXPECT_LE(q.max.x, 500.0f);
        EXPECT_GE(q.min.y, 50.0f);
        EXPECT_LE(q.max.y, 110.0f);
        EXPECT_LT(q.uvMin.x, q.uvMax.x);
    }
    EXPECT_EQ(quads[0].color, glm::vec4(1, 1, 1, 0.5f));
    // With no quad for the space, index 2 is the "t" of "there", the first character inside the
    // tag.
    EXPECT_EQ(quads[2].color, glm::vec4(1, 0, 0, 0.5f)); // tag colour, the label's alpha
    // Left to right along one baseline.
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);
}

TEST_F(DrawListTest, WorldCanvasGivesAWorldBatchInCanvasUnits) {
    GameObject* tank = runtime.createObject("Tank");
    GameObject* c = runtime.createObject("Canvas", tank);
    c->addComponent<RectTransform>()->sizeDelta = glm::vec2(200, 40);
    auto* canvasComponent = c->addComponent<Canvas>();
    canvasComponent->renderMode = Canvas::WorldSpace;
    GameObject* bar = runtime.createObject("Bar", c);
    auto* rt = bar->addComponent<RectTransform>();
    rt->anchorMin = glm::vec2(0.0f);
    rt->anchorMax = glm::vec2(0.5f, 1.0f);
    // Zero here means no size beyond the anchors, so the bar is exactly the left half of the
    // canvas at full height.
    rt->sizeDelta = glm::vec2(0.0f);
    bar->addComponent<Image>();
    ui.update(true);
    const UiBatch& b = ui.drawList().batches.at(0);
    EXPECT_TRUE(b.worldSpace);
    EXPECT_EQ(b.model, canvasComponent->worldModel());
    ASSERT_EQ(b.quads.size(), 1u);
    // The canvas's 200 x 40 units are centred on its origin, spanning -100 to 100 and -20 to 20;
    // half the width ends at x = 0.
    EXPECT_EQ(b.quads[0].min, glm::vec2(-100, -20)); // y down: the top edge is -20
    EXPECT_EQ(b.quads[0].max, glm::vec2(0, 20));
    // World canvases do not catch pointers, nor move their elements' transforms.
    EXPECT_EQ(ui.events().raycast({640, 360}), nullptr);
    EXPECT_EQ(bar->transform().localPosition(), glm::vec3(0.0f));
}

TEST_F(DrawListTest, SpriteLoadsFromTheAssetFolderOrReportsTheFile) {
    std::string error;
    Asset<Sprite> missing = Asset<Sprite>::load("Sprites/NoSuchSprite", error);
    EXPECT_FALSE(missing);
    EXPECT_NE(error.find("NoSuchSprite.png"), std::string::npos) << error;
    // A 2 x 2 picture needs 2 x 2 x 4 = 16 bytes; a buffer of the wrong length gives null.
    EXPECT_EQ(Sprite::fromPixels(2, 2, {1, 2, 3}), nullptr);
    auto sprite = Sprite::fromPixels(1, 2, std::vector<std::uint8_t>(8, 255));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->height(), 2);
    // Every texture gets its own version, so the renderer never mistakes one for another.
    EXPECT_NE(sprite->texture().version,
              Sprite::fromPixels(1, 2, std::vector<std::uint8_t>(8, 255))->texture().version);
}

// A sprite's pixels are decoded when it is first drawn: loading knows its size from the header,
// and a file broken in between draws as nothing (with an error), never as stale or foreign pixels.
TEST_F(DrawListTest, SpritePixelsAreDecodedWhenFirstDrawn) {
    const auto saved = assetRoot();
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("sprite_decode_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Sprites");
    // Four RGBA pixels take 16 bytes; the last two lie past the picture and are neither written
    // nor compared. The fully transparent pixel is still red, so the comparison also shows that
    // decoding keeps colour under zero alpha.
    const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 128, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0};
    for (const char* name : {"Good", "Broken"})
        ASSERT_TRUE(stbi_write_png((root / "Sprites" / (std::string(name) + ".png")).c_str(), 2, 2, 4, red.data(), 8));
    setAssetRoot(root);
    std::string error;
    auto good = Sprite::loadAsset("Sprites/Good", error);
    auto broken = Sprite::loadAsset("Sprites/Broken", error);
    ASSERT_TRUE(good && broken) << error;
    EXPECT_EQ(good->width(), 2);
    EXPECT_EQ(good->height(), 2);
    // Must come before the first texture() call, which decodes the pixels.
    EXPECT_FALSE(good->decoded());
    const std::uint32_t before = good->texture().version;
    EXPECT_TRUE(good->decoded());
    EXPECT_EQ(good->texture().pixels, std::vector<std::uint8_t>(red.begin(), red.begin() + 16));
    // Decoding again would have given the texture a new version.
    EXPECT_EQ(good->texture().version, before) << "decoded once";

    // Broken.png was a valid picture when loaded, so its size is already known. The temporary
    // stream closes at the end of this statement, so the new content is in the file before
    // texture() reads it.
    std::ofstream(root / "Sprites" / "Broken.png", std::ios::trunc) << "not a picture";
    LogCapture log;
    const UiTexture& t = broken->texture();
    EXPECT_EQ(t.width, 2);
    // The size from the header still holds, so the substitute is 2 x 2 x 4 = 16 zero bytes.
    EXPECT_EQ(t.pixels, std::vector<std::uint8_t>(16, 0)) << "transparent";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Broken.png"), std::string::npos) << log.lines()[0];
    setAssetRoot(saved);
    std::filesystem::remove_all(root);
}

// A picture's lighter form for the leanest level is the file <name>Lean.png beside it, decoded with
// it; a picture without one has none, a lean picture has no lean form of its own, and a lean file
// that cannot be read is reported while the picture itself still loads.
TEST_F(DrawListTest, ASpritesLeanFormIsTheLeanFileBesideIt) {
    const auto saved = assetRoot();
    const auto root = std::filesystem::temp_directory_path() / ("sprite_lean_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Sprites");
    // The two pictures share a size but no byte value, so mixing them up cannot go unnoticed.
    const std::vector<std::uint8_t> full(4 * 4, 200), lean = {0, 0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 9, 9, 9, 9};
    for (const auto& [name, pixels] : {std::pair{"Ring", &full}, std::pair{"RingLean", &lean}, std::pair{"Plain", &full},
                                       std::pair{"Odd", &full}})
        ASSERT_TRUE(stbi_write_png((root / "Sprites" / (std::string(name) + ".png")).c_str(), 2, 2, 4, pixels->data(), 8));
    std::ofstream(root / "Sprites" / "OddLean.png") << "not a picture";
    setAssetRoot(root);
    std::string error;
    // Capturing starts before the loads, so an error counts whether it comes from loading or from
    // the first texture() call.
    LogCapture log;
    auto ring = Sprite::loadAsset("Sprites/Ring", error);
    auto plain = Sprite::loadAsset("Sprites/Plain", error);
    // Loaded by its own name, the lean file is an ordinary picture, and no RingLeanLean.png exists
    // beside it.
    auto leanAlone = Sprite::loadAsset("Sprites/RingLean", error);
    auto odd = Sprite::loadAsset("Sprites/Odd", error);
    ASSERT_TRUE(ring && plain && leanAlone && odd) << error;
    // An ASSERT, because the next check dereferences the pointer.
    ASSERT_NE(ring->texture().lean, nullptr);
    EXPECT_EQ(ring->texture().lean->pixels, lean);
    EXPECT_EQ(ring->texture().pixels, full);
    EXPECT_EQ(plain->texture().lean, nullptr);
    EXPECT_EQ(leanAlone->texture().lean, nullptr);
    EXPECT_EQ(odd->texture().lean, nullptr);
    EXPECT_EQ(odd->texture().pixels, full);
    // One line for four sprites: a lean file that does not exist is no error, and asking Odd for
    // its texture twice does not repeat the report.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("OddLean.png"), std::string::npos) << log.lines()[0];
    setAssetRoot(saved);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tb::uitest
