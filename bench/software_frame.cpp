// A frame of the game without a GPU: the heaviest level (011_tight_budget, its recorded solution
// and ending) in the window at 540 x 960, drawn by Mesa's software rasteriser (llvmpipe) on two
// processors. The program keeps itself to two processors of those it may use (before the OpenGL
// driver starts its threads) and asks Mesa for software rendering, so the figure is the same on a
// machine with a GPU. A frame is timed on the wall clock from its start to the drawing finished and
// shown (glFinish and the buffer swap included), as a player sees it.
//
// Needs a display: `xvfb-run -a build/release/bench/bench_software_frame [--msaa N] [--frames N]`.
// Without --msaa the game's own choice holds (no multisampling on a software renderer).
//
// Figures (Release, AMD EPYC, 15 processors shared with other builds at load 32 to 40, Xvfb, Mesa
// 22.3 llvmpipe, processors 0 and 1), steady frames of 900:
//   before: 4 samples, one shader for every material, every pass   ~37 ms (dangle, 52 ms at load 17)
//   now, --msaa 4                                                   median 35.1 ms, p95 55.9 ms
//   now, the default (no multisampling on llvmpipe)                 median 16.1 ms, p95 23.8 ms
//   (the machine's load weighs on these: two pinned processors are shared with other work)
// Later, old and new in turn (load ~34, then ~16):
//   drawn off screen and copied onto the window    median 12.2 to 14.0 ms, p95 ~15 ms, processor 11.8 to 12.9 ms
//                                                  median 9.4, 9.6 ms, p95 14.1, 15.3 ms, processor 11.5, 12.6 ms
//   drawn straight on the window, the background   median 11.0 to 12.5 ms, p95 12.6 to 13.3 ms, processor 9.7 to 10.8 ms
//   behind the opaque meshes                       median 7.5, 10.5 ms, p95 12.0, 12.1 ms, processor 9.7, 9.8 ms
// Peak memory of this process (load ~7, old and new in turn): 134, 134 MB with the font atlas at
// 1024 x 1024 and every level template kept; 122, 122 MB with the atlas grown by rows and the
// checked levels let go (frame median 7.6, 8.0 -> 7.5, 7.5 ms). llvmpipe's thread count changes
// neither the memory nor the pixels: LP_NUM_THREADS 0, 1, 2, 4 all peak at 122 MB (median 12.1,
// 11.8, 7.4, 7.2 ms). The game program's own figure: bench_window_memory.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/dangle/game_app.h"
#include "engine/audio/synth.h"
#include "engine/platform/app_window.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace dangle;
namespace fs = std::filesystem;

constexpr int LEVEL_INDEX = 10;  // 011_tight_budget: the most bodies and ropes of the shipped levels
constexpr const char* SOLUTION = "011_tight_budget.json";
constexpr double GOAL_MS = 1000.0 / 60.0;
constexpr int CPUS = 2;
constexpr int WARM_FRAMES = 30;  // the first frames compile the driver's shaders

// Keeps the process on the first CPUS processors it may use; returns their numbers.
std::string PinToTwo() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "unpinned";
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    std::string names;
    int n = 0;
    for (int c = 0; c < CPU_SETSIZE && n < CPUS; ++c)
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, &chosen);
            names += (n++ ? "," : "") + std::to_string(c);
        }
    if (n < CPUS || sched_setaffinity(0, sizeof chosen, &chosen) != 0) return "unpinned (" + std::to_string(n) + " processors)";
    return names;
}

double At(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 900;
    std::optional<int> msaa;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--msaa") msaa = std::atoi(argv[i + 1]);
    }
    const std::string cpus = PinToTwo();
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    Log::SetConsoleEnabled(false);
    SynthesizedSounds::Get();

    const fs::path data = dangle::testing::MakeTempDir("dangle-bench-software-");
    GameOptions o;
    o.window.frames = frames;  // no vsync
    o.window.sound = false;
    o.window.msaa = msaa;
    o.dataDir = data;
    o.level = LEVEL_INDEX;
    o.seed = 1;
    o.script = (fs::path(DANGLE_CONTENT_DIR) / "levels" / "solutions" / SOLUTION).string();

    std::string problem;
    std::unique_ptr<GameRun> run = GameRun::Create(o, problem);
    if (run) problem = o.window.TakeSettings(run->Session().Library().Settings());
    std::unique_ptr<AppWindow> window = run && problem.empty() ? AppWindow::Open(o.window, problem) : nullptr;
    if (!run || !window) {
        std::fprintf(stderr, "software_frame: no game window: %s (run under xvfb-run -a)\n", problem.c_str());
        return 1;
    }
    run->Attach(*window);
    const int samples = window->GetRenderer()->settings.samples;
    FrameLoop loop(run->GetScene());
    auto cpuMs = [] {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return (static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
                static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-3);
    };
    double cpuAtSteady = 0.0;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        if (f == WARM_FRAMES) cpuAtSteady = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        run->BeforeFrame(AppWindow::FIXED_FRAME_TIME, problem);
        loop.RunFrame(AppWindow::FIXED_FRAME_TIME);
        glFinish();
        SDL_GL_SwapWindow(window->Handle());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const double cpuPerFrame = frames > WARM_FRAMES ? (cpuMs() - cpuAtSteady) / (frames - WARM_FRAMES) : 0.0;
    const std::string renderer = window->GlRenderer();
    const bool software = window->SoftwareRenderer();
    run.reset();
    window.reset();
    std::error_code ec;
    fs::remove_all(data, ec);

    // The first frames compile the driver's shaders: the steady frames are the figure.
    const std::vector<double> steady(ms.begin() + std::min<size_t>(ms.size() - 1, WARM_FRAMES), ms.end());
    const double over = static_cast<double>(std::count_if(steady.begin(), steady.end(), [](double m) { return m > GOAL_MS; }));
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("software_frame: %s, %d frames of 011_tight_budget at 540 x 960 on processors %s, %s, %d sample%s\n",
                renderer.c_str(), frames, cpus.c_str(), software ? "software" : "NOT A SOFTWARE RENDERER",
                samples, samples == 1 ? "" : "s");
    std::printf("software_frame: frame median %.1f ms, p95 %.1f ms, %.0f %% of frames over 16.7 ms (goal: median <= %.1f ms, "
                "60 frames a second); peak memory %.0f MB (goal <= 100 MB; the game program's own: bench_window_memory); load %.1f\n",
                At(steady, 0.5), At(steady, 0.95), 100.0 * over / static_cast<double>(steady.size()), GOAL_MS,
                static_cast<double>(u.ru_maxrss) / 1024.0, load[0]);
    // What the load of the machine does not change much: the processor time of a frame, all the
    // driver's threads included; on two processors of its own a frame takes at least half of it.
    std::printf("software_frame: processor time per frame %.1f ms (all threads), %.1f ms on each of %d processors\n",
                cpuPerFrame, cpuPerFrame / CPUS, CPUS);
    return 0;
}
