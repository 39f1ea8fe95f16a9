/*
 * Sets agents walking on a navigation mesh and checks where they stand, how far they have to go
 * and how they move. Apart from the table of turns, the tests build a crowd over a map, put agents
 * in it and step the crowd. Setting a destination only asks for a path: the search and the motion
 * happen in the crowd's updates, so a test has to step before it looks at either. Agents hold on
 * to their destination while disabled, pushed or warped, and have to cope with a crowd that is
 * full or already gone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestMaps.h"
#include "platform/nav/NavAgent.h"

namespace tb {
using namespace navtest;

namespace {
// Runs until the agent's path is known (at most `maxFrames` updates); returns the updates it took.
int untilPathKnown(NavCrowd& crowd, const NavAgent& agent, int maxFrames = 120) {
    // An agent with nothing pending gives 0. Giving up returns maxFrames with the path still
    // pending, so a caller tells the two apart by a count below the limit or by asking the agent.
    int frames = 0;
    while (agent.pathPending() && frames < maxFrames) {
        crowd.update(kDt);
        ++frames;
    }
    return frames;
}
} // namespace

TEST(NavAgent, IsPlacedOnTheMesh) {
    NavCrowd crowd(mainMap());
    // Placed 1.5 above the floor and brought down onto the mesh: x stays, and y may be off by 0.25
    // because the mesh only follows the floor roughly.
    NavAgent agent(crowd, {-10, 1.5f, 5});
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.position().y, 0.0f, 0.25f);
    EXPECT_NEAR(agent.position().x, -10.0f, 1e-3f);
    EXPECT_EQ(crowd.activeAgentCount(), 1);
    EXPECT_FALSE(agent.hasDestination());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(std::isinf(agent.remainingDistance())) << "no path known";
    // With nowhere to go the steering target is the agent's own position, so a direction taken
    // from it has zero length and must not be normalized.
    EXPECT_EQ(agent.steeringTarget(), agent.position());
}

TEST(NavAgent, RemainingDistanceAroundTheWallIsLongerThanTheStraightLine) {
    NavCrowd crowd(mainMap());
    NavAgent agent(crowd, {-10, 0, 0});
    ASSERT_TRUE(agent.setDestination({10, 0, 0}));
    untilPathKnown(crowd, agent);
    ASSERT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPartial());
    const float straight = glm::distance(agent.position(), agent.destination());
    const float expected = crowd.mesh().pathLength(agent.position(), agent.destination());
    // The straight line is 20 long. Round the wall's end, some 16 to the side, it is about 18 out,
    // 4 across and 18 back, near 40 and well over the 30 asked for.
    EXPECT_GT(agent.remainingDistance(), straight * 1.5f);
    EXPECT_NEAR(agent.remainingDistance(), expected, 0.5f);

    // The steering target is the corner at the wall's end, not the destination.
    const glm::vec3 s = agent.steeringTarget();
    // The start lies level with the middle of the wall, so either end may be chosen; the absolute
    // values accept both.
    EXPECT_GT(std::fabs(s.z), 15.0f);
    EXPECT_LT(std::fabs(s.z), 16.8f);
    EXPECT_LT(std::fabs(s.x), 2.6f);

    // It gets there and the remaining distance shrinks on the way.
    float last = agent.remainingDistance();
    // Checked once a second while walking: the distance is measured from where the agent is now,
    // not from where the path began.
    for (int i = 0; i < 5; ++i) {
        run(crowd, 1.0f);
        EXPECT_LT(agent.remainingDistance(), last);
        last = agent.remainingDistance();
    }
    run(crowd, 15.0f);
    EXPECT_LT(flatDistance(agent.position(), {10, 0, 0}), 0.3f);
    EXPECT_LT(agent.remainingDistance(), 0.3f);
    EXPECT_LT(agent.speedNow(), 0.1f);
}

TEST(NavAgent, PathPendingFromAChangeOfDestinationUntilTheNextCrowdUpdate) {
    NavCrowd crowd(mainMap());
    NavAgent agent(crowd, {-10, 0, -20});
    ASSERT_TRUE(agent.setDestination({10, 0, -20}));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));

    crowd.update(0.0f); // no time passes: nothing happens
    EXPECT_TRUE(agent.pathPending());

    crowd.update(kDt);
    EXPECT_FALSE(agent.pathPending()) << "a short path is ready after one update";
    EXPECT_TRUE(agent.hasPath());
    // At z = -20 the line passes beyond the wall's end, so the path is straight and 20 long.
    EXPECT_NEAR(agent.remainingDistance(), 20.0f, 0.2f);

    // The same destination again is no change.
    ASSERT_TRUE(agent.setDestination({10, 0, -20}));
    EXPECT_FALSE(agent.pathPending());

    // A new one is.
    ASSERT_TRUE(agent.setDestination({10, 0, 20}));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    crowd.update(kDt);
    EXPECT_FALSE(agent.pathPending());
    // Even the straight line from (-10, -20) to (10, 20) is about 44.7 long, so the old path of 20
    // cannot pass for the new one.
    EXPECT_GT(agent.remainingDistance(), 40.0f);

    // Drops the destination along with the path, so no later update takes the search up again.
    agent.resetPath();
    EXPECT_FALSE(agent.pathPending());
    EXPECT_FALSE(agent.hasDestination());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
}

TEST(NavAgent, AFarAndUnreachableSearchStaysPendingUntilDone) {
    NavCrowd crowd(mainMap());
    NavAgent agent(crowd, {-40, 0, -40});
    ASSERT_TRUE(agent.setDestination({70, 0, 0})); // the island: the whole floor gets searched
    EXPECT_TRUE(agent.pathPending());
    const int frames = untilPathKnown(crowd, agent);
    EXPECT_GE(frames, 1);
    // untilPathKnown returns 120 when it gives up, so anything less means the search really ended.
    EXPECT_LT(frames, 120);
    EXPECT_FALSE(agent.pathPending());
    // A search that cannot reach its goal still ends with a path, one that leads part of the way.
    EXPECT_TRUE(agent.hasPath());
}

TEST(NavAgent, StopsWithinTheStoppingDistance) {
    // Each distance gets its own crowd, so the agent of an earlier round is not standing in the
    // way.
    for (float stopping : {1.0f, 3.0f, 6.0f}) {
        NavCrowd crowd(mainMap());
        NavAgentParams p;
        p.stoppingDistance = stopping;
        NavAgent agent(crowd, {-30, 0, -30}, p);
        ASSERT_TRUE(agent.setDestination({-10, 0, -30}));
        run(crowd, 12.0f);
        const float d = flatDistance(agent.position(), agent.destination());
        EXPECT_LE(d, stopping + 0.05f) << stopping;
        // For a stopping distance of 3 the agent must end between 2.5 and 3.05 from the goal: it
        // brakes ahead of the ring, not once it has crossed it.
        EXPECT_GE(d, stopping - 0.5f) << stopping << ": braked in time, not much closer";
        EXPECT_LT(agent.speedNow(), 0.05f) << stopping;
        EXPECT_LE(agent.remainingDistance(), stopping + 0.05f) << stopping;
        EXPECT_TRUE(agent.hasPath()) << "the path is kept after arrival";
        EXPECT_FALSE(agent.pathPending());
        // And it stays there.
        const glm::vec3 held = agent.position();
        // The path is still there after arrival, so the agent could creep on along it; two more
        // seconds show that it does not.
        run(crowd, 2.0f);
        EXPECT_LT(flatDistance(agent.position(), held), 0.02f) << stopping;
    }
}

TEST(NavAgent, IsStoppedBrakesAndHoldsThenResumes) {
    NavCrowd crowd(mainMap());
    NavAgentParams p;
    p.acceleration = 8.0f;
    NavAgent agent(crowd, {-30, 0, -30}, p);
    ASSERT_TRUE(agent.setDestination({20, 0, -30}));
    run(crowd, 2.0f);
    ASSERT_GT(agent.speedNow(), 3.0f);
    agent.setStopped(true);
    EXPECT_TRUE(agent.isStopped());
    // With an acceleration of 8 a tenth of a second changes the speed by about 0.8, enough to drop
    // below 3 but not to halt.
    run(crowd, 0.1f);
    EXPECT_LT(agent.speedNow(), 3.0f) << "braking, not an instant halt";
    run(crowd, 1.0f);
    EXPECT_LT(agent.speedNow(), 0.01f);
    const glm::vec3 held = agent.position();
    run(crowd, 2.0f);
    EXPECT_LT(flatDistance(agent.position(), held), 0.01f);
    // Stopping keeps path and destination, so setStopped(false) is enough to go on, without a new
    // setDestination.
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(agent.remainingDistance(), 30.0f);

    agent.setStopped(false);
    run(crowd, 15.0f);
    EXPECT_LT(flatDistance(agent.position(), {20, 0, -30}), 0.3f);
}

TEST(NavAgent, ADisabledAgentDoesNotMoveAndResumesWhenEnabled) {
    NavCrowd crowd(mainMap());
    NavAgent agent(crowd, {-30, 0, -30});
    ASSERT_TRUE(agent.setDestination({20, 0, -30}));
    run(crowd, 1.0f);
    // Disabling takes the agent out of the crowd: it is no longer counted, has no path and no
    // speed, and only its position and destination remain.
    agent.setEnabled(false);
    EXPECT_FALSE(agent.enabled());
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(crowd.activeAgentCount(), 0);
    const glm::vec3 at = agent.position();
    run(crowd, 3.0f);
    EXPECT_EQ(agent.position(), at);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    EXPECT_TRUE(agent.hasDestination()) << "the destination is kept";

    // A destination set while disabled is kept for when it comes back.
    ASSERT_TRUE(agent.setDestination({20, 0, -25}));
    EXPECT_FALSE(agent.pathPending());

    // Enabling puts it back on the mesh where it stood and asks for a path to the destination set
    // meanwhile.
    agent.setEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(crowd.activeAgentCount(), 1);
    EXPECT_LT(flatDistance(agent.position(), at), 1e-3f) << "back where it was";
    EXPECT_TRUE(agent.pathPending());
    run(crowd, 20.0f);
    EXPECT_LT(flatDistance(agent.position(), {20, 0, -25}), 0.3f);
}

TEST(NavAgent, APushIntoAWallOrOffTheEdgeStaysOnTheMesh) {
    // Held here as well as by the crowd, so the test can ask the mesh itself whether a returned
    // point lies on it.
    auto mesh = mainMap();
    NavCrowd crowd(mesh);
    NavAgent agent(crowd, {-4, 0, 0});
    ASSERT_TRUE(agent.setDestination({-4, 0, -30}));
    crowd.update(kDt);

    // Into the wall (x -1..1; walkable up to x = -2.2).
    glm::vec3 got = agent.setPositionFromBody({0, 0.5f, 0.5f});
    EXPECT_LT(got.x, -2.1f);
    EXPECT_TRUE(mesh->isOnMesh(got));
    EXPECT_EQ(agent.position(), got);

    // Through the wall to the far side: stopped at this side.
    got = agent.setPositionFromBody({6, 0, 1});
    EXPECT_LT(got.x, -2.1f);
    EXPECT_TRUE(mesh->isOnMesh(got));

    // A long push is followed along the surface.
    got = agent.setPositionFromBody({-20, 0, 10});
    EXPECT_NEAR(got.x, -20.0f, 1e-3f);
    EXPECT_NEAR(got.z, 10.0f, 1e-3f);
    EXPECT_NEAR(got.y, 0.0f, 0.25f);

    // Off the floor's edge (x = 50, walkable to 48.8), towards the gap and beyond.
    agent.warp({45, 0, -30});
    got = agent.setPositionFromBody({75, 2, -30});
    EXPECT_LT(got.x, 48.9f);
    EXPECT_GT(got.x, 48.0f);
    EXPECT_TRUE(mesh->isOnMesh(got));

    // It still reaches its destination afterwards.
    run(crowd, 30.0f);
    EXPECT_LT(flatDistance(agent.position(), {-4, 0, -30}), 0.3f);
}

TEST(NavAgent, ADestinationOffTheMeshSnapsToTheNearestPointOnIt) {
    auto mesh = mainMap();
    NavCrowd crowd(mesh);
    NavAgent agent(crowd, {-10, 0, -5});
    // Inside the wall.
    ASSERT_TRUE(agent.setDestination({-0.5f, 1.0f, -5}));
    EXPECT_TRUE(mesh->isOnMesh(agent.destination()));
    EXPECT_NEAR(agent.destination().x, -2.2f, 0.35f);
    EXPECT_NEAR(agent.destination().z, -5.0f, 0.3f);
    run(crowd, 10.0f);
    EXPECT_LT(flatDistance(agent.position(), agent.destination()), 0.3f);

    // High above the floor.
    ASSERT_TRUE(agent.setDestination({-20, 6.0f, -5}));
    EXPECT_NEAR(agent.destination().y, 0.0f, 0.25f);
    EXPECT_NEAR(agent.destination().x, -20.0f, 1e-3f);

    // Far from anything: refused, the old destination stays.
    const glm::vec3 before = agent.destination();
    EXPECT_FALSE(agent.setDestination({0, 0, 300}));
    EXPECT_EQ(agent.destination(), before);
}

TEST(NavAgent, AnUnreachableDestinationIsApproachedAlongThePartialPath) {
    auto mesh = mainMap();
    NavCrowd crowd(mesh);
    NavAgent agent(crowd, {30, 0, 10});
    ASSERT_TRUE(agent.setDestination({70, 0, 0})); // on the island
    // The island has mesh of its own, so the destination is accepted; only the search finds that
    // no way leads there.
    EXPECT_TRUE(mesh->isOnMesh(agent.destination()));
    untilPathKnown(crowd, agent);
    ASSERT_TRUE(agent.hasPath());
    EXPECT_TRUE(agent.pathPartial());
    const float partial = mesh->pathLength(agent.position(), agent.destination());
    EXPECT_NEAR(agent.remainingDistance(), partial, 0.5f);
    // The remaining distance runs to the end of the partial path at the shore, not to the goal
    // some 41 away. A small value therefore means arrival only if pathPartial() is false.
    EXPECT_LT(agent.remainingDistance(), flatDistance(agent.position(), agent.destination()));

    run(crowd, 15.0f);
    // At the shore nearest the island, with (almost) nothing left of the partial path.
    EXPECT_NEAR(agent.position().x, 48.8f, 0.4f);
    EXPECT_LT(agent.remainingDistance(), 0.3f);
    EXPECT_TRUE(agent.pathPartial());
    EXPECT_LT(agent.speedNow(), 0.1f);
}

TEST(NavAgent, TwoAgentsCrossingAvoidEachOther) {
    NavCrowd crowd(mainMap());
    // Both walk the same line, z = -30, from opposite ends, so they would meet head on near x = 0.
    NavAgent a(crowd, {-15, 0, -30});
    NavAgent b(crowd, {15, 0, -30});
    ASSERT_TRUE(a.setDestination({15, 0, -30}));
    ASSERT_TRUE(b.setDestination({-15, 0, -30}));
    float closest = 1e9f, maxSideStep = 0.0f;
    // Twenty seconds at 60 updates each, stepped one by one because the closest approach could
    // fall between coarser samples.
    for (int i = 0; i < 60 * 20; ++i) {
        crowd.update(kDt);
        closest = std::min(closest, flatDistance(a.position(), b.position()));
        // Adding 30 gives the distance from the shared line z = -30; it is enough if one of the
        // two steps aside.
        maxSideStep = std::max({maxSideStep, std::fabs(a.position().z + 30), std::fabs(b.position().z + 30)});
    }
    EXPECT_GE(closest, (a.radius() + b.radius()) * 0.9f) << "they never overlap";
    EXPECT_GT(maxSideStep, 0.5f) << "they steered round each other";
    EXPECT_LT(flatDistance(a.position(), {15, 0, -30}), 0.5f);
    EXPECT_LT(flatDistance(b.position(), {-15, 0, -30}), 0.5f);
}

TEST(NavAgent, HeadingTurnsTowardsTheVelocityAtTheAngularSpeed) {
    NavCrowd crowd(mainMap());
    NavAgentParams p;
    p.angularSpeed = 90.0f;
    NavAgent agent(crowd, {-30, 0, -30}, p);
    agent.setHeading(0.0f);                         // facing +Z
    ASSERT_TRUE(agent.setDestination({0, 0, -30})); // due +X: heading 90
    // This update and the 30 of the next half second make the 31 frames below: at 1.5 degrees a
    // frame, at most 46.5.
    crowd.update(kDt);
    run(crowd, 0.5f);
    EXPECT_GT(agent.heading(), 20.0f);
    EXPECT_LE(agent.heading(), 31 * 1.5f + 0.01f) << "at most 90 deg/s over 31 frames";
    run(crowd, 1.0f);
    // There was time for up to 136 degrees by now, so the heading must have stopped at 90 instead
    // of turning past it.
    EXPECT_NEAR(agent.heading(), 90.0f, 1.0f);

    // Walks at z = 30, far from the first agent, so avoidance does not bend either course.
    NavAgent fixed(crowd, {-30, 0, 30});
    // With this off the heading changes only through setHeading, whichever way the agent walks.
    fixed.setUpdateRotation(false);
    fixed.setHeading(10.0f);
    ASSERT_TRUE(fixed.setDestination({0, 0, 30}));
    run(crowd, 2.0f);
    EXPECT_FLOAT_EQ(fixed.heading(), 10.0f);
}

TEST(NavAgent, TurnHeadingHelper) {
    struct Case {
        float current;
        glm::vec3 dir;
        float speed, dt, expected;
    };
    // A turn covers at most speed * dt degrees and the result is wrapped: from 0 towards -X at 90
    // for half a second gives -45, that is 315. The last row starts at -90, turns 45 towards +Z
    // and also ends at -45, so 315 again.
    const Case cases[] = {
        {0, {1, 0, 0}, 90, 0.5f, 45},    // towards +X, limited
        {0, {1, 0, 0}, 360, 1.0f, 90},   // reaches it
        {0, {-1, 0, 0}, 90, 0.5f, 315},  // the short way round, to the left
        {350, {0, 0, 1}, 90, 1.0f, 0},   // across 0
        {10, {0, 0, -1}, 100, 0.1f, 20}, // a half turn: either way, here the positive one
        {30, {0, 0, 0}, 90, 1.0f, 30},   // no direction
        {30, {0, 5, 0}, 90, 1.0f, 30},   // vertical only
        {30, {1, 0, 0}, 90, 0.0f, 30},   // no time
        {-90, {0, 0, 1}, 45, 1.0f, 315}, // input wrapped to [0, 360)
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NavAgent::turnHeading(c.current, c.dir, c.speed, c.dt), c.expected, 1e-3f)
            << c.current << " -> (" << c.dir.x << "," << c.dir.z << ")";
    // Headings are in degrees from +Z towards +X, within [0, 360): -X is 270, not -90.
    EXPECT_NEAR(NavAgent::headingOf({0, 0, 1}), 0.0f, 1e-4f);
    EXPECT_NEAR(NavAgent::headingOf({1, 0, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(NavAgent::headingOf({0, 0, -1}), 180.0f, 1e-4f);
    EXPECT_NEAR(NavAgent::headingOf({-1, 0, 0}), 270.0f, 1e-4f);
}

TEST(NavAgent, SpeedAndAccelerationLimitTheMotion) {
    NavCrowd crowd(mainMap());
    NavAgentParams p;
    p.speed = 5.0f;
    p.acceleration = 2.0f;
    NavAgent agent(crowd, {-40, 0, -30}, p);
    ASSERT_TRUE(agent.setDestination({40, 0, -30}));
    crowd.update(kDt);
    run(crowd, 1.0f);
    EXPECT_NEAR(agent.speedNow(), 2.0f, 0.2f) << "a = 2 for one second";
    // From rest to 5 at 2 per second takes 2.5 seconds, so after five the agent has long been at
    // full speed.
    run(crowd, 4.0f);
    EXPECT_NEAR(agent.speedNow(), 5.0f, 0.05f);
    float top = 0.0f;
    // Sampled at every update for two seconds, so a single frame above the limit would show.
    for (int i = 0; i < 120; ++i) {
        crowd.update(kDt);
        top = std::max(top, agent.speedNow());
    }
    EXPECT_LE(top, 5.0f + 1e-3f);
    // Lowered on the move. The goal is 80 from the start and less than half of that is walked by
    // the end, so the slowing cannot be the braking for arrival.
    agent.setSpeed(1.0f);
    run(crowd, 3.0f);
    EXPECT_NEAR(agent.speedNow(), 1.0f, 0.05f);
}

TEST(NavAgent, WarpTeleportsAndKeepsTheDestination) {
    NavCrowd crowd(mainMap());
    NavAgent agent(crowd, {-30, 0, -30});
    ASSERT_TRUE(agent.setDestination({-30, 0, 30}));
    run(crowd, 1.0f);
    ASSERT_TRUE(agent.warp({20, 1, -20}));
    EXPECT_NEAR(agent.position().x, 20.0f, 1e-3f);
    EXPECT_NEAR(agent.position().z, -20.0f, 1e-3f);
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    // The old path began at the old place, so a new one has to be found from here.
    EXPECT_TRUE(agent.pathPending());
    // A warp to a place with no mesh near it is refused and leaves the agent where it was.
    EXPECT_FALSE(agent.warp({0, 0, 300}));
    EXPECT_NEAR(agent.position().x, 20.0f, 1e-3f);
    run(crowd, 30.0f);
    EXPECT_LT(flatDistance(agent.position(), {-30, 0, 30}), 0.3f);
}

TEST(NavAgent, OutlivingItsCrowdIsHarmless) {
    auto crowd = std::make_unique<NavCrowd>(mainMap());
    NavAgent agent(*crowd, {-10, 0, -10});
    ASSERT_TRUE(agent.setDestination({10, 0, -10}));
    // The crowd goes while its agent lives on. The agent's pointer to it must be cleared by then,
    // or the calls below would reach into freed memory.
    crowd.reset();
    EXPECT_EQ(agent.crowd(), nullptr);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({0, 0, -20}));
    EXPECT_TRUE(std::isinf(agent.remainingDistance()));
    // Switching off and on would normally leave and rejoin the crowd; without one it must do
    // neither and keep the position.
    agent.setEnabled(false);
    agent.setEnabled(true);
    EXPECT_NEAR(agent.position().x, -10.0f, 1e-3f);
}

TEST(NavAgent, AgentsLeaveTheCrowdWhenDestroyed) {
    NavCrowdSettings s;
    s.maxAgents = 2;
    NavCrowd crowd(mainMap(), s);
    {
        NavAgent a(crowd, {-10, 0, -10});
        NavAgent b(crowd, {-5, 0, -10});
        EXPECT_EQ(crowd.activeAgentCount(), 2);
        // The third agent still belongs to the crowd, which counts three, but with both slots
        // taken it is not on the mesh.
        NavAgent c(crowd, {0, 0, -10}); // no slot left
        EXPECT_FALSE(c.isOnNavMesh());
        EXPECT_EQ(crowd.agentCount(), 3);
    }
    EXPECT_EQ(crowd.agentCount(), 0);
    // Only two slots exist, so this one gets onto the mesh only if the destroyed agents gave
    // theirs back.
    NavAgent d(crowd, {0, 0, -10});
    EXPECT_TRUE(d.isOnNavMesh());
}

} // namespace tb
