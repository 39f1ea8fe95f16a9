/*
 * Small scenes of floors and boxes are fed to NavMeshBuilder, baked, and probed with points and
 * paths whose answers follow from the geometry. Most expectations come from wall faces, floor
 * edges and the default agent radius of 1.2, so a change to those defaults moves the limits.
 * Several tests compare against mainMap(), a single mesh baked on first use and shared by the
 * whole process, while mainMapBuilder() gives a fresh builder that a test may alter. The later
 * tests cover what the cache relies on: repeatable bytes and a hash that follows the input.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "NavTestMaps.h"

namespace tb {
using namespace navtest;

TEST(NavMeshBuilder, EmptyInputFailsWithAMessage) {
    NavMeshBuilder b;
    std::string error;
    // A failed bake is a null mesh plus a reason in the string. The string is optional, as the
    // builds below that pass none show.
    EXPECT_EQ(b.build(&error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(NavMeshBuilder, ClockwiseFromAboveIsWalkableAndTheOtherWindingIsNot) {
    // Clockwise seen from above (+X right, +Z up the page): (-,-) -> (-,+) -> (+,+).
    NavMeshBuilder up;
    // Edges (0,0,40) and (40,0,40) have a cross product of +1600 in Y, so this triangle faces up.
    // Swapping the last two corners, as below, gives -1600.
    up.addTriangle({-20, 0, -20}, {-20, 0, 20}, {20, 0, 20});
    up.addTriangle({-20, 0, -20}, {20, 0, 20}, {20, 0, -20});
    auto mesh = up.build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isOnMesh({0, 0, 0}));

    NavMeshBuilder down;
    down.addTriangle({-20, 0, -20}, {20, 0, 20}, {-20, 0, 20});
    down.addTriangle({-20, 0, -20}, {20, 0, -20}, {20, 0, 20});
    std::string error;
    EXPECT_EQ(down.build(&error), nullptr) << "a downward-facing floor is not walkable";
}

TEST(NavMeshBuilder, QuadHelperFacesUpWhicheverWayTheCornersRun) {
    for (bool reversed : {false, true}) {
        NavMeshBuilder b;
        const glm::vec3 a{-20, 0, -20}, c1{-20, 0, 20}, c2{20, 0, 20}, d{20, 0, -20};
        // This order runs the opposite way round, so passing it straight on as triangles would
        // give a floor facing down and no mesh.
        if (reversed) b.addQuad(a, d, c2, c1);
        else b.addQuad(a, c1, c2, d);
        auto mesh = b.build();
        ASSERT_NE(mesh, nullptr) << reversed;
        EXPECT_TRUE(mesh->isOnMesh({5, 0, 5})) << reversed;
    }
}

TEST(NavMeshBuilder, WalkableAreaKeepsTheAgentRadiusFromEdgesAndWalls) {
    auto mesh = mainMap();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isOnMesh({-5, 0, 0}));
    // The wall's face is at x = -1, so the mesh should end near -2.2. This point is 0.4 clear of
    // that limit and the next is 0.6 past it, which leaves room for rounding to cells.
    EXPECT_TRUE(mesh->isOnMesh({-2.6f, 0, 0}));
    EXPECT_FALSE(mesh->isOnMesh({-1.6f, 0, 0})) << "within the radius of the wall";
    EXPECT_FALSE(mesh->isOnMesh({0, 0, 0})) << "inside the wall";
    EXPECT_FALSE(mesh->isOnMesh({0, 2, 0})) << "the wall's top is not walkable";
    // The floor ends at x = 50, which puts the limit near 48.8, between this point and 49.5.
    EXPECT_TRUE(mesh->isOnMesh({48.4f, 0, 30}));
    EXPECT_FALSE(mesh->isOnMesh({49.5f, 0, 30})) << "within the radius of the floor's edge";
    EXPECT_TRUE(mesh->isOnMesh({70, 0, 0})) << "the island";
    EXPECT_FALSE(mesh->isOnMesh({56, 0, 0})) << "the gap";
}

TEST(NavMeshBuilder, ABigClosedBoxHasNoFloorInsideAndAWalkableTopOnlyWhenAsked) {
    NavMeshBuilder b;
    b.addGroundQuad({0, 0, 0}, {60, 60});
    // Boxes take a centre and full size: this one spans x -18..-6 and y 0..4. The floor enclosed
    // in it is far wider than twice the agent radius, so shrinking from the walls alone would not
    // remove it.
    b.addBox(glm::vec3(-12, 2, 0), glm::vec3(12, 4, 12)); // top not walkable
    b.addBox(glm::vec3(12, 0.75f, 0), glm::vec3(12, 1.5f, 12), /*walkableTop=*/true);
    auto mesh = b.build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->isOnMesh({-12, 0, 0}, 0.5f)) << "the enclosed floor inside the box";
    EXPECT_FALSE(mesh->isOnMesh({-12, 4, 0}, 0.5f));
    // The 0.5 is the vertical tolerance. It keeps this ground probe from being answered by the
    // walkable top 1.5 above it.
    EXPECT_FALSE(mesh->isOnMesh({12, 0, 0}, 0.5f));
    EXPECT_TRUE(mesh->isOnMesh({12, 1.5f, 0}, 0.5f)) << "the walkable top";
}

TEST(NavMeshBuilder, RotatedBoxFromATransformBlocks) {
    NavMeshBuilder b;
    b.addGroundQuad({0, 0, 0}, {60, 60});
    // A 30-long, 2-thick wall turned 45 degrees about Y.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0));
    // The scale below acts first, on the unit box, then this turn, then the lift. Turning after
    // scaling keeps the box square-cornered and carries its long Z side onto the line x = z.
    m = glm::rotate(m, glm::radians(45.0f), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(2, 2, 30));
    b.addBox(m);
    auto mesh = b.build();
    ASSERT_NE(mesh, nullptr);
    // Along the wall's axis (x = z) points are blocked; across it they are open.
    EXPECT_FALSE(mesh->isOnMesh({5, 0, 5}));
    EXPECT_FALSE(mesh->isOnMesh({-5, 0, -5}));
    EXPECT_TRUE(mesh->isOnMesh({5, 0, -5}));
    EXPECT_TRUE(mesh->isOnMesh({-5, 0, 5}));
    const float straight = glm::distance(glm::vec3(5, 0, -5), glm::vec3(-5, 0, 5));
    // The straight line is about 14.1, so the bound is about 21.2. Going round an end of the wall,
    // 15 from its centre, takes over 30.
    EXPECT_GT(mesh->pathLength({5, 0, -5}, {-5, 0, 5}), straight * 1.5f);
}

TEST(NavMeshBuilder, MirroredTransformKeepsFacesTheirSide) {
    const std::vector<glm::vec3> verts = {{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}};
    const std::vector<std::uint32_t> idx = {0, 1, 2, 0, 2, 3};
    NavMeshBuilder b;
    // A negative scale reverses the winding of each triangle. This square mirrors onto itself, so
    // the facing is all that can go wrong: without a swap back it would face down and the bake
    // would fail.
    b.addMesh(verts, idx, glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)));
    auto mesh = b.build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isOnMesh({3, 0, 3}));
}

TEST(NavMeshBuilder, BakeIsDeterministic) {
    const auto a = mainMapBuilder().buildBytes();
    const auto b = mainMapBuilder().buildBytes();
    // Two empty results would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(NavMeshBuilder, HashFollowsGeometryAndSettings) {
    const std::uint64_t base = mainMapBuilder().contentHash();
    EXPECT_EQ(base, mainMapBuilder().contentHash());

    NavMeshBuilder moreGeometry = mainMapBuilder();
    moreGeometry.addBox(glm::vec3(20, 1, 20), glm::vec3(2, 2, 2));
    EXPECT_NE(moreGeometry.contentHash(), base);

    NavMeshBuilder moved;
    moved.addGroundQuad(glm::vec3(0, 0, 0), glm::vec2(100, 100));
    // The same map as the main one but for the wall, shifted by 0.01: even a move that small must
    // change the hash, or a stale mesh would be loaded.
    moved.addBox(glm::vec3(0.01f, 1, 0), glm::vec3(2, 2, 30));
    moved.addGroundQuad(glm::vec3(70, 0, 0), glm::vec2(16, 16));
    EXPECT_NE(moved.contentHash(), base);

    NavMeshSettings s;
    s.agentRadius = 1.0f;
    EXPECT_NE(mainMapBuilder(s).contentHash(), base);
    NavMeshSettings t;
    t.tileSize = 64;
    EXPECT_NE(mainMapBuilder(t).contentHash(), base);

    // The leading zero stays, so the text has a fixed 16 digits.
    EXPECT_EQ(NavMeshBuilder::hashHex(0x0123456789abcdefull), "0123456789abcdef");
}

TEST(NavMeshBuilder, TiledBakeAgreesWithTheSingleTile) {
    NavMeshSettings tiledSettings;
    tiledSettings.tileSize = 64;
    auto tiled = mainMapBuilder(tiledSettings).build();
    auto single = mainMap();
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(single->tileCount(), 1);
    EXPECT_GT(tiled->tileCount(), 4);
    const glm::vec3 a(-40, 0, -40), b(40, 0, 40), c(-10, 0, 0), d(10, 0, 0);
    // Both routes have to round the wall, and tile borders cut polygons differently, so lengths
    // are compared within a tolerance, not exactly.
    EXPECT_NEAR(tiled->pathLength(a, b), single->pathLength(a, b), 0.5f);
    EXPECT_NEAR(tiled->pathLength(c, d), single->pathLength(c, d), 1.0f);
    EXPECT_FALSE(tiled->isOnMesh({0, 0, 0}));
    EXPECT_TRUE(tiled->isOnMesh({70, 0, 0}));
}

TEST(NavMeshBuilder, OtherPartitionsBake) {
    for (NavPartition p : {NavPartition::Monotone, NavPartition::Layers}) {
        NavMeshSettings s;
        s.partition = p;
        auto mesh = mainMapBuilder(s).build();
        ASSERT_NE(mesh, nullptr) << int(p);
        // The straight line is 20 and the way round the wall about 38. A bound of 30 proves the
        // detour without tying the test to one partition's polygons.
        EXPECT_GT(mesh->pathLength({-10, 0, 0}, {10, 0, 0}), 30.0f);
    }
}

} // namespace tb
