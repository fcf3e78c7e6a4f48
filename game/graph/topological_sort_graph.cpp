#include "game/graph/topological_sort_graph.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/services/random.h"

namespace dangle {

TopologicalSortGraph::TopologicalSortGraph(const Graph& g) : graph(g) {}

std::queue<const Node*> TopologicalSortGraph::Sort() {
    std::unordered_map<const Node*, std::size_t> listed;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const Node* n = graph.nodes[i];
        if (n == nullptr) {
            throw std::invalid_argument("TopologicalSortGraph::Sort: the graph's node list has no node at position " +
                                        std::to_string(i));
        }
        const auto [it, added] = listed.emplace(n, i);
        if (!added) {
            throw std::invalid_argument("TopologicalSortGraph::Sort: the graph's node list holds node " +
                                        std::to_string(n->ID) + " twice (positions " + std::to_string(it->second) +
                                        " and " + std::to_string(i) + ")");
        }
    }

    // Count the listed nodes still to visit; a walk may also enter nodes that are no longer listed
    // (removed ones that a neighbour list still holds), which must not end the sort early.
    std::size_t remaining = 0;
    for (const Node* n : graph.nodes) remaining += Visited(n) ? 0 : 1;

    for (int start = 0; start < MAX_STARTS && remaining > 0; ++start) {
        const std::size_t before = visitedList.size();
        RecursiveSearch(*GetNext());
        for (std::size_t i = before; i < visitedList.size(); ++i) remaining -= listed.count(visitedList[i]);
    }
    return sortedQueue;
}

const Node* TopologicalSortGraph::GetNext() {
    bool anyLeft = false;
    for (const Node* n : graph.nodes) anyLeft = anyLeft || (n != nullptr && !Visited(n));
    if (!anyLeft) throw std::logic_error("TopologicalSortGraph::GetNext: every node has been visited");

    Random& random = Service<Random>::Get();
    const int count = static_cast<int>(graph.nodes.size());
    for (;;) {
        const Node* n = graph.nodes[static_cast<std::size_t>(random.Range(0, count))];
        if (n != nullptr && !Visited(n)) return n;
    }
}

void TopologicalSortGraph::Visit(const Node* n) {
    visited_.insert(n);
    visitedList.push_back(n);
}

void TopologicalSortGraph::RecursiveSearch(const Node& parent) {
    if (Visited(&parent)) return;
    // Each frame is a node and the position of the next neighbour to walk; a node enters the
    // queue when its last neighbour is done, exactly as the recursive walk would order it.
    std::vector<std::pair<const Node*, std::size_t>> stack;
    Visit(&parent);
    stack.emplace_back(&parent, 0);
    while (!stack.empty()) {
        const Node* node = stack.back().first;
        std::size_t& next = stack.back().second;
        if (next < node->connedtedNodes.size()) {
            const Node* neighbour = node->connedtedNodes[next++];
            if (neighbour == nullptr) {
                throw std::invalid_argument("TopologicalSortGraph: node " + std::to_string(node->ID) +
                                            " has an empty neighbour entry");
            }
            if (!Visited(neighbour)) {
                Visit(neighbour);
                stack.emplace_back(neighbour, 0);
            }
        } else {
            sortedQueue.push(node);
            stack.pop_back();
        }
    }
}

}  // namespace dangle
