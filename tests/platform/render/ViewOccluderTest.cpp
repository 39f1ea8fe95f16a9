// The view occluder and the fog reach, on the battle's camera: orthographic, tilted down 58 degrees,
// 80 units from the point it looks at (as the mission scenes place it).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/FogReach.h"
#include "platform/render/RenderCamera.h"
#include "platform/render/ViewOccluder.h"

namespace tb {
namespace {

RenderCamera battleCamera(glm::vec3 lookAt, float orthoSize = 17.5f, Projection projection = Projection::Orthographic,
                          float distance = 80.0f) {
    RenderCamera cam;
    cam.projection = projection;
    cam.rotation = glm::angleAxis(glm::radians(58.0f), glm::vec3(1, 0, 0));
    cam.position = lookAt - cam.forward() * distance;
    cam.orthoSize = orthoSize;
    cam.nearPlane = 0.3f;
    cam.farPlane = 220.0f;
    return cam;
}

OccluderView viewOf(const RenderCamera& cam) {
    return {CameraMath::viewProjection(cam, {1280, 720}), cam.projection == Projection::Orthographic, cam.position,
            cam.forward()};
}

// A unit box scaled and placed as the mission scenes do (a box mesh is -0.5..0.5).
glm::mat4 boxAt(glm::vec3 centre, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1.0f), centre), size); }
const glm::vec3 kLo(-0.5f), kHi(0.5f);

void worldBox(const glm::mat4& model, glm::vec3& lo, glm::vec3& hi) {
    lo = glm::vec3(model * glm::vec4(kLo, 1.0f));
    hi = glm::vec3(model * glm::vec4(kHi, 1.0f));
}

// The map of mission 1: ground 76 x 76 with its top at y = 0, the apron under it reaching 60 further.
// The view (17.5 high, 16:9) spans 62 across and 41 along the ground.
const glm::mat4 kGround = boxAt({0, -0.5f, 0}, {76, 1, 76});
const glm::mat4 kApron = boxAt({0, -0.56f, 0}, {196, 1, 196});

TEST(ViewOccluder, TheGroundHidesTheApronWhereItCoversTheView) {
    enum class Hides { All, BelowAnEdge, Nothing };
    struct Case {
        const char* name;
        glm::vec3 lookAt;
        Hides hides;
    } cases[] = {
        {"the map's middle", {0, 0, 0}, Hides::All},
        {"towards the north-east", {5, 0, 15}, Hides::All},
        {"the south edge in view", {0, 0, -25}, Hides::BelowAnEdge},
        {"the east edge in view", {12, 0, 0}, Hides::BelowAnEdge},
        // Past two edges the rest of the view is no rectangle: the face is no use then.
        {"a corner in view", {20, 0, -25}, Hides::Nothing},
    };
    glm::vec3 apronLo, apronHi, tankLo, tankHi;
    worldBox(kApron, apronLo, apronHi);
    for (const Case& c : cases) {
        const RenderCamera cam = battleCamera(c.lookAt);
        const ViewOccluder ground = ViewOccluder::fromBox(kGround, kLo, kHi, viewOf(cam));
        if (c.hides == Hides::Nothing) {
            EXPECT_FALSE(ground.valid()) << c.name;
            EXPECT_FALSE(ground.behind(apronLo, apronHi)) << c.name;
            continue;
        }
        const bool covers = c.hides == Hides::All;
        ASSERT_TRUE(ground.valid()) << c.name;
        EXPECT_EQ(ground.coversView(), covers) << c.name;
        EXPECT_NEAR(ground.plane().y, 1.0f, 1e-4f) << c.name << ": the top face";
        EXPECT_TRUE(ground.behind(apronLo, apronHi)) << c.name;
        worldBox(boxAt(c.lookAt + glm::vec3(0, 0.5f, 0), {2, 1, 3}), tankLo, tankHi);
        EXPECT_FALSE(ground.behind(tankLo, tankHi)) << c.name << ": a tank on the ground shows";
        if (!covers) {
            // The uncovered rectangle holds the view past the map's edge and not all of the view.
            EXPECT_GT(ground.uncoveredShare(), 0.0f) << c.name;
            EXPECT_LT(ground.uncoveredShare(), 0.5f) << c.name;
        }
    }
}

TEST(ViewOccluder, UncoveredRectangleHoldsEveryPointTheFaceDoesNotCover) {
    for (glm::vec3 lookAt : {glm::vec3(0, 0, -25), glm::vec3(12, 0, 0)}) {
        const RenderCamera cam = battleCamera(lookAt);
        const OccluderView view = viewOf(cam);
        const ViewOccluder ground = ViewOccluder::fromBox(kGround, kLo, kHi, view);
        ASSERT_TRUE(ground.valid());
        ASSERT_FALSE(ground.coversView());
        // Cast a grid of the view's rays at the ground's top: where one misses the top face (|x|, |z| > 38),
        // its point on the screen must lie inside the uncovered rectangle.
        const glm::mat4 inv = glm::inverse(view.viewProj);
        int misses = 0;
        for (float y = -1.0f; y <= 1.0f; y += 0.05f) {
            for (float x = -1.0f; x <= 1.0f; x += 0.05f) {
                const glm::vec4 a = inv * glm::vec4(x, y, -1, 1), b = inv * glm::vec4(x, y, 1, 1);
                const glm::vec3 p0 = glm::vec3(a) / a.w, p1 = glm::vec3(b) / b.w;
                const float t = p0.y / (p0.y - p1.y);
                const glm::vec3 hit = p0 + (p1 - p0) * t;
                if (std::abs(hit.x) <= 38.0f && std::abs(hit.z) <= 38.0f) continue;
                misses++;
                EXPECT_GE(x, ground.uncoveredMin().x - 1e-4f);
                EXPECT_LE(x, ground.uncoveredMax().x + 1e-4f);
                EXPECT_GE(y, ground.uncoveredMin().y - 1e-4f);
                EXPECT_LE(y, ground.uncoveredMax().y + 1e-4f);
            }
        }
        EXPECT_GT(misses, 20);
    }
}

TEST(ViewOccluder, FacesThatCannotHide) {
    const RenderCamera cam = battleCamera({0, 0, 0});
    // Off screen, beyond the far plane, seen from behind, and a face too small to cover anything.
    EXPECT_FALSE(ViewOccluder::fromBox(boxAt({400, -0.5f, 0}, {76, 1, 76}), kLo, kHi, viewOf(cam)).valid());
    RenderCamera shortSight = cam;
    shortSight.farPlane = 60.0f;
    EXPECT_FALSE(ViewOccluder::fromBox(kGround, kLo, kHi, viewOf(shortSight)).valid()) << "past the far plane";
    const ViewOccluder tank = ViewOccluder::fromBox(boxAt({0, 0.5f, 0}, {2, 1, 3}), kLo, kHi, viewOf(cam));
    EXPECT_GT(tank.uncoveredShare(), 0.9f);
    EXPECT_FALSE(tank.coversView());
    // The camera under the ground, looking up at its bottom: the bottom face hides what is under it only.
    RenderCamera below = cam;
    below.rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0));
    below.position = {0, -40, 0};
    const ViewOccluder bottom = ViewOccluder::fromBox(kGround, kLo, kHi, viewOf(below));
    ASSERT_TRUE(bottom.valid());
    EXPECT_NEAR(bottom.plane().y, -1.0f, 1e-4f);
    glm::vec3 lo, hi;
    worldBox(boxAt({0, 0.5f, 0}, {2, 1, 3}), lo, hi);
    EXPECT_TRUE(bottom.behind(lo, hi)) << "a tank on top, seen from below";
}

TEST(ViewOccluder, PerspectiveCameraAndTheNearerOfTwoCoveringFaces) {
    const RenderCamera near = battleCamera({0, 0, 0}, 17.5f, Projection::Perspective, 30.0f);
    EXPECT_TRUE(ViewOccluder::fromBox(kGround, kLo, kHi, viewOf(near)).coversView());
    // The apron's near corners lie behind this camera: its face is not projected, so not used.
    EXPECT_FALSE(ViewOccluder::fromBox(kApron, kLo, kHi, viewOf(near)).valid());

    const RenderCamera cam = battleCamera({0, 0, 0});
    const ViewOccluder ground = ViewOccluder::fromBox(kGround, kLo, kHi, viewOf(cam));
    const ViewOccluder apron = ViewOccluder::fromBox(kApron, kLo, kHi, viewOf(cam));
    ASSERT_TRUE(ground.coversView());
    ASSERT_TRUE(apron.coversView());
    EXPECT_TRUE(ground.betterThan(apron, cam.position)) << "the ground's top is nearer and hides the apron";
    EXPECT_FALSE(apron.betterThan(ground, cam.position));
    EXPECT_TRUE(ground.betterThan(ViewOccluder{}, cam.position));
    EXPECT_FALSE(ViewOccluder{}.betterThan(ground, cam.position));
}

TEST(FogReach, AmountFollowsTheShaders) {
    FogSettings fog;
    fog.start = 90.0f;
    fog.end = 220.0f;
    fog.maxAmount = 0.6f;
    EXPECT_EQ(fogAmount(fog, 50.0f), 0.0f);
    EXPECT_EQ(fogAmount(fog, 90.0f), 0.0f);
    EXPECT_NEAR(fogAmount(fog, 155.0f), 0.3f, 1e-6f);
    EXPECT_NEAR(fogAmount(fog, 220.0f), 0.6f, 1e-6f);
    EXPECT_NEAR(fogAmount(fog, 900.0f), 0.6f, 1e-6f);
    fog.enabled = false;
    EXPECT_EQ(fogAmount(fog, 900.0f), 0.0f);
}

TEST(FogReach, TheGroundSeenFromTheBattleCameraStaysOutOfTheFog) {
    FogSettings fog;
    fog.start = 90.0f;
    fog.end = 220.0f;
    glm::vec3 lo, hi;
    worldBox(kGround, lo, hi);
    struct Case {
        float orthoSize;
        bool fogShows;
    } cases[] = {{17.5f, false}, {20.0f, false}, {30.0f, true}};
    for (const Case& c : cases) {
        const RenderCamera cam = battleCamera({0, 0, 0}, c.orthoSize);
        const glm::mat4 viewProj = CameraMath::viewProjection(cam, {1280, 720});
        Frustum frustum;
        frustum.fromMatrix(viewProj);
        FogView view{cam.position, cam.forward(), true, &frustum, frustumCorners(viewProj)};
        // The whole box reaches into the fog; the part the camera sees decides.
        EXPECT_GE(fogAmount(fog, farthestFogDistance(lo, hi, view, false)), kInvisibleFog) << c.orthoSize;
        const float seen = farthestFogDistance(lo, hi, view, true);
        EXPECT_EQ(fogAmount(fog, seen) >= kInvisibleFog, c.fogShows) << c.orthoSize << ": " << seen;
        // The farthest point of the box inside the view is on the ray along the view's top edge,
        // at the box's bottom (1 under its top): depth 80, plus the view's half height over
        // tan(58 degrees), plus 1 / sin(58 degrees).
        const float angle = glm::radians(58.0f);
        EXPECT_NEAR(seen, 80.0f + c.orthoSize / std::tan(angle) + 1.0f / std::sin(angle), 0.05f) << c.orthoSize;
    }
    // A box out of the view has no fog distance.
    const RenderCamera cam = battleCamera({0, 0, 0});
    const glm::mat4 viewProj = CameraMath::viewProjection(cam, {1280, 720});
    Frustum frustum;
    frustum.fromMatrix(viewProj);
    FogView view{cam.position, cam.forward(), true, &frustum, frustumCorners(viewProj)};
    EXPECT_LT(farthestFogDistance({300, 0, 300}, {302, 2, 302}, view, true), 0.0f);
}

TEST(FogReach, ByDistanceForPerspectiveViewsAndWithTheViewInsideTheBox) {
    const RenderCamera cam = battleCamera({0, 0, 0}, 17.5f, Projection::Perspective);
    const glm::mat4 viewProj = CameraMath::viewProjection(cam, {1280, 720});
    Frustum frustum;
    frustum.fromMatrix(viewProj);
    FogView view{cam.position, cam.forward(), false, &frustum, frustumCorners(viewProj)};
    // Corners only: the farthest corner's distance.
    const glm::vec3 lo(-1, 0, -1), hi(1, 2, 1);
    float farthest = 0.0f;
    for (int i = 0; i < 8; ++i)
        farthest =
            std::max(farthest, glm::length(glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z) -
                                           cam.position));
    EXPECT_FLOAT_EQ(farthestFogDistance(lo, hi, view, false), farthest);
    // A box holding the whole view: its farthest seen point is a far corner of the view.
    const std::array<glm::vec3, 8> corners = frustumCorners(viewProj);
    float farCorner = 0.0f;
    for (const glm::vec3& c : corners) farCorner = std::max(farCorner, glm::length(c - cam.position));
    EXPECT_NEAR(farthestFogDistance(glm::vec3(-1e4f), glm::vec3(1e4f), view, true), farCorner, farCorner * 1e-4f);
}

} // namespace
} // namespace tb
