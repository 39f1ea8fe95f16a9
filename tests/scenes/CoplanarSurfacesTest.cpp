// No two surfaces that the battle camera can see share a plane where they overlap: such pairs
// flicker as the depth test picks one or the other from frame to frame (street crossings did).
// Every box face of every drawn box of each mission scene is compared with every other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <unistd.h>

#include "app/GameSetup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/ShippedCatalogs.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

struct Face {
    const MeshRenderer* renderer;
    glm::vec3 normal;
    glm::vec3 centre;
    std::array<glm::vec3, 4> corners;
};

// The six faces of a box renderer in world space (the box mesh is the unit cube around its centre).
std::vector<Face> facesOf(const MeshRenderer& r) {
    glm::mat4 model = glm::scale(glm::translate(r.transform().localToWorldMatrix(), r.offset), r.size);
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-0.5f, 0.5f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            Face f{&r, {}, glm::vec3(model * glm::vec4(n, 1.0f)), {}};
            const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
            for (int i = 0; i < 4; ++i)
                f.corners[static_cast<size_t>(i)] = glm::vec3(model * glm::vec4(corners[i], 1.0f));
            glm::vec3 cross = glm::cross(f.corners[1] - f.corners[0], f.corners[3] - f.corners[0]);
            if (glm::length(cross) < 1e-8f) continue; // a flat box's edge faces have no area
            f.normal = glm::normalize(glm::vec3(glm::transpose(glm::inverse(model)) * glm::vec4(n, 0.0f)));
            faces.push_back(f);
        }
    }
    return faces;
}

using Polygon = std::vector<glm::vec2>;

double area(const Polygon& p) {
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec2& a = p[i];
        const glm::vec2& b = p[(i + 1) % p.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) * 0.5;
}

// The part of `subject` inside the convex polygon `clip` (both counter-clockwise).
Polygon clipTo(Polygon subject, const Polygon& clip) {
    for (size_t i = 0; i < clip.size() && !subject.empty(); ++i) {
        const glm::vec2 a = clip[i], b = clip[(i + 1) % clip.size()];
        auto inside = [&](glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0.0f; };
        Polygon out;
        for (size_t j = 0; j < subject.size(); ++j) {
            const glm::vec2 p = subject[j], q = subject[(j + 1) % subject.size()];
            const bool pin = inside(p), qin = inside(q);
            if (pin) out.push_back(p);
            if (pin != qin) {
                const glm::vec2 e = b - a;
                const float dp = e.x * (p.y - a.y) - e.y * (p.x - a.x);
                const float dq = e.x * (q.y - a.y) - e.y * (q.x - a.x);
                out.push_back(p + (q - p) * (dp / (dp - dq)));
            }
        }
        subject = std::move(out);
    }
    return subject;
}

Polygon inPlane(const Face& f, glm::vec3 u, glm::vec3 v) {
    Polygon p;
    for (const glm::vec3& c : f.corners) p.push_back({glm::dot(c - f.centre, u), glm::dot(c - f.centre, v)});
    if (area(p) > 0.0 && (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x) < 0.0f)
        std::reverse(p.begin(), p.end());
    return p;
}

class CoplanarSurfaces : public ::testing::TestWithParam<int> {};

TEST_P(CoplanarSurfaces, NoTwoVisibleSurfacesShareAPlaneWhereTheyOverlap) {
    registerAllComponents();
    Runtime runtime;
    NavigationSystem nav;
    const fs::path cache = fs::temp_directory_path() / ("tb_coplanar_nav_" + std::to_string(::getpid()));
    nav.setCacheFolder(cache);
    runtime.addSystem(&nav);
    ASSERT_TRUE(runtime.loadSceneNow(shipped::missionScene(GetParam())));
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 view = camera->transform().forward();

    std::vector<Face> faces;
    for (const MeshRenderer* r : MeshRenderer::all()) {
        if (r->mesh != static_cast<int>(PrimitiveMesh::Box)) continue;
        for (const Face& f : facesOf(*r))
            if (glm::dot(f.normal, view) < -1e-3f) faces.push_back(f); // turned towards the camera
    }
    ASSERT_FALSE(faces.empty());
    int clashes = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        for (size_t j = i + 1; j < faces.size(); ++j) {
            const Face& a = faces[i];
            const Face& b = faces[j];
            if (a.renderer == b.renderer || glm::dot(a.normal, b.normal) < 0.9999f) continue;
            // Closer than this, a 16-bit depth buffer over the battle camera's range cannot tell them apart.
            if (std::abs(glm::dot(a.normal, b.centre - a.centre)) > 5e-3f) continue;
            const glm::vec3 u = glm::normalize(glm::abs(a.normal.y) < 0.9f ? glm::cross(a.normal, glm::vec3(0, 1, 0))
                                                                           : glm::cross(a.normal, glm::vec3(1, 0, 0)));
            const glm::vec3 v = glm::cross(a.normal, u);
            Polygon pa = inPlane(a, u, v), pb = inPlane(b, u, v);
            for (glm::vec2& p : pb) p += glm::vec2(glm::dot(b.centre - a.centre, u), glm::dot(b.centre - a.centre, v));
            const double shared = area(clipTo(pa, pb));
            if (shared > 1e-3) {
                ++clashes;
                if (clashes <= 12)
                    ADD_FAILURE() << a.renderer->gameObject().path() << " and " << b.renderer->gameObject().path()
                                  << " share a plane over " << shared << " square units";
            }
        }
    }
    EXPECT_EQ(clashes, 0);
    runtime.removeSystem(&nav);
    fs::remove_all(cache);
}

INSTANTIATE_TEST_SUITE_P(Missions, CoplanarSurfaces, ::testing::Range(1, shipped::missionCount() + 1));

} // namespace
} // namespace tb
