/*
 * Checks layer names, ignored layer pairs and gravity in three situations: the settings of the
 * project, a default-constructed object, and documents parsed from JSON. The project settings are
 * read both directly and through the static Physics functions, so the two views have to agree. No
 * runtime or physics system is created, because these are plain lookups on settings data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSettings.h"

namespace tb {
namespace {

TEST(PhysicsSettings, TheProjectFileNamesTheGameLayersAndKeepsShellsApart) {
    const PhysicsSettings& s = PhysicsSettings::project();
    struct Named {
        int layer;
        const char* name;
    };
    for (Named n :
         {Named{0, "Default"}, Named{1, "TransparentFX"}, Named{2, "Ignore Raycast"}, Named{4, "Water"}, Named{5, "UI"},
          Named{8, "Players"}, Named{9, "Shells"}, Named{10, "Environment"}, Named{11, "Triggers"}}) {
        EXPECT_EQ(s.layerName(n.layer), n.name);
        EXPECT_EQ(Physics::layerFromName(n.name), n.layer);
    }
    // A name that belongs to no layer gives -1 rather than falling back to layer 0, which is a
    // real layer.
    EXPECT_EQ(Physics::layerFromName("Nowhere"), -1);
    EXPECT_EQ(Physics::layerFromName(""), -1);
    EXPECT_EQ(Physics::layerName(3), "");
    EXPECT_EQ(Physics::layerName(40), "");
    // An unknown name adds no bit and does not spoil the rest: bits 8 and 10 give 256 + 1024 =
    // 1280.
    EXPECT_EQ(Physics::layerMask({"Players", "Environment", "Nowhere"}), (1 << 8) | (1 << 10));
    EXPECT_FALSE(Physics::layersCollide(9, 9));
    EXPECT_TRUE(Physics::layersCollide(9, 8));
    EXPECT_TRUE(Physics::layersCollide(9, 10));
    EXPECT_TRUE(Physics::layersCollide(8, 8));
    // Collision is the default, so a pair that is not listed as ignored, such as 3 and 31,
    // collides.
    EXPECT_TRUE(Physics::layersCollide(3, 31));
    EXPECT_FLOAT_EQ(s.gravity.y, -9.81f);
}

// The game's layers come from its settings file only; without one the engine names its own and lets
// everything collide.
TEST(PhysicsSettings, TheEngineDefaultsNameNoGameLayer) {
    PhysicsSettings s;
    const char* engineLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    for (int layer = 0; layer < PhysicsSettings::kLayerCount; ++layer) {
        const char* expected = layer < static_cast<int>(std::size(engineLayers)) ? engineLayers[layer] : "";
        EXPECT_EQ(s.layerName(layer), expected) << layer;
        // A mask holds one bit per layer, so a full mask means the layer meets all the others and
        // itself.
        EXPECT_EQ(s.collisionMask(layer), 0xFFFFFFFFu) << layer;
    }
    for (const char* game : {"Players", "Shells", "Environment", "Triggers"})
        EXPECT_EQ(s.layerFromName(game), -1) << game;
    EXPECT_FLOAT_EQ(s.gravity.y, -9.81f);
}

// Pairs are given by name and must clear the bit on both sides, while a layer paired with itself
// clears just its own bit. Here A is layer 1 and B is layer 2.
TEST(PhysicsSettings, ReadsTheIgnoredPairsBothWays) {
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(PhysicsSettings::fromJson(nlohmann::json::parse(R"({"gravity": [0, -5, 0],
        "layers": ["Default", "A", "B"], "ignoreCollisions": [["A", "B"], ["B", "B"]]})"),
                                          s, error))
        << error;
    EXPECT_FALSE(s.layersCollide(1, 2));
    EXPECT_FALSE(s.layersCollide(2, 1));
    EXPECT_FALSE(s.layersCollide(2, 2));
    EXPECT_TRUE(s.layersCollide(1, 1));
    EXPECT_TRUE(s.layersCollide(0, 2));
    // Layer 2 loses bit 1 from the A-B pair and bit 2 from the B-B pair, which leaves 0xFFFFFFF9.
    EXPECT_EQ(s.collisionMask(2), ~((1u << 1) | (1u << 2)));
    EXPECT_FLOAT_EQ(s.gravity.y, -5.0f);
}

// Each text breaks one rule: the root must be an object, gravity needs three numbers, layers must
// be present, layer names must be unique strings, and an ignored pair must hold two known names.
TEST(PhysicsSettings, RejectsMalformedDocuments) {
    const char* bad[] = {
        R"([1, 2])",
        R"({"gravity": [0, 1], "layers": []})",
        R"({"ignoreCollisions": []})",
        R"({"layers": ["A", "A"]})",
        R"({"layers": ["A", 3]})",
        R"({"layers": ["A"], "ignoreCollisions": [["A", "Nope"]]})",
        R"({"layers": ["A"], "ignoreCollisions": [["A"]]})",
    };
    for (const char* text : bad) {
        // Fresh objects for each text keep an error message left by an earlier one from passing
        // the check below.
        PhysicsSettings s;
        std::string error;
        EXPECT_FALSE(PhysicsSettings::fromJson(nlohmann::json::parse(text), s, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
} // namespace tb
