/*
 * Runs a shortest-path search over a graph and reads routes back from the parents it records. The
 * search first checks the node list and gives each node an infinite distance, then settles one
 * node per loop pass, moving it from the waiting map to the settled map and lowering its
 * neighbours' distances. Each pass leaves the next node in a shared field for the loop to pick up.
 * Paths can be read only after a search has been started.
 */
#include "game/graph/dijkstras_algo_shortest_path.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace dangle {

namespace {

// Marks a node that no route has reached yet; a finite candidate always beats it.
constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

// A graph that lists one node twice cannot be searched: every listed node becomes one key.
void CheckNodeList(const Graph& graph, const Node& start) {
    // Remembers the position where each node was first seen, so that the duplicate error can name
    // both places.
    std::unordered_map<const Node*, std::size_t> seen;
    bool startListed = false;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const Node* n = graph.nodes[i];
        if (n == nullptr) {
            throw std::invalid_argument("DijkstrasAlgoShortestPath::Sort: the graph's node list has no node at position " +
                                        std::to_string(i));
        }
        const auto [it, added] = seen.emplace(n, i);
        if (!added) {
            throw std::invalid_argument("DijkstrasAlgoShortestPath::Sort: the graph's node list holds node " +
                                        std::to_string(n->ID) + " twice (positions " + std::to_string(it->second) +
                                        " and " + std::to_string(i) + ")");
        }
        // Compares addresses, not IDs: a different node object with the same ID does not count as
        // the start.
        startListed = startListed || n == &start;
    }
    if (!startListed) {
        throw std::invalid_argument("DijkstrasAlgoShortestPath::Sort: the starting node " + std::to_string(start.ID) +
                                    " is not in the graph's node list");
    }
}

}  // namespace

DijkstrasAlgoShortestPath::DijkstrasAlgoShortestPath(const Graph& g) : graph(g) {}

const NodeMap<const Node*>& DijkstrasAlgoShortestPath::Sort(const Node& startingNode) {
    if (sorted_) {
        throw std::logic_error("DijkstrasAlgoShortestPath::Sort: this search has already run; use a new instance");
    }
    // Checked before the search is marked as run, so a refused call leaves the instance usable for
    // another try.
    CheckNodeList(graph, startingNode);
    sorted_ = true;

    sourceNode = &startingNode;
    for (const Node* n : graph.nodes) {
        parentMapping.Add(n, nullptr);
        heapDistanceMapping.Add(n, INFINITE_DISTANCE);
    }
    currentNode = &startingNode;
    // Zero is the source's own distance, and the base to which the first edge lengths are added.
    heapDistanceMapping.At(currentNode) = 0.0f;

    // Ends when no node is waiting, when the cap is reached, or when the waiting nodes are all
    // unreachable.
    for (int iteration = 0; iteration < MAX_ITERATIONS && !heapDistanceMapping.Empty(); ++iteration) {
        RecursiveSearch(*currentNode);
        if (!foundNext_) break;
    }
    return parentMapping;
}

// Does not call itself: it handles one node, and the loop in Sort supplies the next.
void DijkstrasAlgoShortestPath::RecursiveSearch(const Node& node) {
    if (!heapDistanceMapping.Contains(&node)) {
        throw std::logic_error("DijkstrasAlgoShortestPath::RecursiveSearch: node " + std::to_string(node.ID) +
                               " is not waiting to be settled");
    }
    // Read out by value before the entry is removed, since the edge loop still needs it.
    const float d = heapDistanceMapping.At(&node);
    pathDistanceMapping.Add(&node, d);
    // Removed before the edges are scanned, so an edge from the node to itself is skipped as
    // settled.
    heapDistanceMapping.Remove(&node);

    for (std::size_t i = 0; i < node.connedtedNodes.size(); ++i) {
        const Node* n = node.connedtedNodes[i];
        if (!heapDistanceMapping.Contains(n)) continue;  // settled already (or not part of the search)
        if (i >= node.distances.size()) {
            throw std::logic_error("DijkstrasAlgoShortestPath: the edge from node " + std::to_string(node.ID) +
                                   " to node " + std::to_string(n->ID) +
                                   " has no length; build searched graphs with the length-carrying edge operations");
        }
        const float candidate = d + node.distances[i];
        float& tentative = heapDistanceMapping.At(n);
        // A node settled at 2 with an edge of 3 offers 5: that replaces a tentative 7 but leaves
        // an existing 5 and its parent alone.
        if (tentative > candidate) {
            tentative = candidate;
            parentMapping.At(n) = &node;
        }
    }

    const Node* next = GetMinimumDistanceNode();
    // With no next node, currentNode keeps the node just settled, so the loop has to test this
    // flag instead.
    foundNext_ = next != nullptr;
    if (foundNext_) currentNode = next;
}

const Node* DijkstrasAlgoShortestPath::GetMinimumDistanceNode() const {
    float best = INFINITE_DISTANCE;
    const Node* found = nullptr;
    for (const auto& entry : heapDistanceMapping) {
        // The strict comparison skips infinite entries, so unreached nodes are never settled and
        // keep a null parent.
        if (entry.value < best) {
            best = entry.value;
            found = entry.key;
        }
    }
    return found;
}

// If the source has ID 1 and the route runs 1, 2, 3, the result for node 3 is {2, 1}.
std::vector<int> DijkstrasAlgoShortestPath::MakePath(int target) const {
    if (!sorted_) throw std::logic_error("DijkstrasAlgoShortestPath::MakePath: called before Sort");
    if (target < 0 || static_cast<std::size_t>(target) >= graph.nodes.size()) {
        throw std::out_of_range("DijkstrasAlgoShortestPath::MakePath: position " + std::to_string(target) +
                                " is outside the " + std::to_string(graph.nodes.size()) + " nodes");
    }
    const Node* t = graph.nodes[static_cast<std::size_t>(target)];
    std::vector<int> path;
    if (t == sourceNode) return path;
    // The range check uses the graph's present size, so a node appended later passes it but has no
    // parent entry.
    if (!parentMapping.Contains(t)) {
        throw std::out_of_range("DijkstrasAlgoShortestPath::MakePath: node " + std::to_string(t->ID) + " at position " +
                                std::to_string(target) + " was added after the search");
    }
    // Parents always point at nodes settled earlier, so the walk ends at the source.
    for (const Node* p = parentMapping.At(t); p != nullptr; p = parentMapping.At(p)) path.push_back(p->ID);
    return path;
}

}  // namespace dangle
