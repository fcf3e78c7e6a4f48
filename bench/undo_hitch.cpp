// The undo button's hitch in the game window at 540 x 960: a level is played by script (its cuts at
// a player's pace), the undo is asked for as the button asks (UndoBooster::Request) when the player's
// clock reaches the press, and every frame from the press until the level is back is timed on the
// wall clock as the player sees it: the program's work before the frame (the undo's replay), the
// frame itself, and the driver finishing its drawing and showing it. The longest of these frames
// is the hitch; the frames the undo took and the longest frame of the rest of the play (what an
// ordinary frame costs here) are reported beside it.
//
// The plays: late in the recorded solutions of 011_tight_budget and 013_everything, and two long
// plays, where the player waits before the last cut (the replay steps every frame from the level's
// first to the press of the undone cut, so its length grows with the time played).
//
// Needs a display: `xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/bench_undo_hitch`.
//
// Figures (Release, AMD EPYC, 15 cores shared with other builds at load 18 to 20, Xvfb with Mesa
// 22.3 llvmpipe): the longest frame from the press until the level is back, and the frames the
// undo took; an ordinary frame of the same plays takes 7 to 17 ms at most.
//                                     replayed   replay in one frame     a frame's budget (20 ms),
//                                                (the first booster)     the rest behind the cover
//   011 late                          2.4 s      17 to 19 ms, 1 frame    10 to 12 ms, 1 frame
//   013 late                          8.5 s      30 to 34 ms, 1 frame    17 ms, 1 frame
//   011 long (last cut at 60 s)       60 s       160 to 165 ms, 1 frame  25 to 29 ms, 4 frames
//   013 long (last cut at 90 s)       90 s       168 to 169 ms, 1 frame  26 to 28 ms, 3 frames
// (A replayed frame costs 0.02 ms in the window now: frames nobody sees build no interface
// drawing list and reshape no rope tubes; before, 0.04 to 0.06 ms.)
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/dangle/game_app.h"
#include "bench/game_window.h"
#include "engine/audio/synth.h"
#include "engine/platform/app_window.h"
#include "engine/render/renderer.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/ui/undo_booster.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace dangle;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Play {
    const char* name;
    int index;            // into levels/index.json
    const char* actions;  // the script's actions (JSON), the cuts before the undo
    double undoAt;        // the player's clock when the undo button is pressed
};
const Play PLAYS[] = {
    {"011 late", 10, R"([{"at": 0.616, "cut": "Rope 0"}, {"at": 2.416, "cut": "Rope 1"}])", 4.0},
    {"013 late", 12,
     R"([{"at": 1.0, "cut": "Side"}, {"at": 2.3, "cut": "Runtime_new_1"}, {"at": 3.6, "cut": "Runtime_new_0"},
         {"at": 4.6, "cut": "Left"}, {"at": 7.5, "cut": "Right"}, {"at": 8.5, "cut": "Rope 0"}])",
     9.4},
    {"011 long (last cut at 60 s)", 10, R"([{"at": 0.616, "cut": "Rope 0"}, {"at": 60.0, "cut": "Rope 1"}])", 61.5},
    {"013 long (last cut at 90 s)", 12,
     R"([{"at": 1.0, "cut": "Side"}, {"at": 2.3, "cut": "Runtime_new_1"}, {"at": 3.6, "cut": "Runtime_new_0"},
         {"at": 4.6, "cut": "Left"}, {"at": 7.5, "cut": "Right"}, {"at": 90.0, "cut": "Rope 0"}])",
     91.0},
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_UndoHitch(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const Play& play = PLAYS[state.range(0)];
    state.SetLabel(play.name);
    SynthesizedSounds::Get();
    const dangle::testing::TempDir dir("dangle-bench-undo-");
    const fs::path script = dir / "play.json";
    std::ofstream(script) << R"({"actions": )" << play.actions << "}\n";
    double hitch = 0.0, undoFrames = 0.0, ordinary = 0.0, replayed = 0.0;
    for (auto _ : state) {
        GameOptions o;
        o.window.frames = 1 << 30;  // no vsync; the loop below runs the frames
        o.window.sound = false;
        o.dataDir = dir / "data";
        o.level = play.index;
        o.seed = 1;
        o.script = script.string();
        std::string problem;
        auto [run, window] = OpenGameInWindow(o, state);
        if (!window) return;
        UndoBooster& undo = run->Session().Undo();
        Scene& scene = run->GetScene();
        FrameLoop loop(scene);
        Renderer* renderer = window->GetRenderer();
        bool asked = false, done = false;
        int frames = 0;
        // (The scene's clock counts the replayed frames too: the player's is the booster's less.)
        while (!done && frames < 600) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            const double now = scene.Clock().time - undo.ReplayedSeconds();
            // Drawn from two seconds before the press (the long plays' waits need no picture); the
            // ordinary frames are those of the last second (the first ones drawn compile shaders).
            if (renderer) renderer->drawing = now >= play.undoAt - 2.0;
            const bool ordinaryFrame = renderer && now >= play.undoAt - 1.0;
            if (!asked && now >= play.undoAt) {
                asked = true;
                if (undo.Request() != UndoBooster::State::Ready) {
                    state.SkipWithError((std::string("the undo is refused: ") + UndoBooster::StateName(undo.Check())).c_str());
                    return;
                }
            }
            const Clock::time_point t0 = Clock::now();
            run->BeforeFrame(AppWindow::FIXED_FRAME_TIME, problem);
            loop.RunFrame(AppWindow::FIXED_FRAME_TIME);
            glFinish();
            SDL_GL_SwapWindow(window->Handle());
            const double ms = Ms(Clock::now() - t0);
            if (asked) {
                hitch = std::max(hitch, ms);
                ++frames;
                done = !undo.Pending();
            } else if (ordinaryFrame) {
                ordinary = std::max(ordinary, ms);
            }
        }
        if (!done) {
            state.SkipWithError("the undo did not end");
            return;
        }
        undoFrames = frames;
        replayed = undo.ReplayedSeconds();
        run.reset();
        window.reset();
    }
    state.counters["hitch_ms"] = hitch;
    state.counters["undo_frames"] = undoFrames;
    state.counters["replayed_s"] = replayed;
    state.counters["ordinary_max_ms"] = ordinary;
}
BENCHMARK(BM_UndoHitch)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
