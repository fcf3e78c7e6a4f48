// The game in its window at 540 x 960: CPU time of a frame of the game and the engine (input,
// physics, the components, tweens and routines, rope mesh updates, the UI's layout and drawing
// list, the renderer's draw-call submission) while a level's recorded solution plays, with the
// driver's wait left out (the buffer swap and a glFinish after each frame are not timed); the same
// frames without a window (the update alone); the time from nothing to the first frame on screen;
// the peak memory of the process.
//
// Needs a display: run under a virtual one, `xvfb-run -a build/release/bench/bench_game_frame`.
//
// Figures (Release, AMD EPYC, 15 cores shared with other builds at load ~5, Xvfb with Mesa 22.3
// llvmpipe), CPU time of the main thread per frame of 1/60 s while the recorded solution plays:
//   BM_WindowFrame, llvmpipe drawing      011_tight_budget median 2.1 ms, p95 8.3 ms
//                                         013_everything   median 3.0 ms, p95 5.7 ms
//     (llvmpipe shades vertices and bins triangles on the calling thread: that is the software
//      GPU's work, counted here because it runs on our thread)
//   BM_WindowFrame, GALLIUM_NOOP=1        median 0.26 to 0.39 ms, p95 0.4 to 0.6 ms
//     (Mesa's OpenGL layer still runs, nothing is rasterised: the game, the engine, the UI and
//      the draw-call submission)
//   BM_HeadlessFrame (the update alone)   median 0.01 to 0.02 ms, p95 0.1 ms
//   BM_StartToFirstFrame (in-process)     185 to 240 ms (GALLIUM_NOOP=1: 85 to 105 ms)
//   dangle itself, main() to the first frame shown: 245 to 290 ms (the game made in 35 ms, the
//     window and its OpenGL context 75 to 110 ms, the sounds, made on a thread meanwhile, and the
//     renderer 15 ms, then the level's set-up and llvmpipe compiling its shaders)
//   peak resident memory (peak_MB, this process): 149 MB at first; 134 MB before the font atlas grew
//     by rows and the window game let go of the level templates it checks; now 122 MB after 011,
//     126 MB after 013 too (load ~8). Nearly all of it is Mesa and LLVM (dangle-play, headless,
//     ~10 MB); the game program's own figure, beside the goal of 100 MB: bench_window_memory.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "apps/dangle/game_app.h"
#include "bench/game_window.h"
#include "engine/audio/synth.h"
#include "engine/platform/app_window.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace dangle;
namespace fs = std::filesystem;

struct Level {
    int index;
    const char* solution;
};
const Level LEVELS[] = {{10, "011_tight_budget.json"}, {12, "013_everything.json"}};
constexpr int FRAMES = 900;  // 15 s of play: the solution and its ending

long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

fs::path DataDir() {
    static const fs::path p = dangle::testing::MakeTempDir("dangle-bench-frame-");
    return p;
}

GameOptions Options(const Level& level) {
    GameOptions o;
    o.window.frames = FRAMES;  // no vsync
    o.window.sound = false;
    o.dataDir = DataDir();
    o.level = level.index;
    o.seed = 1;
    o.script = (fs::path(DANGLE_CONTENT_DIR) / "levels" / "solutions" / level.solution).string();
    return o;
}

void Report(benchmark::State& state, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ms.back();
    state.counters["peak_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}

void BM_WindowFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const Level& level = LEVELS[state.range(0)];
    state.SetLabel(level.solution);
    SynthesizedSounds::Get();
    std::vector<double> ms;
    for (auto _ : state) {
        std::string problem;
        const GameOptions o = Options(level);
        auto [run, window] = OpenGameInWindow(o, state);
        if (!window) return;
        FrameLoop loop(run->GetScene());
        for (int f = 0; f < FRAMES; ++f) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            const double t0 = ThreadCpuMs();
            run->BeforeFrame(AppWindow::FIXED_FRAME_TIME, problem);
            loop.RunFrame(AppWindow::FIXED_FRAME_TIME);
            ms.push_back(ThreadCpuMs() - t0);
            // The driver's part: finishing the drawing and showing it.
            glFinish();
            SDL_GL_SwapWindow(window->Handle());
        }
        run.reset();
        window.reset();
    }
    Report(state, ms);
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const Level& level = LEVELS[state.range(0)];
    state.SetLabel(level.solution);
    std::vector<double> ms;
    for (auto _ : state) {
        std::string problem;
        std::unique_ptr<GameRun> run = GameRun::Create(Options(level), problem);
        if (!run) {
            state.SkipWithError(problem.c_str());
            return;
        }
        FrameLoop loop(run->GetScene());
        for (int f = 0; f < FRAMES; ++f) {
            const double t0 = ThreadCpuMs();
            run->BeforeFrame(AppWindow::FIXED_FRAME_TIME, problem);
            loop.RunFrame(AppWindow::FIXED_FRAME_TIME);
            ms.push_back(ThreadCpuMs() - t0);
        }
    }
    Report(state, ms);
}
BENCHMARK(BM_HeadlessFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Content, game scene, window, renderer and the first frame shown, as dangle starts (the sounds,
// made once per process, are made beforehand).
void BM_StartToFirstFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    SynthesizedSounds::Get();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GameOptions o = Options(LEVELS[1]);
        o.script.reset();
        auto [run, window] = OpenGameInWindow(o, state);
        if (!window) return;
        FrameLoop loop(run->GetScene());
        loop.RunFrame(AppWindow::FIXED_FRAME_TIME);
        SDL_GL_SwapWindow(window->Handle());
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        run.reset();
        window.reset();
    }
    Report(state, ms);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
