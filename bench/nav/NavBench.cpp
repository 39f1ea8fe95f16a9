// Navigation: baking a map-sized mesh, path queries and crowd updates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"

namespace {

using namespace tb;

// A 100 x 100 floor with 30 box obstacles (a third of them turned), placed by a fixed sequence.
NavMeshBuilder arena(const NavMeshSettings& settings = {}) {
    NavMeshBuilder b(settings);
    b.addGroundQuad(glm::vec3(0), glm::vec2(100, 100));
    // The state wraps modulo 2^32, which unsigned arithmetic defines, and bits 8 to 23 of it give
    // a value from 0 to 1, both ends included.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < 30; ++i) {
        // Centres stay within 42 of the origin on both axes, so even a turned box of the largest
        // footprint, 5.5 x 5.5, ends inside the floor's edge at 50.
        const float x = -42 + 84 * next(), z = -42 + 84 * next();
        const glm::vec3 size(1.5f + 4 * next(), 1 + 2 * next(), 1.5f + 4 * next());
        // Only this branch draws a further number, for the angle, so changing which boxes turn
        // also moves every box placed after them.
        if (i % 3 == 0) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, size.y * 0.5f, z));
            m = glm::rotate(m, next() * 3.14159f, glm::vec3(0, 1, 0));
            // Scaling applies first, then the turn, then the move, so the size runs along the
            // box's own axes; half its height as y rests it on the floor.
            b.addBox(glm::scale(m, size));
        } else {
            b.addBox(glm::vec3(x, size.y * 0.5f, z), size);
        }
    }
    return b;
}

std::shared_ptr<NavMesh> arenaMesh() {
    // Baked on the first call and then shared, so callers that fetch it before their loop keep the
    // bake out of their timing.
    static std::shared_ptr<NavMesh> mesh = arena().build();
    return mesh;
}

void BM_NavBuildArenaSingleTile(benchmark::State& state) {
    const NavMeshBuilder b = arena();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = b.buildBytes();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    // Counted on the shared mesh, which comes from the same default settings, and read after the
    // loop so that a first bake here is not timed.
    state.counters["polys"] = arenaMesh()->polygonCount();
}
BENCHMARK(BM_NavBuildArenaSingleTile)->Unit(benchmark::kMillisecond);

void BM_NavBuildArenaTiled64(benchmark::State& state) {
    NavMeshSettings s;
    s.tileSize = 64;
    // The settings do not touch the number sequence, so the obstacles match those of the
    // single-tile bake and only the tiling differs.
    const NavMeshBuilder b = arena(s);
    for (auto _ : state) {
        auto out = b.buildBytes();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NavBuildArenaTiled64)->Unit(benchmark::kMillisecond);

void BM_NavLoadFromBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = arenaMesh()->bytes();
    for (auto _ : state) {
        auto mesh = NavMesh::fromBytes(bytes);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_NavLoadFromBytes)->Unit(benchmark::kMicrosecond);

void BM_NavContentHash(benchmark::State& state) {
    const NavMeshBuilder b = arena();
    for (auto _ : state) benchmark::DoNotOptimize(b.contentHash());
}
BENCHMARK(BM_NavContentHash)->Unit(benchmark::kMicrosecond);

// Corner to corner across the obstacles: the longest kind of query the game makes.
void BM_NavPathQueryAcrossTheMap(benchmark::State& state) {
    auto mesh = arenaMesh();
    const glm::vec3 a(-45, 0, -45), b(45, 0, 45);
    float length = 0;
    for (auto _ : state) {
        NavPath p = mesh->findPath(a, b);
        length = p.length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["length"] = length;
}
BENCHMARK(BM_NavPathQueryAcrossTheMap)->Unit(benchmark::kMicrosecond);

void BM_NavPathQueryShort(benchmark::State& state) {
    auto mesh = arenaMesh();
    // About 22 units in a straight line, against about 127 for the corner-to-corner query.
    const glm::vec3 a(-10, 0, 5), b(10, 0, -5);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->pathLength(a, b));
}
BENCHMARK(BM_NavPathQueryShort)->Unit(benchmark::kMicrosecond);

void BM_NavNearestPoint(benchmark::State& state) {
    auto mesh = arenaMesh();
    for (auto _ : state) benchmark::DoNotOptimize(mesh->nearestPoint({12.3f, 1.0f, -7.7f}));
}
BENCHMARK(BM_NavNearestPoint)->Unit(benchmark::kMicrosecond);

// N agents patrolling back and forth across the map (a new destination on arrival), 1/60 s steps.
void BM_NavCrowdUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Declared before the agents so that it is destroyed after them, as each agent is constructed
    // on this crowd.
    NavCrowd crowd(arenaMesh());
    std::vector<std::unique_ptr<NavAgent>> agents;
    std::vector<glm::vec3> ends[2];
    for (int i = 0; i < n; ++i) {
        // Spreads the starts evenly from -40 to 40: ten agents stand 80 / 9, about 8.9, apart. The
        // max keeps a single agent from dividing by zero.
        const float t = -40.0f + 80.0f * static_cast<float>(i) / std::max(1, n - 1);
        ends[0].emplace_back(-44, 0, t);
        // The negated t makes every straight line between an agent's two ends pass through the
        // origin, so the agents' routes converge there.
        ends[1].emplace_back(44, 0, -t);
        agents.push_back(std::make_unique<NavAgent>(crowd, ends[0].back()));
        agents.back()->setDestination(ends[1].back());
    }
    // Index of the end each agent is heading for; it starts at 1 to match the first destination
    // set above.
    std::vector<int> leg(n, 1);
    for (int i = 0; i < 120; ++i) crowd.update(1.0f / 60.0f); // get them moving
    for (auto _ : state) {
        crowd.update(1.0f / 60.0f);
        for (int i = 0; i < n; ++i) {
            NavAgent& a = *agents[i];
            // The distance is consulted only once no path is pending, so a destination just set is
            // not judged by it too early.
            if (!a.pathPending() && a.remainingDistance() < 1.0f) {
                leg[i] ^= 1;
                a.setDestination(ends[leg[i]][i]);
            }
        }
    }
}
BENCHMARK(BM_NavCrowdUpdate)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace
