#pragma once
// The game in a window, as the window benchmarks set it up: the run made, the window opened and
// the run attached to it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "apps/dangle/game_app.h"
#include "engine/platform/app_window.h"

namespace dangle {

struct GameInWindow {
    std::unique_ptr<GameRun> run;
    std::unique_ptr<AppWindow> window;
};

// The game of `o` in its window; both empty, with the benchmark skipped and the reason given,
// when either cannot be made (no display: run under xvfb-run).
inline GameInWindow OpenGameInWindow(const GameOptions& o, benchmark::State& state) {
    std::string problem;
    GameInWindow g;
    g.run = GameRun::Create(o, problem);
    if (g.run) g.window = AppWindow::Open(o.window, problem);
    if (!g.run || !g.window) {
        state.SkipWithError(("no game window: " + problem + " (run under xvfb-run)").c_str());
        return {};
    }
    g.run->Attach(*g.window);
    return g;
}

}  // namespace dangle
