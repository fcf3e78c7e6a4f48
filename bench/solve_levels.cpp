// The solver on every shipped level, one after another on one core: the wall time of
// LevelSolution::Solve per level (the model read from a headless session, the search, and the plays
// that confirm the plan), then the median and the worst. The figures the solver is held to: median
// at most 1 s, worst at most 10 s.
//
//   build/release/bench/bench_solve_levels            every level of levels/index.json
//   build/release/bench/bench_solve_levels 0 5 12     some of them
//
// Figures (Release, AMD EPYC, 15 cores shared with other builds, load ~40), the 102 levels of the
// index: median 0.368 s, worst 3.56 s (tied_pipe_knots_stacked_g57: 8 plans played before one
// won), total 49 s; the search itself is at most a few milliseconds a level, the rest is the
// headless session that reads the model and the plays that confirm the plan (two per plan).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/services/log.h"
#include "game/design/level_solution.h"
#include "game/level/level_index.h"

int main(int argc, char** argv) {
    using namespace dangle;
    Log::SetConsoleEnabled(false);
    ContentLibrary library(DANGLE_CONTENT_DIR);
    std::string problem;
    const auto index = LevelIndex::Load(library, problem);
    if (!index) {
        std::fprintf(stderr, "bench_solve_levels: %s\n", problem.c_str());
        return 2;
    }
    std::vector<size_t> which;
    for (int i = 1; i < argc; ++i) which.push_back(static_cast<size_t>(std::stoul(argv[i])));
    if (which.empty())
        for (size_t i = 0; i < index->levels.size(); ++i) which.push_back(i);
    std::vector<double> times;
    int failed = 0;
    for (size_t i : which) {
        if (i >= index->levels.size()) continue;
        const std::string& file = index->levels[i];
        const auto start = std::chrono::steady_clock::now();
        const auto s = LevelSolution::Solve(file, DANGLE_CONTENT_DIR, SolveOptions{}, problem);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(t);
        const bool won = s && s->Winnable();
        failed += won ? 0 : 1;
        std::printf("%3zu %-48s %-10s %7.3f s (search %.3f s, %d %s played)\n", i + 1, file.c_str(),
                    s ? s->verdict.c_str() : "error", t, s ? s->search.seconds : 0.0, s ? s->plansPlayed : 0,
                    s && s->plansPlayed == 1 ? "plan" : "plans");
    }
    if (times.empty()) return 2;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
    double total = 0.0;
    for (double t : times) total += t;
    std::printf("levels %zu, median %.3f s, worst %.3f s, total %.1f s, not proven %d (goals: median <= 1 s, worst <= 10 s)\n",
                times.size(), median, sorted.back(), total, failed);
    return failed == 0 && median <= 1.0 && sorted.back() <= 10.0 ? 0 : 1;
}
