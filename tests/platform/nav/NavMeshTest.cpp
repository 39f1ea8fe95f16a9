#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "NavTestMaps.h"

namespace tb {
using namespace navtest;

TEST(NavMesh, BytesSurviveALoadUnchanged) {
    auto mesh = mainMap();
    ASSERT_NE(mesh, nullptr);
    std::string error;
    auto again = NavMesh::fromBytes(mesh->bytes(), &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->bytes(), mesh->bytes());
    EXPECT_EQ(again->contentHash(), mainMapBuilder().contentHash());
    EXPECT_EQ(again->polygonCount(), mesh->polygonCount());
    EXPECT_FLOAT_EQ(again->pathLength({-10, 0, 0}, {10, 0, 0}), mesh->pathLength({-10, 0, 0}, {10, 0, 0}));
}

TEST(NavMesh, MalformedBytesAreRejectedNotTrusted) {
    const std::vector<std::uint8_t> good = mainMap()->bytes();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"truncated tile", std::vector<std::uint8_t>(good.begin(), good.end() - 100)});
    auto flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    cases.push_back({"flipped byte", flipped});
    auto badMagic = good;
    badMagic[0] = 'X';
    cases.push_back({"bad magic", badMagic});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"trailing byte", longer});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(NavMesh::fromBytes(c.bytes, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(NavMesh, NearestPointSnapsToTheSurfaceWithinTheExtents) {
    auto mesh = mainMap();
    auto above = mesh->nearestPoint({10, 1.5f, 10});
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->y, 0.0f, 0.25f);
    EXPECT_NEAR(above->x, 10.0f, 1e-3f);
    EXPECT_NEAR(above->z, 10.0f, 1e-3f);

    // Inside the wall: nothing within a small box, the wall's side within a wider one.
    EXPECT_FALSE(mesh->nearestPoint({0, 0, 0}, {0.5f, 1, 0.5f}).has_value());
    auto side = mesh->nearestPoint({0.3f, 0, 0}, {4, 2, 4});
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(std::fabs(side->x), 2.2f, 0.35f);
    EXPECT_TRUE(mesh->isOnMesh(*side));

    EXPECT_FALSE(mesh->nearestPoint({0, 0, 200}).has_value()) << "far off the map";
}

TEST(NavMesh, IsOnMeshHonoursTheVerticalTolerance) {
    auto mesh = mainMap();
    EXPECT_TRUE(mesh->isOnMesh({10, 0.3f, 10}, 0.5f));
    EXPECT_FALSE(mesh->isOnMesh({10, 1.0f, 10}, 0.5f));
    EXPECT_TRUE(mesh->isOnMesh({10, 1.0f, 10}, 1.5f));
}

TEST(NavMeshPath, AroundTheWallIsLongerThanTheStraightLine) {
    auto mesh = mainMap();
    const glm::vec3 a(-10, 0, 0), b(10, 0, 0);
    NavPath path = mesh->findPath(a, b);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "at least one turn at the wall's end";
    EXPECT_NEAR(path.corners.front().x, a.x, 1e-3f);
    EXPECT_NEAR(path.corners.back().x, b.x, 1e-3f);
    // Round the end of the wall (z = +-15, plus the radius): about 2 * sqrt(10^2 + 16.2^2) = 38.
    EXPECT_GT(path.length(), 34.0f);
    EXPECT_LT(path.length(), 42.0f);
    EXPECT_FLOAT_EQ(mesh->pathLength(a, b), path.length());
    // Along open floor the path is the straight line.
    EXPECT_NEAR(mesh->pathLength({-30, 0, -30}, {30, 0, -30}), 60.0f, 0.05f);
}

TEST(NavMeshPath, AnIslandGivesThePartialPathToTheNearestReachablePoint) {
    auto mesh = mainMap();
    const glm::vec3 start(30, 0, 0), island(70, 0, 0);
    NavPath path = mesh->findPath(start, island);
    ASSERT_EQ(path.status, NavPathStatus::Partial);
    // The nearest reachable point is on the main floor's edge facing the island.
    EXPECT_NEAR(path.corners.back().x, 48.8f, 0.4f);
    EXPECT_NEAR(path.corners.back().z, 0.0f, 0.5f);
    EXPECT_NEAR(path.length(), 18.8f, 0.5f);
    EXPECT_FLOAT_EQ(mesh->pathLength(start, island), path.length());
}

TEST(NavMeshPath, NoPathWhenAnEndIsOffTheMesh) {
    auto mesh = mainMap();
    NavPath path = mesh->findPath({0, 0, 200}, {10, 0, 10});
    EXPECT_EQ(path.status, NavPathStatus::None);
    EXPECT_TRUE(std::isinf(path.length()));
    EXPECT_TRUE(std::isinf(mesh->pathLength({10, 0, 10}, {0, 0, 200})));
}

TEST(NavMeshQueries, RaycastStopsAtTheWall) {
    auto mesh = mainMap();
    NavRaycastHit hit = mesh->raycast({-10, 0, 0}, {10, 0, 0});
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.point.x, -2.2f, 0.35f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 0.1f);
    NavRaycastHit clear = mesh->raycast({-10, 0, -30}, {10, 0, -30});
    EXPECT_FALSE(clear.hit);
    EXPECT_NEAR(clear.point.x, 10.0f, 1e-3f);
}

// A sight line is the raycast without its polygons and heights: for every kind of line (across the
// wall, over the gap to the island, along the wall's foot, from a polygon's edge or corner, from off
// the mesh, out past the mesh's rim) whether it is stopped and where must match the raycast exactly.
TEST(NavMeshQueries, SightLinesStopWhereTheRaycastStops) {
    auto mesh = mainMap();
    std::vector<std::pair<glm::vec3, glm::vec3>> lines = {
        {{-10, 0, 0}, {10, 0, 0}},        // across the wall
        {{-10, 0, -30}, {10, 0, -30}},    // clear of it
        {{40, 0, 0}, {70, 0, 0}},         // over the gap onto the island
        {{70, 0, 0}, {40, 0, 3}},         // and back
        {{-2.3f, 0, -20}, {-2.3f, 0, 20}}, // along the wall's foot
        {{0, 0, 200}, {10, 0, 10}},       // from off the mesh
        {{10, 0, 10}, {10, 0, 80}},       // out past the rim
        {{10, 3, 10}, {-10, -2, -10}},    // from above the floor to below it
        {{5, 0, 5}, {5, 0, 5}},           // no length at all
    };
    // From each corner of the polygons and the middle of each of their edges too.
    ASSERT_TRUE(forEachPolygonEdge(*mesh, [&](const glm::vec3& corner, const glm::vec3& next) {
        lines.push_back({corner, {-corner.z, 0, corner.x}});
        lines.push_back({(corner + next) * 0.5f, {20, 0, -25}});
    }));
    int blocked = 0;
    for (const auto& [from, to] : lines) {
        const NavRaycastHit ray = mesh->raycast(from, to);
        const NavSightLine sight = mesh->sightLine(from, to);
        EXPECT_EQ(sight.blocked, ray.hit) << from.x << "," << from.z << " -> " << to.x << "," << to.z;
        const glm::vec2 rayStop(ray.point.x, ray.point.z);
        EXPECT_EQ(std::memcmp(&sight.stop, &rayStop, sizeof rayStop), 0)
            << from.x << "," << from.z << " -> " << to.x << "," << to.z << ": the same stop, bit for bit";
        blocked += sight.blocked;
    }
    EXPECT_TRUE(mesh->sightLine({-10, 0, 0}, {10, 0, 0}).blocked) << "the wall hides";
    EXPECT_TRUE(mesh->sightLine({40, 0, 0}, {70, 0, 0}).blocked) << "the gap stops the walk";
    EXPECT_FALSE(mesh->sightLine({-10, 0, -30}, {10, 0, -30}).blocked);
    EXPECT_GT(blocked, 0);
    EXPECT_LT(blocked, static_cast<int>(lines.size()));
}

TEST(NavMeshQueries, MoveAlongSurfaceSlidesAlongWallsAndEdges) {
    auto mesh = mainMap();
    const glm::vec3 into = mesh->moveAlongSurface({-5, 0, 0}, {5, 0, 3});
    EXPECT_LT(into.x, -2.0f) << "not through the wall";
    EXPECT_GT(into.z, 0.5f) << "slides along it";
    EXPECT_TRUE(mesh->isOnMesh(into));
    const glm::vec3 off = mesh->moveAlongSurface({40, 0, -30}, {80, 0, -30});
    EXPECT_LT(off.x, 48.9f);
    EXPECT_TRUE(mesh->isOnMesh(off));
}

// A move across the ground is a move along the surface without its height: the same X and Z, bit for
// bit, into the wall, along it, off the rim, over the gap, from off the mesh and from a polygon's edge.
TEST(NavMeshQueries, MovesAcrossTheGroundReachWhereMovesAlongTheSurfaceDo) {
    auto mesh = mainMap();
    const std::pair<glm::vec3, glm::vec3> moves[] = {
        {{-5, 0, 0}, {5, 0, 3}},    {{-2.3f, 0, -20}, {-2.3f, 0, 20}}, {{40, 0, -30}, {80, 0, -30}},
        {{40, 0, 0}, {70, 0, 0}},   {{0, 0, 200}, {10, 0, 10}},        {{10, 2, 10}, {14, -1, 6}},
        {{0, 0, 0}, {0, 0, -40}},   {{3, 0, 3}, {3, 0, 3}},
    };
    for (const auto& [from, to] : moves) {
        const glm::vec3 along = mesh->moveAlongSurface(from, to);
        const glm::vec2 across = mesh->moveAcrossSurface(from, to), alongFlat(along.x, along.z);
        EXPECT_EQ(std::memcmp(&across, &alongFlat, sizeof across), 0) << from.x << "," << from.z << " -> " << to.x
                                                                       << "," << to.z;
    }
    EXPECT_LT(mesh->moveAcrossSurface({-5, 0, 0}, {5, 0, 3}).x, -2.0f) << "not through the wall";
}

// The nearest polygon is Detour's own choice, polygon and point bit for bit, though polygons that
// cannot win are passed over unmeasured: on the main map and on one with a deck over its floor (two
// surfaces over the same ground, where the climb decides), from a grid of points at many heights,
// from every polygon corner and edge middle, and from just beyond the mesh's rims, in small,
// default and wide boxes.
TEST(NavMesh, NearestPolygonIsDetoursChoice) {
    NavMeshBuilder decked;
    decked.addGroundQuad(glm::vec3(0, 0, 0), glm::vec2(40, 40));
    decked.addBox(glm::vec3(0, 3.0f, 0), glm::vec3(12, 0.2f, 12), true); // a deck 3 up, the floor beneath it
    const std::shared_ptr<NavMesh> maps[] = {mainMap(), decked.build()};
    const glm::vec3 boxes[] = {{0.05f, 0.51f, 0.05f}, {2, 4, 2}, {4, 10, 4}};
    int found = 0, misses = 0, upper = 0;
    for (const std::shared_ptr<NavMesh>& mesh : maps) {
        ASSERT_NE(mesh, nullptr);
        std::vector<glm::vec3> points;
        for (float x = -52.0f; x <= 80.0f; x += 1.7f)
            for (float z = -52.0f; z <= 52.0f; z += 2.3f)
                for (float y : {-1.0f, 0.0f, 0.35f, 1.6f, 2.9f, 3.4f, 5.0f}) points.push_back({x, y, z});
        ASSERT_TRUE(forEachPolygonEdge(*mesh, [&](const glm::vec3& corner, const glm::vec3& next) {
            points.push_back(corner);
            points.push_back((corner + next) * 0.5f);
            points.push_back(corner + glm::vec3(0.0f, 1.0f, 0.0f));
            points.push_back(corner + glm::vec3(0.0004f, 0.0f, -0.0004f)); // within the footprint's slack
        }));
        for (const glm::vec3& p : points) {
            for (const glm::vec3& box : boxes) {
                dtPolyRef want = 0;
                glm::vec3 wantPoint = p;
                ASSERT_FALSE(dtStatusFailed(
                    mesh->query()->findNearestPoly(&p.x, &box.x, &mesh->filter(), &want, &wantPoint.x)));
                glm::vec3 got = p;
                const dtPolyRef ref = mesh->nearestPolygon(p, box, &got);
                ASSERT_EQ(ref, want) << p.x << "," << p.y << "," << p.z << " in " << box.x << "," << box.y;
                ASSERT_EQ(std::memcmp(&got, &wantPoint, sizeof got), 0)
                    << p.x << "," << p.y << "," << p.z << " in " << box.x << "," << box.y << ": the point, bit for bit";
                found += ref != 0;
                misses += ref == 0;
                upper += ref != 0 && got.y > 2.5f;
            }
        }
    }
    EXPECT_GT(found, 1000);
    EXPECT_GT(misses, 100) << "points off the mesh were asked too";
    EXPECT_GT(upper, 100) << "the deck was found over the floor";
}

// A mesh remembers its last few nearest-polygon answers; asked again, in any order and after many
// other searches, it must answer exactly as a mesh asked for the first time does.
TEST(NavMesh, RepeatedSearchesAnswerAsAFreshMeshDoes) {
    auto mesh = mainMap();
    const float nan = std::nanf("");
    const glm::vec3 points[] = {{10, 1.5f, 10}, {0.3f, 0, 0},  {0, 0, 0},    {70, 0, 0},  {-49.9f, 0, 49.9f},
                                {200, 0, 0},    {10, 1.5f, 10}, {-0.0f, 0, 5}, {0.0f, 0, 5}, {nan, 0, 0},
                                {5, 0, -5},     {6, 0, -5},     {7, 0, -5},    {8, 0, -5},   {9, 0, -5}};
    const glm::vec3 boxes[] = {{2, 4, 2}, {0.5f, 1, 0.5f}, {4, 2, 4}};
    // Twelve rounds through every point and box: far more searches than a mesh remembers.
    for (int round = 0; round < 12; ++round) {
        for (size_t i = 0; i < std::size(points); ++i) {
            const glm::vec3& p = points[(i * 7 + static_cast<size_t>(round)) % std::size(points)];
            const glm::vec3& box = boxes[(i + static_cast<size_t>(round)) % std::size(boxes)];
            auto fresh = NavMesh::fromBytes(mesh->bytes());
            ASSERT_NE(fresh, nullptr);
            glm::vec3 got(-1.0f), want(-1.0f);
            const dtPolyRef ref = mesh->nearestPolygon(p, box, &got);
            EXPECT_EQ(ref, fresh->nearestPolygon(p, box, &want)) << round << " " << i;
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << round << " " << i << ": the same point, bit for bit";
            EXPECT_EQ(mesh->isOnMesh(p), fresh->isOnMesh(p)) << round << " " << i;
        }
    }
}

} // namespace tb
