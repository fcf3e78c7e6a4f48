// Shortest-path search over a grid graph of 1,000 nodes (40 x 25, 4-neighbour, unit lengths),
// from a corner: every node is settled, which is also the search's iteration bound.
#include <benchmark/benchmark.h>

#include "game/graph/dijkstras_algo_shortest_path.h"
#include "game/graph/graph.h"

namespace {

constexpr int WIDTH = 40;
constexpr int HEIGHT = 25;

dangle::Graph GridGraph() {
    dangle::Graph g;
    for (int i = 0; i < WIDTH * HEIGHT; ++i) g.AddNode(dangle::Node(i));
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const int at = y * WIDTH + x;
            if (x + 1 < WIDTH) g.AddUnDirectedEdge(at, at + 1, 1.0f);
            if (y + 1 < HEIGHT) g.AddUnDirectedEdge(at, at + WIDTH, 1.0f);
        }
    }
    return g;
}

void BM_DijkstraSortGrid1000(benchmark::State& state) {
    const dangle::Graph g = GridGraph();
    for (auto _ : state) {
        dangle::DijkstrasAlgoShortestPath search(g);
        benchmark::DoNotOptimize(&search.Sort(*g.nodes[0]));
        benchmark::DoNotOptimize(search.MakePath(WIDTH * HEIGHT - 1));
    }
    state.counters["nodes"] = WIDTH * HEIGHT;
}
BENCHMARK(BM_DijkstraSortGrid1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
