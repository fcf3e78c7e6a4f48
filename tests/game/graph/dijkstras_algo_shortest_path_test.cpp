/*
 * Checks a shortest-path search from one starting node: the order in which nodes settle, the
 * parents it records and the uses it refuses. Waiting nodes are held in heapDistanceMapping and
 * move to pathDistanceMapping once their distance is final, while parentMapping keeps the node
 * each was best reached from. Sort fills all three and may succeed once per object; MakePath then
 * follows the parents back to the start, so it needs a finished Sort.
 */
#include "game/graph/dijkstras_algo_shortest_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "game/graph/graph_text.h"

namespace dangle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// IDs run from 0 in list order, so in these graphs g.nodes[i] is the node with ID i.
Graph Nodes(int count) {
    Graph g;
    for (int id = 0; id < count; ++id) g.AddNode(Node(id));
    return g;
}

// The mapping is walked in the order its entries were added, so the result shows the order of
// settling as well as the distances.
std::vector<std::pair<int, float>> Settled(const DijkstrasAlgoShortestPath& search) {
    std::vector<std::pair<int, float>> order;
    for (const auto& e : search.pathDistanceMapping) order.emplace_back(e.key->ID, e.value);
    return order;
}

// Returns -1 for a node without a parent, which is the starting node or one that was never
// reached.
int ParentId(const DijkstrasAlgoShortestPath& search, const Node* n) {
    const Node* p = search.parentMapping.At(n);
    return p == nullptr ? -1 : p->ID;
}

template <class F>
void ExpectThrowWith(F&& f, const char* fragment) {
    // Checks a part of the message as well as the throw, so an error raised for a different reason
    // does not pass.
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(fragment));
    }
}

TEST(DijkstrasAlgoShortestPath, WorkedExampleSettlesByDistanceThenListPosition) {
    const Graph g = GraphText::ShortestPathDemoGraph();
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);

    using P = std::pair<int, float>;
    // Nodes 1 and 5 tie at 5, and nodes 2 and 3 tie at 7. In both pairs the one earlier in the
    // graph's list settles first.
    EXPECT_THAT(Settled(search), ElementsAre(P{0, 0.f}, P{4, 2.f}, P{1, 5.f}, P{5, 5.f}, P{2, 7.f}, P{3, 7.f}));
    EXPECT_TRUE(search.heapDistanceMapping.Empty());
    EXPECT_EQ(search.sourceNode, g.nodes[0]);
}

TEST(DijkstrasAlgoShortestPath, WorkedExampleParentsAndPaths) {
    const Graph g = GraphText::ShortestPathDemoGraph();
    DijkstrasAlgoShortestPath search(g);
    const auto& parents = search.Sort(*g.nodes[0]);
    // Sort returns a reference to the search's own mapping, not a copy, so it must not be used
    // after the search object is gone.
    EXPECT_EQ(&parents, &search.parentMapping);

    // A path lists the nodes from the parent back to the start and leaves out the node asked
    // about, which makes the start's own path empty.
    struct Row {
        int node;
        int parent;  // -1: none
        std::vector<int> path;
    };
    const std::vector<Row> rows = {
        {0, -1, {}},       {1, 0, {0}},    {2, 1, {1, 0}},
        {3, 5, {5, 4, 0}},  // 9 through 0, then 7 through 5; 10 through 2 changes nothing
        {4, 0, {0}},       {5, 4, {4, 0}},
    };
    std::vector<int> keys;
    for (const auto& e : parents) keys.push_back(e.key->ID);
    // Parents are entered in the graph's list order before the search, unlike the settled
    // distances, which follow the order of settling.
    EXPECT_THAT(keys, ElementsAre(0, 1, 2, 3, 4, 5));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.node);
        EXPECT_EQ(ParentId(search, g.nodes[static_cast<std::size_t>(row.node)]), row.parent);
        EXPECT_EQ(search.MakePath(row.node), row.path);
    }
    // MakePath may be asked again and again.
    EXPECT_THAT(search.MakePath(3), ElementsAre(5, 4, 0));
}

TEST(DijkstrasAlgoShortestPath, EqualRouteKeepsTheParentFoundFirst) {
    // 0 -> 1 -> 3 and 0 -> 2 -> 3, both of length 2; 1 settles before 2, so 3 keeps parent 1.
    Graph g = Nodes(4);
    g.AddUnDirectedEdge(0, 1, 1.f);
    g.AddUnDirectedEdge(0, 2, 1.f);
    g.AddUnDirectedEdge(1, 3, 1.f);
    g.AddUnDirectedEdge(2, 3, 1.f);
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);
    // The route through 2 is equally long, and a parent is replaced only by a strictly shorter
    // route.
    EXPECT_EQ(ParentId(search, g.nodes[3]), 1);
    EXPECT_THAT(search.MakePath(3), ElementsAre(1, 0));
}

TEST(DijkstrasAlgoShortestPath, EqualDistancesSettleInListOrderNotDiscoveryOrder) {
    Graph g = Nodes(3);
    g.AddDirectedEdge(0, 2, 1.f);  // 2 is reached first ...
    g.AddDirectedEdge(0, 1, 1.f);  // ... but 1 stands earlier in the list
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);
    using P = std::pair<int, float>;
    EXPECT_THAT(Settled(search), ElementsAre(P{0, 0.f}, P{1, 1.f}, P{2, 1.f}));
}

TEST(DijkstrasAlgoShortestPath, UnreachedNodeKeepsNoParentAndNoDistance) {
    Graph g = Nodes(4);
    g.AddUnDirectedEdge(0, 1, 1.f);
    g.AddUnDirectedEdge(1, 2, 1.f);
    g.AddDirectedEdge(3, 0, 1.f);  // 3 leads into the graph but nothing leads to 3
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);

    EXPECT_EQ(search.pathDistanceMapping.Count(), 3u);
    EXPECT_FALSE(search.pathDistanceMapping.Contains(g.nodes[3]));
    // Node 3 stays in the waiting mapping at infinity, so a non-empty heap after Sort is a normal
    // result and not a sign of failure.
    ASSERT_TRUE(search.heapDistanceMapping.Contains(g.nodes[3]));
    EXPECT_EQ(search.heapDistanceMapping.At(g.nodes[3]), std::numeric_limits<float>::infinity());
    EXPECT_EQ(search.parentMapping.At(g.nodes[3]), nullptr);
    EXPECT_THAT(search.MakePath(3), IsEmpty());
    EXPECT_THAT(search.MakePath(2), ElementsAre(1, 0));
    // The one node left is infinitely far away, and such a node is not offered as the next to
    // settle.
    EXPECT_EQ(search.GetMinimumDistanceNode(), nullptr);
}

TEST(DijkstrasAlgoShortestPath, SingleNodeIsSettledAlone) {
    Graph g = Nodes(1);
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);
    using P = std::pair<int, float>;
    EXPECT_THAT(Settled(search), ElementsAre(P{0, 0.f}));
    EXPECT_TRUE(search.heapDistanceMapping.Empty());
    EXPECT_THAT(search.MakePath(0), IsEmpty());
}

TEST(DijkstrasAlgoShortestPath, StopsAfterAThousandSettledNodes) {
    constexpr int COUNT = 1200;
    Graph g = Nodes(COUNT);
    // A chain with edges of length 1 gives node i the distance i, so the nodes settle strictly in
    // ID order.
    for (int i = 0; i + 1 < COUNT; ++i) g.AddUnDirectedEdge(i, i + 1, 1.f);
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);

    ASSERT_EQ(search.pathDistanceMapping.Count(), 1000u);
    // Of the 1200 nodes, 0 to 999 have settled, which leaves 200 waiting.
    EXPECT_EQ(search.heapDistanceMapping.Count(), 200u);
    EXPECT_EQ(search.pathDistanceMapping.At(g.nodes[999]), 999.f);
    EXPECT_FALSE(search.pathDistanceMapping.Contains(g.nodes[1000]));
    // Node 1000 was reached by the last settled node but never settled itself; 1001 was never reached.
    EXPECT_EQ(ParentId(search, g.nodes[1000]), 999);
    // The path runs from 999 down to 0 and so holds 1000 nodes, even though node 1000 itself never
    // settled.
    EXPECT_EQ(search.MakePath(1000).size(), 1000u);
    EXPECT_THAT(search.MakePath(1001), IsEmpty());
}

TEST(DijkstrasAlgoShortestPath, EdgeWithoutLengthIsAnErrorOnlyWhenFollowed) {
    {
        // 1 -> 0 has no length, but 0 is settled before 1 looks at it.
        Graph g = Nodes(2);
        g.AddDirectedEdge(0, 1, 4.f);
        g.AddDirectedEdge(1, 0);
        DijkstrasAlgoShortestPath search(g);
        search.Sort(*g.nodes[0]);
        EXPECT_THAT(search.MakePath(1), ElementsAre(0));
    }
    {
        Graph g = Nodes(3);
        g.AddDirectedEdge(0, 1, 4.f);
        // Node 2 is still waiting when node 0 looks at its edges, so this length is needed and its
        // absence stops the search.
        g.AddDirectedEdge(0, 2);
        DijkstrasAlgoShortestPath search(g);
        ExpectThrowWith([&] { search.Sort(*g.nodes[0]); }, "edge from node 0 to node 2 has no length");
    }
}

TEST(DijkstrasAlgoShortestPath, SecondSortOnOneInstanceIsRefused) {
    const Graph g = GraphText::ShortestPathDemoGraph();
    DijkstrasAlgoShortestPath search(g);
    search.Sort(*g.nodes[0]);
    // The object is refused for a different start as well as for the same one; a new search needs
    // a new object.
    EXPECT_THROW(search.Sort(*g.nodes[1]), std::logic_error);
    ExpectThrowWith([&] { search.Sort(*g.nodes[0]); }, "already run");
    // The first result is untouched.
    EXPECT_THAT(search.MakePath(3), ElementsAre(5, 4, 0));
    EXPECT_EQ(search.pathDistanceMapping.Count(), 6u);
}

TEST(DijkstrasAlgoShortestPath, NodeListedTwiceIsRefusedBeforeSearching) {
    Graph g = Nodes(3);
    g.AddUnDirectedEdge(0, 1, 1.f);
    // Adds the existing node a second time at position 3 instead of creating a new one.
    g.AddNode(g.nodes[1]);
    DijkstrasAlgoShortestPath search(g);
    EXPECT_THROW(search.Sort(*g.nodes[0]), std::invalid_argument);
    // The same error comes again instead of "already run", so a Sort refused by this check does
    // not count as a run. It also leaves the mappings empty.
    ExpectThrowWith([&] { search.Sort(*g.nodes[0]); }, "holds node 1 twice (positions 1 and 3)");
    EXPECT_TRUE(search.parentMapping.Empty());
    EXPECT_TRUE(search.pathDistanceMapping.Empty());
}

TEST(DijkstrasAlgoShortestPath, MisuseGivesClearErrors) {
    Graph g = Nodes(3);
    g.AddUnDirectedEdge(0, 1, 1.f);
    Graph other = Nodes(1);
    {
        DijkstrasAlgoShortestPath search(g);
        ExpectThrowWith([&] { search.MakePath(0); }, "before Sort");
        // The other graph's node also has ID 0, yet it is refused: nodes are recognised as objects
        // and not by their ID.
        ExpectThrowWith([&] { search.Sort(*other.nodes[0]); }, "starting node 0 is not in the graph");
    }
    {
        DijkstrasAlgoShortestPath search(g);
        search.Sort(*g.nodes[0]);
        // Three nodes allow 0 to 2, so 3 is just past the end.
        EXPECT_THROW(search.MakePath(3), std::out_of_range);
        EXPECT_THROW(search.MakePath(-1), std::out_of_range);
        // Node 0 has already settled and left the waiting mapping, so it cannot be searched from
        // again.
        ExpectThrowWith([&] { search.RecursiveSearch(*g.nodes[0]); }, "not waiting");
        // The new node has ID 7 but stands at position 3, and MakePath takes the position. The
        // index is now within the graph, but the search has no parent entry for it.
        g.AddNode(Node(7));
        ExpectThrowWith([&] { search.MakePath(3); }, "added after the search");
    }
}

}  // namespace
}  // namespace dangle
