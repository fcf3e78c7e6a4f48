/*
 * Adds and removes graph nodes and links them by position. Each node sits behind a unique_ptr in
 * `storage_`, so its address stays fixed while the vectors grow, and `nodes` and the neighbour
 * lists can hold plain pointers to it. The edge operations resolve their positions through At, so
 * both end nodes must be listed before an edge can name them.
 */
#include "game/graph/graph.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace dangle {

Graph::Graph(const Graph& other) : edges(other.edges) {
    std::unordered_map<const Node*, Node*> copies;
    storage_.reserve(other.storage_.size());
    // All copies are made before any neighbour is remapped, because a neighbour can come later in
    // `storage_` or point back in a cycle.
    for (const auto& original : other.storage_) {
        auto copy = std::make_unique<Node>(original->ID);
        copy->distances = original->distances;
        copies.emplace(original.get(), copy.get());
        storage_.push_back(std::move(copy));
    }
    // Neighbours inside the graph are remapped onto the copies; anything else is kept as it is.
    auto remap = [&copies](Node* n) {
        const auto it = copies.find(n);
        return it == copies.end() ? n : it->second;
    };
    for (std::size_t i = 0; i < storage_.size(); ++i) {
        const auto& from = other.storage_[i]->connedtedNodes;
        auto& to = storage_[i]->connedtedNodes;
        to.reserve(from.size());
        for (Node* n : from) to.push_back(remap(n));
    }
    nodes.reserve(other.nodes.size());
    for (Node* n : other.nodes) nodes.push_back(remap(n));
}

Graph& Graph::operator=(const Graph& other) {
    // The temporary selects move assignment, so this does not recurse. If copying throws, this
    // graph is still unchanged.
    if (this != &other) *this = Graph(other);
    return *this;
}

Node& Graph::AddNode(Node node) {
    storage_.push_back(std::make_unique<Node>(std::move(node)));
    nodes.push_back(storage_.back().get());
    return *nodes.back();
}

Node& Graph::AddNode(Node* node) {
    const bool held = node != nullptr && std::any_of(storage_.begin(), storage_.end(),
                                                     [node](const auto& owned) { return owned.get() == node; });
    if (!held) {
        throw std::invalid_argument(node == nullptr ? std::string("Graph::AddNode: no node given")
                                                    : "Graph::AddNode: node " + std::to_string(node->ID) +
                                                          " belongs to no node this graph holds; add it by value");
    }
    nodes.push_back(node);
    return *node;
}

bool Graph::RemoveNode(const Node& node) {
    // The match is by address, so another node with the same ID is not found.
    const auto it = std::find(nodes.begin(), nodes.end(), &node);
    if (it == nodes.end()) return false;
    nodes.erase(it);
    return true;
}

Node& Graph::At(int position, const char* operation) const {
    // With 6 nodes, positions 0 to 5 pass, while -1 and 6 throw.
    if (position < 0 || static_cast<std::size_t>(position) >= nodes.size()) {
        throw std::out_of_range(std::string("Graph::") + operation + ": position " + std::to_string(position) +
                                " is outside the " + std::to_string(nodes.size()) + " nodes");
    }
    return *nodes[static_cast<std::size_t>(position)];
}

void Graph::AddDirectedEdge(int a, int b) {
    // Both positions are checked before the neighbour is added, so a bad one leaves no trace.
    Node& to = At(b, "AddDirectedEdge");
    At(a, "AddDirectedEdge").AddConnectedNode(to);
}

void Graph::AddDirectedEdge(int a, int b, float distance) {
    Node& to = At(b, "AddDirectedEdge");
    At(a, "AddDirectedEdge").AddConnectedNode(to, distance);
}

void Graph::AddUnDirectedEdge(int a, int b) {
    // Resolving both ends first prevents a one-way edge when `b` is out of range. With a == b the
    // node gains itself twice.
    Node& na = At(a, "AddUnDirectedEdge");
    Node& nb = At(b, "AddUnDirectedEdge");
    na.AddConnectedNode(nb);
    nb.AddConnectedNode(na);
}

void Graph::AddUnDirectedEdge(int a, int b, float distance) {
    Node& na = At(a, "AddUnDirectedEdge");
    Node& nb = At(b, "AddUnDirectedEdge");
    na.AddConnectedNode(nb, distance);
    nb.AddConnectedNode(na, distance);
}

}  // namespace dangle
