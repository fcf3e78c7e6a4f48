/*
 * Builds two fixed graphs, runs a search on each and returns the outcome as plain IDs and
 * distances. The graphs are local to each run and own their nodes, so node pointers are turned
 * into IDs before returning. Nodes are added with IDs equal to their positions, which lets edges,
 * parents and paths share one numbering.
 */
#include "game/graph/graph_text.h"

#include <queue>
#include <string>

#include "engine/services/log.h"
#include "game/graph/dijkstras_algo_shortest_path.h"
#include "game/graph/topological_sort_graph.h"

namespace dangle {

Graph GraphText::ShortestPathDemoGraph() {
    Graph g;
    for (int id = 0; id < 6; ++id) g.AddNode(Node(id));
    g.AddUnDirectedEdge(0, 1, 5.0f);
    g.AddUnDirectedEdge(1, 2, 2.0f);
    g.AddUnDirectedEdge(2, 3, 3.0f);
    g.AddUnDirectedEdge(3, 5, 2.0f);
    g.AddUnDirectedEdge(4, 5, 3.0f);
    g.AddUnDirectedEdge(4, 0, 2.0f);
    g.AddUnDirectedEdge(0, 3, 9.0f);
    return g;
}

Graph GraphText::TopologicalSortDemoGraph() {
    Graph g;
    for (int id = 0; id < 7; ++id) g.AddNode(Node(id));
    g.AddDirectedEdge(0, 2);
    g.AddDirectedEdge(1, 2);
    g.AddDirectedEdge(1, 4);
    g.AddDirectedEdge(2, 3);
    g.AddDirectedEdge(3, 5);
    g.AddDirectedEdge(4, 5);
    g.AddDirectedEdge(5, 6);
    return g;
}

GraphText::ShortestPathResult GraphText::DijkstrasAlgoShortestPath() {
    const Graph g = ShortestPathDemoGraph();
    // The namespace prefix is required: inside this method the bare name finds the method itself,
    // not the search class.
    dangle::DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);
    ShortestPathResult result;
    for (const auto& entry : search.pathDistanceMapping) result.settled.emplace_back(entry.key->ID, entry.value);
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const Node* parent = search.parentMapping.At(g.nodes[i]);
        // A node without a parent is stored as -1, which cannot clash with the IDs 0 to 5.
        result.parents.push_back(parent ? parent->ID : -1);
        result.paths.push_back(search.MakePath(static_cast<int>(i)));
    }
    return result;
}

std::vector<int> GraphText::TopologicalSort() {
    const Graph g = TopologicalSortDemoGraph();
    TopologicalSortGraph sorter(g);
    Log::Info("Start");
    std::queue<const Node*> queue = sorter.Sort();
    std::vector<int> ids;
    while (!queue.empty()) {
        // The ID is read before pop, which discards the front entry and returns nothing.
        const int id = queue.front()->ID;
        queue.pop();
        Log::Info(std::to_string(id));
        ids.push_back(id);
    }
    return ids;
}

}  // namespace dangle
