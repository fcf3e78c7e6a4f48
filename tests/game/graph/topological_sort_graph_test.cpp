/*
 * Tests a depth-first sort that starts at randomly drawn nodes and queues each node after the
 * successors it reaches, so edges point from later to earlier entries. Helpers fix the seed, run
 * the sorter and flatten its queue into IDs, which are checked by their relative positions because
 * the exact order depends on the draws. The remaining tests cover cycles, very deep graphs, the
 * limit on starts, removed or doubly listed nodes, and repeated calls.
 */
#include "game/graph/topological_sort_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/services/random.h"
#include "game/graph/graph_text.h"

namespace dangle {
namespace {

using ::testing::HasSubstr;

Graph Nodes(int count) {
    Graph g;
    for (int id = 0; id < count; ++id) g.AddNode(Node(id));
    return g;
}

// Takes the queue by value, as reading it means popping it; the sorter's own queue stays intact
// for a later Sort.
std::vector<int> Drain(std::queue<const Node*> q) {
    std::vector<int> ids;
    for (; !q.empty(); q.pop()) ids.push_back(q.front()->ID);
    return ids;
}

std::vector<int> SortWithSeed(const Graph& g, uint64_t seed) {
    Random random(seed);
    // Sort draws from the current Random service, so the scope has to last until the sort is done.
    ScopedService<Random> scope(random);
    TopologicalSortGraph sorter(g);
    return Drain(sorter.Sort());
}

// Turns an order into a lookup from node ID to its place in the queue, so that two nodes can be
// compared directly.
std::map<int, std::size_t> Positions(const std::vector<int>& order) {
    std::map<int, std::size_t> at;
    for (std::size_t i = 0; i < order.size(); ++i) at[order[i]] = i;
    return at;
}

// Every edge a -> b of an acyclic graph puts a after b.
void ExpectPostOrder(const Graph& g, const std::vector<int>& order) {
    // Looking nodes up with at() throws for a node missing from the order, so a gap cannot pass
    // unnoticed.
    auto at = Positions(order);
    for (const Node* a : g.nodes) {
        for (const Node* b : a->connedtedNodes) EXPECT_GT(at.at(a->ID), at.at(b->ID)) << a->ID << " -> " << b->ID;
    }
}

TEST(TopologicalSortGraph, DemonstrationGraphOverManySeeds) {
    const Graph g = GraphText::TopologicalSortDemoGraph();
    std::set<std::vector<int>> orders;
    for (uint64_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> order = SortWithSeed(g, seed);
        ASSERT_EQ(order.size(), 7u);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 7u);
        EXPECT_EQ(order.front(), 6);
        auto at = Positions(order);
        // These nodes can be reached from 0, directly or through others, so they are queued before
        // it whichever start is drawn; the next line does the same for 1.
        for (int reached : {2, 3, 5, 6}) EXPECT_GT(at[0], at[reached]);
        for (int reached : {2, 3, 4, 5, 6}) EXPECT_GT(at[1], at[reached]);
        ExpectPostOrder(g, order);
        orders.insert(order);
    }
    // The random starts really vary the order of unrelated nodes.
    EXPECT_GT(orders.size(), 1u);
}

TEST(TopologicalSortGraph, SameSeedSameOrder) {
    const Graph g = GraphText::TopologicalSortDemoGraph();
    EXPECT_EQ(SortWithSeed(g, 42), SortWithSeed(g, 42));
}

TEST(TopologicalSortGraph, WithoutEdgesEveryNodeOnceInDrawOrder) {
    const Graph g = Nodes(6);
    for (uint64_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        // The expected order: uniform draws over the positions, skipping nodes drawn already.
        Random draws(seed);
        std::vector<int> expected;
        while (expected.size() < 6) {
            const int n = draws.Range(0, 6);
            if (std::find(expected.begin(), expected.end(), n) == expected.end()) expected.push_back(n);
        }
        EXPECT_EQ(SortWithSeed(g, seed), expected);
    }
}

TEST(TopologicalSortGraph, CycleIsCutWhereTheWalkReentersIt) {
    Graph g = Nodes(3);
    g.AddDirectedEdge(0, 1);
    g.AddDirectedEdge(1, 2);
    g.AddDirectedEdge(2, 0);
    for (uint64_t seed = 0; seed < 10; ++seed) {
        Random random(seed);
        ScopedService<Random> scope(random);
        TopologicalSortGraph sorter(g);
        const std::vector<int> order = Drain(sorter.Sort());
        ASSERT_EQ(order.size(), 3u);
        // The one start walks the whole cycle and is queued last, after its successors.
        const int start = sorter.visitedList.front()->ID;
        // Starting at 1, the walk goes 1, 2, 0 and stops there because 1 is already visited.
        // Queued on the way back, that gives 0, 2, 1.
        EXPECT_EQ(order, (std::vector<int>{(start + 2) % 3, (start + 1) % 3, start}));
    }
}

TEST(TopologicalSortGraph, DeepChainDoesNotExhaustTheStack) {
    // A walk that recursed once per node could go 200000 calls deep here, so it has to keep its
    // own stack.
    constexpr int COUNT = 200000;
    Graph g = Nodes(COUNT);
    for (int i = 0; i + 1 < COUNT; ++i) g.AddDirectedEdge(i, i + 1);
    const std::vector<int> order = SortWithSeed(g, 7);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(COUNT));
    // Whichever node is drawn first, its walk runs to the end of the chain, so the last node is
    // queued first. Node 0 has no predecessor and comes after everything it leads to.
    EXPECT_EQ(order.front(), COUNT - 1);
    EXPECT_EQ(order.back(), 0);
}

TEST(TopologicalSortGraph, AThousandStartsAtMost) {
    const Graph g = Nodes(1100);
    Random random(3);
    ScopedService<Random> scope(random);
    TopologicalSortGraph sorter(g);
    // Without edges each start queues a single node, so 100 of the 1100 nodes are left out once
    // the starts are used up.
    EXPECT_EQ(sorter.Sort().size(), 1000u);
}

TEST(TopologicalSortGraph, NodeRemovedFromTheListButStillANeighbourDoesNotEndTheSortEarly) {
    Graph g = Nodes(3);
    g.AddDirectedEdge(0, 1);
    Node* removed = g.nodes[1];
    // A walk from 0 visits 0 and 1, which is already as many nodes as the list holds. Ending the
    // sort on that count would leave out node 2.
    g.RemoveNode(*removed);  // list: 0, 2; node 0 still points at node 1
    for (uint64_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> order = SortWithSeed(g, seed);
        EXPECT_TRUE(std::find(order.begin(), order.end(), 0) != order.end());
        EXPECT_TRUE(std::find(order.begin(), order.end(), 2) != order.end());
    }
}

TEST(TopologicalSortGraph, NodeListedTwiceIsRefused) {
    Graph g = Nodes(3);
    g.AddNode(g.nodes[2]);
    TopologicalSortGraph sorter(g);
    try {
        sorter.Sort();
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        // The list is [0, 1, 2, 2]. The refusal comes before the first visit, which is why
        // visitedList is still empty afterwards.
        EXPECT_THAT(e.what(), HasSubstr("holds node 2 twice (positions 2 and 3)"));
    }
    EXPECT_TRUE(sorter.visitedList.empty());
}

TEST(TopologicalSortGraph, SortAgainReturnsTheSameQueueAndGetNextRunsDry) {
    const Graph g = GraphText::TopologicalSortDemoGraph();
    Random random(5);
    ScopedService<Random> scope(random);
    TopologicalSortGraph sorter(g);
    const std::vector<int> first = Drain(sorter.Sort());
    // The second call hands back the finished queue instead of sorting again with new draws.
    EXPECT_EQ(Drain(sorter.Sort()), first);
    // Once every node has been visited there is no next one to draw, and asking for it is an
    // error.
    EXPECT_THROW(sorter.GetNext(), std::logic_error);

    const Graph empty;
    TopologicalSortGraph none(empty);
    // An empty graph gives an empty queue rather than the exception that GetNext raises when it
    // runs dry.
    EXPECT_TRUE(none.Sort().empty());
}

}  // namespace
}  // namespace dangle
