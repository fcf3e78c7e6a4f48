#pragma once
// The level's own record of which bodies hang from which: an undirected graph whose nodes are 2D
// bodies (characters, anchors, free joint bodies) and whose edges are ropes and chains, with a
// reachability matrix over it (grid[i][j]: node j can be reached from node i over at least one
// edge; grid[i][i] only when node i has an edge).
//
// Built once when the level has set itself up; afterwards it only loses edges, one per cut, and
// Rebuild recomputes the matrix from scratch (Warshall's transitive closure, the intermediate node
// in the outer loop, each row kept as a bit set so that a step ors whole rows).
//
// Nodes and edge ends are remembered by the ids of their bodies, so a body destroyed later (a
// character that has landed) keeps its place. Authoring mistakes that the level trusts to be absent
// are kept out instead of breaking the matrix: a body entered twice keeps its first index, and an
// edge with an end that is not a node (or is empty) is left out of the matrix; Rebuild lists them
// in Problems().
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics2d/body2d.h"
#include "engine/scene/handle.h"

namespace dangle {

class Rope;

class GraphBuilder {
public:
    // One rope or chain.
    struct EdgeView {
        Handle<Rope> ropeSegmentView;  // the rope this edge stands for; empty for a chain
        Handle<Body2D> p1;             // a rope's startObject, a chain's rb1
        Handle<Body2D> p2;             // a rope's endObject, a chain's rb2
        uint64_t p1Id = 0;             // ids of the ends when the edge was made (0: none)
        uint64_t p2Id = 0;
        bool isChain = false;

        static EdgeView Make(Rope* rope, Body2D* p1, Body2D* p2);
    };

    std::vector<Handle<Body2D>> node;
    std::vector<EdgeView> edgeViews;
    int total = 0;

    // node and edgeViews = new empty lists.
    void Init();
    // Appends a node (no duplicate test).
    void AddNode(Body2D& body);
    // Whether `body` is in `node` (by identity).
    bool HasNode(const Body2D* body) const;
    // grid[map[p1]][map[p2]]; false when either is not a node.
    bool IsConnected(const Body2D* p1, const Body2D* p2) const;
    bool IsConnectedIndex(int i, int j) const;
    // The index of the body's node, or -1.
    int IndexOf(const Body2D* body) const;
    // Recomputes map, total and grid from node and edgeViews.
    void Rebuild();

    // The authoring problems met by the last Rebuild, one line each.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    using Row = std::vector<uint64_t>;
    bool Bit(int i, int j) const { return (grid_[static_cast<size_t>(i)][static_cast<size_t>(j) >> 6] >> (j & 63)) & 1u; }
    void SetBit(int i, int j) { grid_[static_cast<size_t>(i)][static_cast<size_t>(j) >> 6] |= uint64_t{1} << (j & 63); }

    std::vector<uint64_t> nodeIds_;
    std::unordered_map<uint64_t, int> map_;
    // The node ids map_ was made from, when they held no body twice: the next Rebuild keeps map_
    // while the nodes stay the same (a cut only takes edges away).
    std::vector<uint64_t> mapIds_;
    bool mapKept_ = false;
    std::vector<Row> grid_;
    std::vector<std::string> problems_;
};

}  // namespace dangle
