/*
 * Builds a tank with a world canvas from JSON and instantiates it twice, to check that references
 * written as text end up inside each copy. The document goes through SceneFile::build into a
 * Prefab, and Runtime::instantiate makes both tanks from it. Changing one slider must leave the
 * other alone, while both images point at one sprite. A final UI update fills the draw list, which
 * shows where each canvas landed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Prefab.h"
#include "platform/core/SceneFile.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "tests/platform/ui/UiTestScene.h"

namespace tb::uitest {
namespace {

class TemplateTest : public UiScene {};

// A tank's health bar as a template: a world canvas with a slider whose fill is its own child.
TEST_F(TemplateTest, UiComponentsLoadFromFilesAndInstancesKeepTheirOwnReferences) {
    // References are a path from the root object, then # and a component type. That is how
    // fillRect and targetGraphic can name two different components on the same Fill object.
    nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Tank", "children": [
        {"name": "Canvas", "position": [0, 2, 0], "components": [
           {"type": "RectTransform", "sizeDelta": [200, 30]},
           {"type": "Canvas", "renderMode": 1, "worldUnitsPerPixel": 0.02}],
         "children": [
           {"name": "HealthSlider", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100,
               "fillRect": "Tank/Canvas/HealthSlider/Fill#RectTransform", "targetGraphic": "Tank/Canvas/HealthSlider/Fill#Image"}],
            "children": [
              {"name": "Fill", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 {"type": "Image", "color": [0.2, 0.9, 0.3, 1], "sprite": "Sprites/Panel", "cornerRadius": 4}]},
              {"name": "Label", "components": [
                 {"type": "RectTransform"},
                 {"type": "Text", "text": "<color=#ff0000>HP</color>", "fontSize": 18, "alignment": 4}]}]}]}]}]})");
    SceneFile::Loaded loaded;
    std::string error;
    ASSERT_TRUE(SceneFile::build(doc, "tank.json", loaded, error)) << error;
    Prefab prefab;
    // The built objects move into the prefab here, so loaded.objects is not to be used afterwards.
    prefab.adopt(std::move(loaded.objects), "Prefabs/TestTank");

    GameObject* a = runtime.instantiate(prefab, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    GameObject* b = runtime.instantiate(prefab, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    // This path starts below the instance's own transform, so it leaves out the leading Tank that
    // the references in the JSON carry.
    auto* sliderA = a->transform().find("Canvas/HealthSlider")->gameObject().getComponent<Slider>();
    auto* sliderB = b->transform().find("Canvas/HealthSlider")->gameObject().getComponent<Slider>();
    ASSERT_TRUE(sliderA && sliderB);
    EXPECT_FLOAT_EQ(sliderA->value(), 100.0f);
    sliderA->setValue(25.0f);
    EXPECT_FLOAT_EQ(sliderB->value(), 100.0f);
    // Each instance's fill is its own.
    RectTransform* fillA = sliderA->fillRect.get();
    RectTransform* fillB = sliderB->fillRect.get();
    ASSERT_TRUE(fillA && fillB);
    EXPECT_TRUE(fillA->transform().isChildOf(a->transform()));
    EXPECT_TRUE(fillB->transform().isChildOf(b->transform()));
    // 25 in the range 0 to 100 is a quarter, and the slider writes that fraction to the fill's
    // right anchor.
    EXPECT_FLOAT_EQ(fillA->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(fillB->anchorMax.x, 1.0f);
    // The canvas is 200 wide and the fill's sizeDelta is zero, so its width is the anchor span
    // alone: 0.25 * 200 = 50.
    EXPECT_EQ(fillA->layoutRect().size().x, 50.0f);
    // The sprite came from the asset folder and is shared.
    auto* imageA = fillA->getComponent<Image>();
    ASSERT_TRUE(imageA->sprite);
    EXPECT_GT(imageA->sprite->width(), 0);
    EXPECT_EQ(imageA->sprite.get(), fillB->getComponent<Image>()->sprite.get());
    EXPECT_EQ(sliderA->targetGraphic.get(), imageA);

    // Both canvases draw, each placed by its own tank.
    ui.update(true);
    ASSERT_EQ(ui.drawList().batches.size(), 2u);
    // Column 3 of a glm matrix holds the translation. Taking the minimum and maximum keeps the
    // check independent of which tank is drawn first.
    float xA = ui.drawList().batches[0].model[3].x, xB = ui.drawList().batches[1].model[3].x;
    EXPECT_NEAR(std::min(xA, xB), 0.0f, 1e-4f);
    EXPECT_NEAR(std::max(xA, xB), 10.0f, 1e-4f);
    EXPECT_NEAR(ui.drawList().batches[0].model[3].y, 2.0f, 1e-4f);
}

} // namespace
} // namespace tb::uitest
