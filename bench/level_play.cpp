// Level play: a whole scripted run of a shipped level headless (simulated seconds per wall-clock
// second), the handling of one cut with its graph update, the graph's rebuild alone, and the peak
// memory of the process.
//
// Figures (Release, AMD EPYC, 15 cores shared with other builds, one core: taskset -c 13), in-process
// runs, 2027-01-04 at load 4-7; before = main d2a2031 of that morning, run in turn with it:
//   BM_ScriptedRun (start-up, the recorded cuts, the ending), median of the first 13 levels
//                  1117 to 1276x (before 867 to 897x; goal >= 1000x); the median level is
//                  004_hanging_together (1221x), a short level whose start-up is 40 % of its run;
//                  the next two below it are 009 and 013 at about 1070x
//   BM_ScriptedRunIndex, median of every shipped level (102)   1287 to 1373x (before 1023 to 1067x)
//   heaviest level 011_tight_budget                            492 to 596x (before 447 to 467x)
//   BM_StartUp     one frame of 011 with start-up and end: own scratch directory 1.9 to 2.2 ms
//                  (before 3.7 to 3.8 ms: the SQLite store and the files of a temporary folder),
//                  fresh store 5.0 to 5.8 ms, existing store 3.7 to 4.3 ms (durable: they wait for the disk)
//   BM_IdleMinute  (a minute uncut, every rope simulated)       1474 (013) to 4332x (010)
//   BM_CutsInPlay  (mean of every recorded cut)                 7.0 / 9.1 / 10.5 us (010 / 012 / 013)
//   BM_Cut         (first cut of a fresh level, cold caches)    20.3 / 32.0 / 21.8 us
//   The cuts after the copy without maps and the copies made ahead (Scene::PrepareCopy: a pipe's
//   first model, the next rope-cut burst), 14:30-14:45 at load 4-7 on one core, each round the build
//   before them (main 5165f13) and after in turn (goal <= 20 us for both figures):
//     BM_CutsInPlay  6.9-8.1 / 9.8-12.3 / 11.3-16.1 us (before 9.8-10.7 / 16.7-18.6 / 18.6-20.6 us)
//     BM_Cut         15.3-21.7 / 15.8-26.4 / 18.0-24.3 us (before 18.4-24.5 / 30.6-47.4 / 24.4-35.7 us);
//                    the lower figures with BM_Cut alone in the process, the higher after BM_CutsInPlay
//   BM_GraphRebuild 16 / 32 / 64 / 128 nodes                    0.3-0.4 / 1.0 / 3.4-4.1 / 14-16 us
//   peak resident memory of the process                         12.2 MB
// A one-level run (callgrind, 009_pipe_tied; before in brackets): Box2D's step 68 % of the
// instructions (63 %), the engine's sync and write-back 7.6 % (10.2 %), start-up 10.7 % (13.2 %;
// content 9.1 %, of it JSON 3.2 % (10.7 %, 5.2 %)), the frame's components 8.6 % (9.0 %), the undo
// button 1.9 % (2.3 %). 004_hanging_together: start-up 41 % (47 %), JSON 13 % (19 %). In wall time
// (perf) the kernel takes 2.4 % of 009 (7 %) and 9 % of 004 (20 %): a run without --data-dir writes no file.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "game/session/game_session.h"
#include "game/session/play_runner.h"
#include "engine/scene/layers.h"
#include "engine/services/log.h"
#include "game/level/graph_builder.h"

namespace {

using namespace dangle;

const char* LEVELS[] = {"010_runtime_ropes", "012_two_pipes", "013_everything"};

// The goals of the figures, and what the runs found (printed at the end, beside the goals).
constexpr double SCRIPTED_MEDIAN_GOAL = 1000.0;  // simulated seconds per wall second, median level
constexpr double SCRIPTED_HEAVIEST_GOAL = 300.0;  // the same, 011_tight_budget
constexpr double CUT_GOAL_US = 20.0;
constexpr const char* HEAVIEST = "011_tight_budget";
std::map<std::string, double> g_scripted;            // level -> simulated s per wall s (first 13)
std::map<std::string, double> g_scriptedIndex;       // the same, every shipped level
std::map<std::string, double> g_cutsInPlay, g_firstCut;  // level -> us a cut
std::map<std::string, double> g_startUp;             // "fresh store" / "existing store" -> ms

// Every shipped level with a recorded solution, in the order of the index.
std::vector<std::string> ShippedLevels() {
    std::vector<std::string> out;
    std::ifstream in(std::string(DANGLE_CONTENT_DIR) + "/levels/index.json");
    const nlohmann::json index = nlohmann::json::parse(in);
    for (const auto& l : index["levels"]) {
        const std::string name = std::filesystem::path(l.get<std::string>()).stem().string();
        if (std::filesystem::exists(std::string(DANGLE_CONTENT_DIR) + "/levels/solutions/" + name + ".json"))
            out.push_back(name);
    }
    return out;
}
const std::vector<std::string>& Shipped() {
    static const std::vector<std::string> levels = ShippedLevels();
    return levels;
}

long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One shipped level played with its recorded solution, start-up included (content, store, the
// scene, the run, the ending), as a dangle-play run makes it; `figures` takes the level's result.
void ScriptedRun(benchmark::State& state, std::map<std::string, double>& figures) {
    Log::SetConsoleEnabled(false);
    if (static_cast<size_t>(state.range(0)) >= Shipped().size()) {
        state.SkipWithError("no such shipped level");
        return;
    }
    const std::string name = Shipped()[static_cast<size_t>(state.range(0))];
    PlayOptions o;
    o.level = "levels/" + name + ".json";
    o.script = std::string(DANGLE_CONTENT_DIR) + "/levels/solutions/" + name + ".json";
    double simulated = 0.0, wall = 0.0;
    for (auto _ : state) {
        std::string problem;
        const auto start = std::chrono::steady_clock::now();
        auto out = RunPlay(o, problem);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!out) {
            state.SkipWithError(problem.c_str());
            return;
        }
        simulated += out->json["seconds"].get<double>();
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(name);
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
    figures[name] = simulated / wall;
}

// The first 13 levels of the index, five runs each.
void BM_ScriptedRun(benchmark::State& state) { ScriptedRun(state, g_scripted); }
BENCHMARK(BM_ScriptedRun)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every shipped level with a solution, two runs each (registered in main, once the index is read).
void BM_ScriptedRunIndex(benchmark::State& state) { ScriptedRun(state, g_scriptedIndex); }

// Start-up alone: content, store, analytics, the game scene and the level's set-up (one frame of
// 011_tight_budget), with a fresh data directory each time, with the store left by an earlier run,
// or in the run's own scratch directory (no --data-dir: what every scripted run above pays).
void BM_StartUp(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const bool existing = state.range(0) == 1;
    const bool scratch = state.range(0) == 2;
    PlayOptions o;
    o.level = std::string("levels/") + HEAVIEST + ".json";
    o.maxSeconds = 1.0 / 60.0;
    char keep[] = "/tmp/dangle-bench-store-XXXXXX";
    const std::string kept = ::mkdtemp(keep);
    std::string problem;
    if (existing) {
        o.dataDir = kept;
        if (!RunPlay(o, problem)) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    std::vector<double> ms;
    for (auto _ : state) {
        char dir[] = "/tmp/dangle-bench-fresh-XXXXXX";
        if (scratch) o.dataDir.reset();
        else o.dataDir = existing ? kept : std::string(::mkdtemp(dir));
        const auto start = std::chrono::steady_clock::now();
        auto out = RunPlay(o, problem);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!out) {
            state.SkipWithError(problem.c_str());
            break;
        }
        if (!existing && !scratch) std::filesystem::remove_all(*o.dataDir);
    }
    std::filesystem::remove_all(kept);
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    const char* what = scratch ? "own scratch directory" : existing ? "existing store" : "fresh store";
    state.SetLabel(what);
    state.counters["median_ms"] = median;
    g_startUp[what] = median;
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

// A minute of the level left hanging, uncut: every rope and character stays in the simulation.
void BM_IdleMinute(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const std::string name = LEVELS[state.range(0)];
    PlayOptions o;
    o.level = "levels/" + name + ".json";
    o.maxSeconds = 60.0;
    double simulated = 0.0, wall = 0.0;
    for (auto _ : state) {
        std::string problem;
        const auto start = std::chrono::steady_clock::now();
        auto out = RunPlay(o, problem);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!out) {
            state.SkipWithError(problem.c_str());
            return;
        }
        simulated += out->json["seconds"].get<double>();
    }
    state.SetLabel(name);
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_IdleMinute)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first cut of a fresh level as the input makes it (cold caches; with pipes it also releases): Rope::SliceFrom on the first rope of the heaviest level, which
// runs the level's whole cut handling (particle, pipes, moves, feedback, graph update, drops).
void BM_Cut(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const std::string file = std::string("levels/") + LEVELS[state.range(0)] + ".json";
    std::string problem;
    ContentLibrary library(DANGLE_CONTENT_DIR);
    auto index = LevelIndex::Load(library, problem);
    GameSession::Options so;
    so.levels = index->levels;
    so.startIndex = static_cast<int>(std::find(so.levels.begin(), so.levels.end(), file) - so.levels.begin());
    double total = 0.0;
    for (auto _ : state) {
        char dir[] = "/tmp/dangle-bench-XXXXXX";
        so.dataDir = ::mkdtemp(dir);
        GameContent content(DANGLE_CONTENT_DIR);  // a fresh library per session, as a program run has
        auto session = GameSession::Create(content, so, problem);
        if (!session) {
            state.SkipWithError(problem.c_str());
            return;
        }
        session->Driver().Step(2);
        LevelView* level = session->Level();
        Rope* rope = level->ropeList.front().Get();
        SceneObject* segment = rope->ropeSegments[rope->ropeSegments.size() / 2].Get();
        const int layer = Layers::NameToLayer("Broken Rope");
        const auto start = std::chrono::steady_clock::now();
        rope->SliceFrom(*segment, layer);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += took;
        state.SetIterationTime(took);
        benchmark::DoNotOptimize(level->remainingMoves);
        session.reset();
        std::filesystem::remove_all(so.dataDir);
    }
    state.SetLabel(LEVELS[state.range(0)]);
    g_firstCut[LEVELS[state.range(0)]] = total / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_Cut)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseManualTime();

// Every cut of a level's recorded solution in one session, half a second apart: the mean handling
// of a cut in play (warm caches, the graph shrinking), each as the input makes it.
void BM_CutsInPlay(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const std::string name = LEVELS[state.range(0)];
    const std::string file = "levels/" + name + ".json";
    std::string problem;
    ContentLibrary library(DANGLE_CONTENT_DIR);
    auto index = LevelIndex::Load(library, problem);
    std::ifstream in(std::string(DANGLE_CONTENT_DIR) + "/levels/solutions/" + name + ".json");
    const auto actions = nlohmann::json::parse(in)["actions"];
    GameSession::Options so;
    so.levels = index->levels;
    so.startIndex = static_cast<int>(std::find(so.levels.begin(), so.levels.end(), file) - so.levels.begin());
    int64_t cuts = 0;
    double spentAll = 0.0;
    for (auto _ : state) {
        char dir[] = "/tmp/dangle-bench-XXXXXX";
        so.dataDir = ::mkdtemp(dir);
        GameContent content(DANGLE_CONTENT_DIR);  // a fresh library per session, as a program run has
        auto session = GameSession::Create(content, so, problem);
        session->Driver().Step(2);
        LevelView* level = session->Level();
        const int layer = Layers::NameToLayer("Broken Rope");
        double spent = 0.0;
        int made = 0;
        for (const auto& a : actions) {
            const std::string ropeName = a["cut"].get<std::string>();
            Rope* rope = nullptr;
            if (SceneObject* o = level->Object().FindChild(ropeName)) rope = o->Get<Rope>();
            for (Rope* r : level->Object().FindAllInTree<Rope>())
                if (!rope && r->Object().Name() == ropeName) rope = r;
            if (!rope || rope->ropeSegments.size() < 2) continue;
            SceneObject* segment = rope->ropeSegments[(rope->ropeSegments.size() - 1) / 2].Get();
            const auto start = std::chrono::steady_clock::now();
            rope->SliceFrom(*segment, layer);
            spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++made;
            session->Driver().RunFor(0.5f);
        }
        state.SetIterationTime(made ? spent / made : 0.0);
        spentAll += spent;
        cuts += made;
        session.reset();
        std::filesystem::remove_all(so.dataDir);
    }
    state.SetLabel(name);
    state.counters["cuts"] = static_cast<double>(cuts) / static_cast<double>(state.iterations());
    if (cuts > 0) g_cutsInPlay[name] = spentAll / static_cast<double>(cuts) * 1e6;
}
BENCHMARK(BM_CutsInPlay)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseManualTime();

// The graph's rebuild alone: Warshall over n nodes joined in a chain.
void BM_GraphRebuild(benchmark::State& state) {
    Scene scene;
    std::vector<Body2D*> bodies;
    const int n = static_cast<int>(state.range(0));
    GraphBuilder g;
    g.Init();
    for (int i = 0; i < n; ++i) {
        bodies.push_back(scene.CreateObject("B")->Add<Body2D>());
        g.AddNode(*bodies.back());
    }
    for (int i = 0; i + 1 < n; ++i) g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[i], bodies[i + 1]));
    for (auto _ : state) {
        g.Rebuild();
        benchmark::DoNotOptimize(g.IsConnected(bodies.front(), bodies.back()));
    }
}
BENCHMARK(BM_GraphRebuild)->Arg(16)->Arg(32)->Arg(64)->Arg(128);

void PrintFigures() {
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("level_play: load %.1f\n", load[0]);
    for (const auto* figures : {&g_scripted, &g_scriptedIndex}) {
        if (figures->empty()) continue;
        std::vector<std::pair<double, std::string>> byFigure;
        for (const auto& [name, figure] : *figures) byFigure.emplace_back(figure, name);
        std::sort(byFigure.begin(), byFigure.end());
        const auto& median = byFigure[byFigure.size() / 2];
        const auto& slowest = byFigure.front();
        std::printf("level_play: scripted run with start-up, %s, median level (%s of %zu): %.0fx real time "
                    "(goal >= %.0fx; slowest %s %.0fx)\n",
                    figures == &g_scripted ? "first 13 levels" : "every shipped level", median.second.c_str(),
                    byFigure.size(), median.first, SCRIPTED_MEDIAN_GOAL, slowest.second.c_str(), slowest.first);
        if (figures->count(HEAVIEST))
            std::printf("level_play: scripted run with start-up, heaviest level (%s): %.0fx real time (goal >= %.0fx)\n",
                        HEAVIEST, figures->at(HEAVIEST), SCRIPTED_HEAVIEST_GOAL);
    }
    for (const auto& [name, us] : g_cutsInPlay)
        std::printf("level_play: a cut in play, %s: %.1f us (goal <= %.0f us)\n", name.c_str(), us, CUT_GOAL_US);
    for (const auto& [name, us] : g_firstCut)
        std::printf("level_play: the first cut of a level, %s: %.1f us (goal <= %.0f us)\n", name.c_str(), us, CUT_GOAL_US);
    for (const auto& [what, ms] : g_startUp)
        std::printf("level_play: start-up of a run, %s: %.1f ms\n", what.c_str(), ms);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_ScriptedRunIndex", BM_ScriptedRunIndex)
        ->DenseRange(0, static_cast<int>(Shipped().size()) - 1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    return 0;
}
