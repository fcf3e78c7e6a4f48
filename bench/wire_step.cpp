// The default dynamic wire (16 cylinder segments, sprung hinges, constant forces, the sway) stepped
// for 1,000 physics steps of 0.02 s: one frame of the loop per step, everything the scene does in
// it included. Reports the median time of one step as `median_step_us`.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/physics3d/physics3d_world.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "game/demos/wire_demo_scene.h"

namespace dangle {
namespace {

constexpr int STEPS = 1000;
constexpr float STEP = 0.02f;

void BM_WireStep(benchmark::State& state) {
    std::vector<double> times;
    times.reserve(STEPS);
    for (auto _ : state) {
        state.PauseTiming();
        Service<Random>::Get().Seed(1);
        Scene scene;
        scene.System<Physics3DWorld>();
        scene.System<RoutineScheduler>();
        WireDemoScene demo;
        demo.Build(scene);
        FrameLoop loop(scene);
        loop.RunFrame(STEP);  // the wire is built
        loop.RunFrame(STEP);  // its bodies and joints enter the world
        times.clear();
        state.ResumeTiming();
        for (int i = 0; i < STEPS; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            loop.RunFrame(STEP);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(demo.Wire()->wireSegments.front()->GetTransform().Position());
        state.ResumeTiming();
    }
    std::nth_element(times.begin(), times.begin() + STEPS / 2, times.end());
    state.counters["median_step_us"] = times[STEPS / 2];
    state.counters["steps"] = STEPS;
}
BENCHMARK(BM_WireStep)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace dangle

BENCHMARK_MAIN();
