// Per-frame cost of the runtime per active component, and instancing a loaded template.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneFile.h"

namespace tb {
namespace {

// Times two separate paths through the runtime: stepping frames over many near-empty components,
// and copying a prefab built from in-memory JSON. Setup and teardown stay outside the timed work
// in both, so the numbers reflect dispatch and instancing.
class EmptyUpdate : public Component {
public:
    int ticks = 0;
    void update() override { ++ticks; }
};

class Holder : public Component {
public:
    Ref<GameObject> target;
    float value = 1.0f;
    // The names given here match the keys in the benchmark's JSON.
    void describe(FieldVisitor& f) override {
        f.field("target", target);
        f.field("value", value);
    }
};

void BM_FrameOverheadPerComponent(benchmark::State& state) {
    Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) runtime.createObject("o")->addComponent<EmptyUpdate>();
    // Keeps any first-frame work out of the timed loop.
    runtime.frame(0.0f);
    for (auto _ : state) runtime.frame(0.0f);
    state.SetItemsProcessed(state.iterations() * n);
    // An inverted rate is seconds per component update: 1000 components in a 10 µs frame give
    // 1e-8, printed as 10n.
    state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOverheadPerComponent)->Arg(1000)->Arg(10000);

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    // Must precede the build, since the JSON names this type by string.
    ComponentRegistry::add<Holder>();
    nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
    // 49 children plus the root make 50 objects, each child's reference pointing back to the root.
    for (int i = 0; i < 49; ++i)
        root["children"].push_back({{"name", "Part" + std::to_string(i)},
                                    {"components", {{{"type", "Holder"}, {"target", "Root"}, {"value", i}}}}});
    SceneFile::Loaded loaded;
    std::string error;
    SceneFile::build({{"objects", {root}}}, "bench.json", loaded, error);
    Prefab prefab;
    prefab.adopt(std::move(loaded.objects), "Prefabs/Bench");
    Runtime runtime;
    for (auto _ : state) {
        GameObject* o = runtime.instantiate(prefab);
        benchmark::DoNotOptimize(o);
        state.PauseTiming();
        // Destruction completes at the frame's end, so the untimed frame stops instances piling up
        // between iterations.
        runtime.destroy(o);
        runtime.frame(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tb
