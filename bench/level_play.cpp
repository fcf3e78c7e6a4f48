// Level play: a whole scripted run of a shipped level headless (simulated seconds per wall-clock
// second), the handling of one cut with its graph update, the graph's rebuild alone, and the peak
// memory of the process.
//
// Figures (Release, AMD EPYC, 15 cores shared with other builds, load ~8), in-process runs:
//   BM_ScriptedRun (start-up, the recorded cuts, the ending)   265 to 300 simulated s per wall s
//                  (013_everything: 9.77 s of play in 33 ms; its start-up alone is about 15 ms,
//                  mostly the content loader resolving paths)
//   BM_IdleMinute  (a minute uncut, every rope simulated)       500 (013) to 775 (012)
//   BM_CutsInPlay  (mean of every recorded cut)                 21 to 28 us a cut
//   BM_Cut         (first cut of a fresh level, cold caches)    45 to 57 us
//   BM_GraphRebuild 16 / 32 / 64 / 128 nodes                    0.85 / 2.5 / 7.9 / 25 us
//   peak resident memory of the process                         10.2 MB (dangle-play: 10.4 MB)
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>

#include "game/session/game_session.h"
#include "apps/dangle-play/play_runner.h"
#include "engine/scene/layers.h"
#include "engine/services/log.h"
#include "game/level/graph_builder.h"

namespace {

using namespace dangle;

const char* LEVELS[] = {"010_runtime_ropes", "012_two_pipes", "013_everything"};

long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_ScriptedRun(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const std::string name = LEVELS[state.range(0)];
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
}
BENCHMARK(BM_ScriptedRun)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(level->remainingMoves);
        session.reset();
        std::filesystem::remove_all(so.dataDir);
    }
    state.SetLabel(LEVELS[state.range(0)]);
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
        cuts += made;
        session.reset();
        std::filesystem::remove_all(so.dataDir);
    }
    state.SetLabel(name);
    state.counters["cuts"] = static_cast<double>(cuts) / static_cast<double>(state.iterations());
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

}  // namespace

BENCHMARK_MAIN();
