#pragma once
// A directed graph of `Node`s with optional edge lengths.
//
// The graph owns every node it has taken. `nodes` lists them in insertion order; the edge
// operations address nodes by their position in that list, while searches report nodes by `ID`
// (the two agree when nodes are added with IDs equal to their positions). Removing a node takes it
// out of the list only: neighbour lists that point at it keep pointing at a live node.
#include <memory>
#include <vector>

#include "game/graph/node.h"

namespace dangle {

// An edge as a record of its own. The graph keeps a list of them that no operation fills.
class Edge {};

class Graph {
public:
    Graph() = default;
    // Copies are deep: the copy owns copies of the nodes, with neighbours remapped onto them.
    Graph(const Graph& other);
    Graph& operator=(const Graph& other);
    Graph(Graph&&) noexcept = default;
    Graph& operator=(Graph&&) noexcept = default;
    ~Graph() = default;

    // Takes `node` into the graph, appends it to `nodes` and returns it as the graph holds it.
    Node& AddNode(Node node);
    // Appends a node that this graph already holds (taken earlier, perhaps removed since) once
    // more. Throws std::invalid_argument for a node the graph does not hold.
    Node& AddNode(Node* node);
    // Removes the first occurrence of `node` from `nodes`; later positions shift down by one.
    // Returns false when `node` is not listed.
    bool RemoveNode(const Node& node);

    // nodes[a] gains neighbour nodes[b] (without / with a length). Positions outside `nodes`
    // throw std::out_of_range.
    void AddDirectedEdge(int a, int b);
    void AddDirectedEdge(int a, int b, float distance);
    // nodes[a] gains nodes[b], then nodes[b] gains nodes[a] (without / with the same length).
    void AddUnDirectedEdge(int a, int b);
    void AddUnDirectedEdge(int a, int b, float distance);

    const std::vector<Node*>& GetNodes() const { return nodes; }

    // Nodes in insertion order; every entry is a node held by this graph.
    std::vector<Node*> nodes;
    std::vector<Edge> edges;

private:
    Node& At(int position, const char* operation) const;

    std::vector<std::unique_ptr<Node>> storage_;
};

}  // namespace dangle
