/*
 * Answers whether two bodies are joined through any series of edges by computing all reachability
 * ahead of the queries. Nodes and edges are collected first; Rebuild then maps body ids to
 * indices, fills a bit matrix from the edges and closes it. IsConnected, IsConnectedIndex and
 * IndexOf read that last result, so a changed node or edge list, even one emptied by Init, shows
 * only after another Rebuild.
 */
#include "game/level/graph_builder.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "game/rope/rope.h"

namespace dangle {
namespace {

std::string NameOf(const Handle<Body2D>& h, uint64_t id) {
    if (const Body2D* b = h.Get()) return b->Object().Path();
    return id ? "a destroyed body" : "an empty end";
}

}  // namespace

GraphBuilder::EdgeView GraphBuilder::EdgeView::Make(Rope* rope, Body2D* a, Body2D* b) {
    EdgeView e;
    e.ropeSegmentView = rope;
    e.p1 = a;
    e.p2 = b;
    e.p1Id = a ? a->Id() : 0;
    e.p2Id = b ? b->Id() : 0;
    e.isChain = rope == nullptr;
    return e;
}

void GraphBuilder::Init() {
    node.clear();
    nodeIds_.clear();
    edgeViews.clear();
}

void GraphBuilder::AddNode(Body2D& body) {
    node.emplace_back(&body);
    nodeIds_.push_back(body.Id());
}

bool GraphBuilder::HasNode(const Body2D* body) const {
    if (!body) return false;
    // Scans the ids directly, so unlike IndexOf it sees nodes added since the last Rebuild.
    for (uint64_t id : nodeIds_)
        if (id == body->Id()) return true;
    return false;
}

int GraphBuilder::IndexOf(const Body2D* body) const {
    if (!body) return -1;
    auto it = map_.find(body->Id());
    return it == map_.end() ? -1 : it->second;
}

bool GraphBuilder::IsConnectedIndex(int i, int j) const {
    if (i < 0 || j < 0 || i >= total || j >= total) return false;
    return Bit(i, j);
}

bool GraphBuilder::IsConnected(const Body2D* p1, const Body2D* p2) const {
    return IsConnectedIndex(IndexOf(p1), IndexOf(p2));
}

void GraphBuilder::Rebuild() {
    problems_.clear();
    total = static_cast<int>(node.size());
    if (!mapKept_ || mapIds_ != nodeIds_ || mapIds_.size() != node.size()) {
        map_.clear();
        for (int index = 0; index < total; ++index) {
            // emplace keeps the earlier entry: ids 7, 9, 7 map 7 to 0 and 9 to 1, and row 2 stays
            // empty because no edge resolves to it.
            const auto [it, added] = map_.emplace(nodeIds_[static_cast<size_t>(index)], index);
            if (!added)
                problems_.push_back(NameOf(node[static_cast<size_t>(index)], nodeIds_[static_cast<size_t>(index)]) +
                                    " is a node twice (indices " + std::to_string(it->second) + " and " +
                                    std::to_string(index) + ")");
        }
        // With a body twice the problem is said again (as its body is then) by the next Rebuild.
        mapKept_ = problems_.empty();
        if (mapKept_) mapIds_.assign(nodeIds_.begin(), nodeIds_.begin() + total);
    }
    // Rounds up to whole 64-bit words: 64 nodes need 1, 65 need 2.
    const size_t words = (static_cast<size_t>(total) + 63) / 64;
    if (grid_.size() == static_cast<size_t>(total) &&
        std::all_of(grid_.begin(), grid_.end(), [&](const Row& r) { return r.size() == words; })) {
        // Old bits must go, since the steps below only add bits and a cut edge would otherwise
        // still connect its ends.
        for (Row& r : grid_) std::fill(r.begin(), r.end(), 0);
    } else {
        grid_.assign(static_cast<size_t>(total), Row(words, 0));
    }

    for (const EdgeView& e : edgeViews) {
        auto a = map_.find(e.p1Id);
        auto b = map_.find(e.p2Id);
        if (e.p1Id == 0 || e.p2Id == 0 || a == map_.end() || b == map_.end()) {
            const std::string what = e.isChain ? "a chain" : "a rope";
            const Rope* r = e.ropeSegmentView.Get();
            problems_.push_back(what + (r ? " (" + r->Object().Path() + ")" : std::string()) + " has an end that is not a node: " +
                                (e.p1Id == 0 || a == map_.end() ? NameOf(e.p1, e.p1Id) : NameOf(e.p2, e.p2Id)));
            continue;
        }
        SetBit(a->second, b->second);
        SetBit(b->second, a->second);
    }

    // Warshall: grid[i][j] |= grid[i][k] && grid[k][j], k outermost; with rows as bit sets the inner
    // loop over j becomes an or of row k into row i.
    for (int k = 0; k < total; ++k) {
        // With edges 0-1 and 1-2, row 0 starts as {1}; at k = 1 it takes in row 1, by then {0, 1,
        // 2}, so 0 reaches 2 and also itself. Row k stays unchanged during its own pass, as or-ing
        // it into itself adds nothing.
        const Row& rowK = grid_[static_cast<size_t>(k)];
        for (int i = 0; i < total; ++i) {
            if (!Bit(i, k)) continue;
            Row& rowI = grid_[static_cast<size_t>(i)];
            for (size_t w = 0; w < words; ++w) rowI[w] |= rowK[w];
        }
    }
}

}  // namespace dangle
