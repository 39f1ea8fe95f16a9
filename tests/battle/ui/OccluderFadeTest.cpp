// The sight line test of the occluder fade: a ray from the tank back along the view against the
// box of a drawn part, in the part's own placement (moved, turned, offset, sized).
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "battle/OccluderFade.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/MeshRenderer.h"

namespace tb {
namespace {

TEST(OccluderFade, SightLinesAgainstAPartsBox) {
    Runtime runtime;
    GameObject* house = runtime.createObject("House");
    house->transform().setPosition({-12.0f, 1.5f, -24.0f});
    auto* body = house->addComponent<MeshRenderer>();
    body->size = {10.0f, 3.0f, 8.0f};
    const glm::vec3 back = glm::normalize(glm::vec3(0.0f, 0.848f, -0.53f)); // towards a camera in the south, above
    struct Case {
        const char* name;
        glm::vec3 from;
        bool hit;
    } cases[] = {
        {"right behind the north wall, low", {-12.0f, 0.5f, -19.5f}, true},
        {"further north the line clears the roof", {-12.0f, 1.0f, -17.0f}, false},
        {"beside the east wall", {-5.4f, 1.0f, -20.8f}, false},
        {"south of the house, in front of it", {-12.0f, 1.0f, -29.0f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(OccluderFade::rayHitsBox(*body, c.from, back, 90.0f), c.hit) << c.name;

    // Turned a quarter, the long side runs north-south.
    house->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_TRUE(OccluderFade::rayHitsBox(*body, {-12.0f, 0.5f, -19.0f + 1.0f - 1.0f - 0.5f}, back, 90.0f));
    EXPECT_FALSE(OccluderFade::rayHitsBox(*body, {-7.5f, 0.5f, -22.0f}, back, 90.0f));
}

} // namespace
} // namespace tb
