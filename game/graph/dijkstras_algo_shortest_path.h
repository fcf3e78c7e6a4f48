#pragma once
// Shortest-path predecessors from one source node of a `Graph`, by Dijkstra's algorithm.
//
// The search settles one node per iteration, always the unsettled node with the smallest tentative
// distance; among equal distances the one earliest in `graph.nodes` goes first. A node's parent
// changes only on a strict improvement, so among equally short routes the one found first keeps
// it. At most MAX_ITERATIONS nodes are settled.
//
// Edge lengths are read from `distances` in step with `connedtedNodes`, so a searched graph must be
// built with the length-carrying edge operations. Negative lengths are not rejected; with them the
// result is not a shortest path.
//
// One instance serves one search: a second `Sort` throws std::logic_error. The graph must outlive
// the instance and must not change while it is searched.
#include <vector>

#include "game/graph/graph.h"
#include "game/graph/node_map.h"

namespace dangle {

class DijkstrasAlgoShortestPath {
public:
    static constexpr int MAX_ITERATIONS = 1000;

    explicit DijkstrasAlgoShortestPath(const Graph& g);

    // Runs the search from `startingNode` and returns the parent of every node of the graph (none,
    // nullptr, for the source and for unreached nodes). Throws std::logic_error on a second call,
    // std::invalid_argument when the start is not listed in the graph or the graph lists one node
    // twice, and std::logic_error when an edge met on the way has no length.
    const NodeMap<const Node*>& Sort(const Node& startingNode);

    // The IDs of the predecessors of nodes[target], nearest first: from the target's parent back to
    // the source, without the target itself. Empty for the source and for unreached nodes. Throws
    // std::logic_error before `Sort`, std::out_of_range for a position outside the graph's nodes or
    // a node added after the search.
    std::vector<int> MakePath(int target) const;

    // Settles `node` (which must still be waiting) and relaxes its edges to unsettled neighbours;
    // the next node to settle becomes `currentNode` when there is one.
    void RecursiveSearch(const Node& node);
    // The waiting node with the smallest finite tentative distance (the earliest one among equals),
    // or nullptr when none is left.
    const Node* GetMinimumDistanceNode() const;

    const Graph& graph;
    // Tentative distances of the nodes not settled yet.
    NodeMap<float> heapDistanceMapping;
    // Final distances of the settled nodes, in settling order.
    NodeMap<float> pathDistanceMapping;
    // Predecessor on the shortest path; nullptr for the source and for unreached nodes.
    NodeMap<const Node*> parentMapping;
    const Node* sourceNode = nullptr;
    const Node* currentNode = nullptr;

private:
    bool sorted_ = false;
    bool foundNext_ = false;
};

}  // namespace dangle
