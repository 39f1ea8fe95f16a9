// Frame time of a mission-like scene on the real renderer at every quality level, at 1280 x 720 and
// 854 x 480: 40 tanks of six parts,
// 300 static props, shadows on, a few explosions, health bars and the touch controls.
// Runs on SDL's offscreen video driver (software GL when there is no GPU). Each iteration is one
// frame: particles advanced, frame drawn, glFinish (so the time includes the rasteriser's work),
// buffers swapped. Reports the median (p50_ms) and the 99th percentile (p99_ms) of the frame times
// (the benchmark library's own "Time" column is their mean).
//
//   build/bench/render/bench_render                         all cores
//   taskset -c 0,1 build/bench/render/bench_render          two cores
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <epoxy/gl.h>

#include "tests/support/render/DemoScene.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace {

struct Context {
    std::unique_ptr<tb::Window> window;
    std::unique_ptr<tb::Renderer> renderers[2]; // by keepLastFrame
};

Context& context() {
    static Context c = [] {
        Context ctx;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        tb::WindowDesc d;
        d.title = "bench_render";
        d.width = 1280;
        d.height = 720;
        d.vsync = false;
        std::string error;
        ctx.window = tb::Window::create(d, &error);
        if (!ctx.window) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return ctx;
        }
        ctx.window->setVsync(false);
        for (int keep = 0; keep < 2; ++keep) {
            tb::RendererOptions o;
            o.keepLastFrame = keep == 1;
            ctx.renderers[keep] = std::make_unique<tb::Renderer>(o);
        }
        std::fprintf(stderr, "bench_render: %s on %s\n", ctx.window->glVersion().c_str(),
                     ctx.window->glRenderer().c_str());
        return ctx;
    }();
    return c;
}

void BM_MissionFrame(benchmark::State& state) {
    Context& ctx = context();
    tb::Renderer* renderer = ctx.renderers[state.range(1) != 0 ? 1 : 0].get();
    if (!renderer || !renderer->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    tb::QualitySettings::set(static_cast<int>(state.range(0)));
    // The picture's height picks one of the two sizes measured: 1280 x 720 and 854 x 480.
    const glm::ivec2 size = state.range(2) == 480 ? glm::ivec2(854, 480) : glm::ivec2(1280, 720);
    tb::DemoScene scene;
    scene.screenSize = glm::vec2(size);
    tb::DemoSceneOptions options;
    options.tanks = 40;
    options.props = 300;
    tb::buildMissionScene(renderer->meshes(), scene, options);
    // Warm up: targets, shader variants, the JIT of the software rasteriser.
    for (int i = 0; i < 5; ++i) {
        scene.update(1.0f / 60.0f);
        renderer->render(scene.frame, size);
        glFinish();
    }
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.update(1.0f / 60.0f);
        renderer->render(scene.frame, size);
        glFinish();
        ctx.window->swap();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        if (ms.empty()) return 0.0;
        std::size_t i = static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1) + 0.5);
        return ms[std::min(i, ms.size() - 1)];
    };
    const tb::RenderStats& st = renderer->stats();
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["instances"] = st.instancesDrawn;
    state.counters["casters"] = st.shadowCasters;
    state.counters["draws"] = st.drawCalls;
    state.counters["tris"] = static_cast<double>(st.triangles);
    state.counters["particles"] = st.particles;
    state.counters["shadow"] = st.shadowMapSize;
    state.counters["msaa"] = st.msaaSamples;
    tb::QualitySettings::set(tb::QualitySettings::kDefaultLevel);
}

// Arguments: quality level, keepLastFrame (0: the game's window path, straight into the window;
// 1: through the renderer's own target, readable after swap, one full-screen copy more), height
// (720: 1280 x 720, 480: 854 x 480). Every level at both sizes: the table in bench/README.md.
void levelsBySize(benchmark::internal::Benchmark* b) {
    for (int height : {720, 480})
        for (int level = 1; level <= 5; ++level) b->Args({level, 0, height});
}
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"quality", "keep", "height"})
    ->Apply(levelsBySize)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"quality", "keep", "height"})
    ->Args({3, 1, 720})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
