#pragma once
// The two graph demonstrations: a shortest-path search over a six-node graph and a topological
// sort of a seven-node graph whose order is written to the information log.
#include <vector>

#include "game/graph/graph.h"

namespace dangle {

class GraphText {
public:
    // Six nodes with IDs 0 to 5 and the undirected edges 0-1 (5), 1-2 (2), 2-3 (3), 3-5 (2),
    // 4-5 (3), 4-0 (2), 0-3 (9), added in this order.
    static Graph ShortestPathDemoGraph();
    // Seven nodes with IDs 0 to 6 and the directed edges 0->2, 1->2, 1->4, 2->3, 3->5, 4->5, 5->6,
    // added in this order.
    static Graph TopologicalSortDemoGraph();

    // Searches the six-node graph from node 0. Writes nothing; returns MakePath of every node,
    // indexed by node.
    static std::vector<std::vector<int>> DijkstrasAlgoShortestPath();
    // Writes "Start" to the information log, sorts the seven-node graph (random starts from the
    // engine's generator), then logs each node ID as it is taken from the front of the queue.
    // Returns the IDs in that order.
    static std::vector<int> TopologicalSort();
};

}  // namespace dangle
