// One frame of the loop with 10,000 active components that each have an OnFrame.
#include <benchmark/benchmark.h>

#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

class Spinner : public Component {
    DANGLE_COMPONENT(Spinner)
public:
    float angle = 0.0f;

protected:
    void OnFrame() override { angle += 0.01f; }
};

void BM_FrameWithComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    // 100 parents of 100 children each, one component per child.
    for (int p = 0; p < count / 100; ++p) {
        SceneObject* parent = scene.CreateObject("P");
        for (int c = 0; c < 100; ++c) scene.CreateObject("C", parent)->Add<Spinner>();
    }
    FrameLoop loop(scene);
    loop.RunFrame(1.0f / 60.0f);  // first frames out of the way
    for (auto _ : state) loop.RunFrame(1.0f / 60.0f);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dangle

BENCHMARK_MAIN();
