#pragma once
// A depth-first post-order of a `Graph`, from random starting nodes.
//
// Every node enters `sortedQueue` after all the nodes reachable from it (in an acyclic graph), so
// taking nodes from the front gives a reverse topological order, sinks first. In a graph with
// cycles the visited test cuts each cycle where the walk first re-enters it. The starting nodes
// are drawn from the engine's random generator (`Service<Random>`), so the order of unrelated
// nodes differs from run to run.
//
// The graph must outlive the instance and must not change while it is sorted.
#include <queue>
#include <unordered_set>
#include <vector>

#include "game/graph/graph.h"

namespace dangle {

class TopologicalSortGraph {
public:
    // At most this many depth-first walks are started; a graph that needs more (only possible with
    // more nodes than this) gets a queue that lacks some nodes.
    static constexpr int MAX_STARTS = 1000;

    explicit TopologicalSortGraph(const Graph& g);

    // Starts depth-first walks from random unvisited nodes until every listed node has been
    // visited, and returns the queue. Throws std::invalid_argument when the graph lists one node
    // twice. Calling it again returns the same queue.
    std::queue<const Node*> Sort();
    // A uniformly drawn listed node that has not been visited yet. Throws std::logic_error when
    // every listed node has been visited.
    const Node* GetNext();
    // The depth-first step: visits `parent` unless visited already, walks its neighbours in order
    // and then appends it to the queue. Runs on an explicit stack, so deep graphs cannot exhaust
    // the call stack.
    void RecursiveSearch(const Node& parent);

    const Graph& graph;
    // The nodes entered so far, in order of entry.
    std::vector<const Node*> visitedList;
    // The result: a depth-first post-order.
    std::queue<const Node*> sortedQueue;

private:
    bool Visited(const Node* n) const { return visited_.count(n) != 0; }
    void Visit(const Node* n);

    std::unordered_set<const Node*> visited_;
};

}  // namespace dangle
