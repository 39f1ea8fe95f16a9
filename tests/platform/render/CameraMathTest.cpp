// World-to-screen and screen-to-world maths, headless.
#include <gtest/gtest.h>

#include "platform/render/RenderCamera.h"
#include "tests/support/render/DemoScene.h"

namespace tb {
namespace {

// Checks the camera's projection maths with numbers worked out by hand, without a window or GL
// context. Two builder functions supply simple cameras, and the tests push points through
// worldToScreen, back through screenToWorld, and along the rays of screenToWorldRay. Screen
// positions are pixels with y growing downwards, and the third component is the distance along the
// view direction in world units, so a screen point holds enough to recover the world point.
constexpr glm::vec2 kViewport{800.0f, 600.0f};

// The size of 5 is half the view's height, so 600 pixels span 10 units and one unit is 60 pixels.
// The height of 10 gives points on y = 0 a depth of 10.
RenderCamera topDownOrtho() {
    RenderCamera c;
    c.projection = Projection::Orthographic;
    c.orthoSize = 5.0f;
    c.position = {0, 10, 0};
    c.rotation = eulerDegreesZXY({90, 0, 0}); // looking straight down, +Z world at the top of the screen
    return c;
}

// Position and rotation keep their defaults, which the table relies on being the origin and a view
// along +Z. With a 90 degree vertical field the half height equals the depth: at depth 10 one unit
// is 30 pixels, so x = 10 lands at 400 + 300 = 700.
RenderCamera forwardPerspective() {
    RenderCamera c;
    c.projection = Projection::Perspective;
    c.fovYDegrees = 90.0f;
    c.nearPlane = 0.1f;
    c.farPlane = 100.0f;
    return c;
}

struct Case {
    const char* name;
    RenderCamera camera;
    glm::vec3 world;
    glm::vec3 screen; // pixels from the top left, depth
};

TEST(CameraMath, WorldToScreenTable) {
    RenderCamera ortho = topDownOrtho();
    RenderCamera persp = forwardPerspective();
    RenderCamera movedPersp = persp;
    movedPersp.position = {0, 0, -10};
    movedPersp.rotation = eulerDegreesZXY({0, 90, 0}); // looking along +X; +Z is then on the left
    // The width follows from the viewport's aspect: 5 * 800 / 600 is about 6.67 units, which maps
    // to the 400 pixels right of the centre.
    const float halfW = 5.0f * 800.0f / 600.0f;        // orthographic half width
    const Case cases[] = {
        {"ortho centre", ortho, {0, 0, 0}, {400, 300, 10}},
        {"ortho right edge", ortho, {halfW, 0, 0}, {800, 300, 10}},
        {"ortho half right", ortho, {halfW / 2, 0, 0}, {600, 300, 10}},
        {"ortho +Z is up", ortho, {0, 0, 2.5f}, {400, 150, 10}},
        {"ortho -Z is down", ortho, {0, 0, -5}, {400, 600, 10}},
        {"ortho depth", ortho, {1, 4, 0}, {400 + 400 / halfW, 300, 6}},
        {"persp centre", persp, {0, 0, 10}, {400, 300, 10}},
        {"persp right", persp, {10, 0, 10}, {700, 300, 10}},
        {"persp top", persp, {0, 10, 10}, {400, 0, 10}},
        {"persp bottom left", persp, {-5, -5, 20}, {400 - 75, 300 + 75, 20}},
        {"persp behind", persp, {0, 0, -5}, {400, 300, -5}},
        {"yawed centre", movedPersp, {10, 0, -10}, {400, 300, 10}},
        {"yawed +Z left", movedPersp, {10, 0, -5}, {400 - 150, 300, 10}},
    };
    // A point behind the perspective camera is expected to keep its negative depth (-5), so
    // callers can tell it from one in front.
    for (const Case& c : cases) {
        glm::vec3 s = CameraMath::worldToScreen(c.camera, kViewport, c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.name;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.name;
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f) << c.name;
    }
}

TEST(CameraMath, ScreenToWorldInvertsWorldToScreen) {
    RenderCamera tilted;
    tilted.projection = Projection::Orthographic;
    tilted.orthoSize = 12.0f;
    tilted.rotation = eulerDegreesZXY({40, 60, 0});
    // Backing off 65 units against the view direction puts the world origin at the centre of the
    // screen, at depth 65.
    tilted.position = -(tilted.rotation * glm::vec3(0, 0, 1)) * 65.0f;
    RenderCamera persp = forwardPerspective();
    persp.position = {3, 8, -12};
    persp.rotation = eulerDegreesZXY({25, -20, 5});
    for (const RenderCamera& cam : {tilted, persp}) {
        for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(5, 1, -3), glm::vec3(-7, 2, 9)}) {
            glm::vec3 s = CameraMath::worldToScreen(cam, kViewport, p);
            glm::vec3 back = CameraMath::screenToWorld(cam, kViewport, s);
            EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f);
            Ray ray = CameraMath::screenToWorldRay(cam, kViewport, glm::vec2(s));
            // The dot product below is a distance along the ray only if the direction has unit
            // length.
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The ray passes through the point.
            float t = glm::dot(p - ray.origin, ray.direction);
            EXPECT_GT(t, 0.0f);
            EXPECT_NEAR(glm::length(ray.at(t) - p), 0.0f, 2e-3f);
        }
    }
}

TEST(CameraMath, OrthographicRaysAreParallelToTheView) {
    RenderCamera cam = topDownOrtho();
    // Opposite corners would give diverging directions under perspective; here the pixel may only
    // move the ray's origin.
    Ray a = CameraMath::screenToWorldRay(cam, kViewport, {0, 0});
    Ray b = CameraMath::screenToWorldRay(cam, kViewport, {800, 600});
    EXPECT_NEAR(glm::length(a.direction - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(b.direction - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    // Top left of the screen is -X, +Z.
    EXPECT_LT(a.origin.x, 0.0f);
    EXPECT_GT(a.origin.z, 0.0f);
}

TEST(CameraMath, CameraAxesFollowTheConvention) {
    RenderCamera c;
    c.rotation = eulerDegreesZXY({0, 90, 0});
    EXPECT_NEAR(glm::length(c.forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(c.right() - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    c.rotation = eulerDegreesZXY({90, 0, 0});
    EXPECT_NEAR(glm::length(c.forward() - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
}

TEST(CameraMath, LookRotation) {
    // Straight up and straight down are included because they are parallel to the usual up vector,
    // where a cross product with it vanishes.
    for (glm::vec3 f : {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0.3f, -0.8f, 0.5f), glm::vec3(0, -1, 0),
                        glm::vec3(0, 1, 0)}) {
        glm::quat q = CameraMath::lookRotation(f);
        EXPECT_NEAR(glm::length(q * glm::vec3(0, 0, 1) - glm::normalize(f)), 0.0f, 1e-4f);
    }
    // A forward direction alone leaves the roll open; this pins it by requiring up to stay up for
    // a level view.
    glm::quat q = CameraMath::lookRotation({1, 0, 0});
    EXPECT_NEAR(glm::length(q * glm::vec3(0, 1, 0) - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    // A zero vector has no direction, so the result must be exactly the identity; glm's
    // constructor takes w first.
    EXPECT_EQ(CameraMath::lookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0));
}

} // namespace
} // namespace tb
