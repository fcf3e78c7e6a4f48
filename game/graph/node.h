#pragma once
// One vertex of a `Graph`: an identifier chosen by the caller and the outgoing neighbours, each
// with an optional edge length.
//
// Neighbours are held by address. A node lives inside the `Graph` that took it (see
// `Graph::AddNode`), so every neighbour must belong to the same graph as the node that points to
// it; removing a node from a graph's list keeps it alive for as long as the graph lives.
#include <vector>

namespace dangle {

class Node {
public:
    Node() = default;
    explicit Node(int id) : ID(id) {}

    // Nodes have identity: two nodes with the same ID are still two nodes. Moving is allowed
    // (before anything points at the node), copying is not.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node(Node&&) = default;
    Node& operator=(Node&&) = default;

    // Appends `node` to the neighbours, without a length.
    void AddConnectedNode(Node& node);
    // Appends `node` to the neighbours and `distance` to the lengths.
    void AddConnectedNode(Node& node, float distance);

    // Number of neighbours.
    int connectedCount() const { return static_cast<int>(connedtedNodes.size()); }

    int ID = 0;
    // Outgoing neighbours in the order the edges were added; duplicates and self-loops allowed.
    std::vector<Node*> connedtedNodes;
    // Edge lengths, appended only by the length-carrying operations. Entry i belongs to neighbour i
    // as long as every edge of the node was added with a length.
    std::vector<float> distances;
};

}  // namespace dangle
