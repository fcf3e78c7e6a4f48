// The connectivity graph on its own: reachability from edges, nodes without edges, edges removed,
// and the authoring mistakes that are kept out of the matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/level/graph_builder.h"

namespace dangle::testing_level {
namespace {

// SetUp makes eight bodies, B0 to B7, more than the small graphs use, so a test can also name a
// body that lies in the scene but is no node. The object names show up again in the expected
// problem lines, so renaming them breaks those tests.
class GraphBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 8; ++i) bodies.push_back(scene.CreateObject("B" + std::to_string(i))->Add<Body2D>());
    }
    // A graph over the first `n` bodies with the given edges.
    void Build(int n, const std::vector<std::pair<int, int>>& edges) {
        // Init drops the nodes and edges of an earlier Build; without it a second Build in the
        // same test would add to the first graph.
        g.Init();
        for (int i = 0; i < n; ++i) g.AddNode(*bodies[static_cast<size_t>(i)]);
        // An end may be n or more: it is still a valid body, but not a node of this graph, as in
        // the edge {1, 6} over two nodes.
        for (const auto& [a, b] : edges)
            g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)]));
        g.Rebuild();
    }
    // The matrix as rows of 0 and 1.
    std::vector<std::string> Matrix() const {
        // Row i, column j tells whether node i reaches node j, so "110" as row 0 means node 0
        // reaches itself and node 1 but not node 2.
        std::vector<std::string> rows;
        for (int i = 0; i < g.total; ++i) {
            std::string r;
            for (int j = 0; j < g.total; ++j) r += g.IsConnectedIndex(i, j) ? '1' : '0';
            rows.push_back(r);
        }
        return rows;
    }

    Scene scene;
    std::vector<Body2D*> bodies;
    GraphBuilder g;
};

// The matrix must hold n strings of n characters, and the edge numbers are indices into the
// fixture's bodies.
struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::string> matrix;
};

class Reachability : public GraphBuilderTest, public ::testing::WithParamInterface<Case> {};

// The diagonal is part of the check: a node reaches itself only when some edge touches it, so an
// isolated node has a row of zeros.
TEST_P(Reachability, IsTheTransitiveClosureOfTheEdges) {
    const Case& c = GetParam();
    Build(c.n, c.edges);
    EXPECT_EQ(g.total, c.n);
    EXPECT_EQ(Matrix(), c.matrix);
    // Neither a node without edges nor an edge from a node to itself counts as an authoring
    // mistake.
    EXPECT_TRUE(g.Problems().empty());
}

// In TwoParts, 2-3 and 3-4 join nodes 2 to 4 while 0-1 stays apart, which gives the two blocks of
// ones. In AStarThroughTheLastNode, 0 and 1 meet only through node 3, and the untouched node 2
// keeps "0000".
INSTANTIATE_TEST_SUITE_P(
    Graphs, Reachability,
    ::testing::Values(
        Case{"NoEdgesReachNothingNotEvenThemselves", 3, {}, {"000", "000", "000"}},
        Case{"OneEdge", 3, {{0, 1}}, {"110", "110", "000"}},
        Case{"APathReachesEnd2End", 4, {{0, 1}, {1, 2}, {2, 3}}, {"1111", "1111", "1111", "1111"}},
        Case{"EdgesInAnyOrderAndDirection", 4, {{3, 2}, {0, 1}, {2, 1}}, {"1111", "1111", "1111", "1111"}},
        Case{"TwoParts", 5, {{0, 1}, {2, 3}, {3, 4}}, {"11000", "11000", "00111", "00111", "00111"}},
        Case{"ALoopOnOneNode", 2, {{1, 1}}, {"00", "01"}},
        Case{"AStarThroughTheLastNode", 4, {{0, 3}, {1, 3}}, {"1101", "1101", "0000", "1101"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(GraphBuilderTest, RemovingAnEdgeAndRebuildingSplitsTheGraph) {
    Build(3, {{0, 1}, {1, 2}});
    EXPECT_TRUE(g.IsConnected(bodies[0], bodies[2]));
    // Index 1 is the edge 1-2, so only 0-1 remains.
    g.edgeViews.erase(g.edgeViews.begin() + 1);
    g.Rebuild();
    EXPECT_TRUE(g.IsConnected(bodies[0], bodies[1]));
    EXPECT_FALSE(g.IsConnected(bodies[0], bodies[2]));
    // Body 2 has lost its last edge, so it no longer reaches even itself.
    EXPECT_FALSE(g.IsConnected(bodies[2], bodies[2]));
}

TEST_F(GraphBuilderTest, ABodyThatIsNoNodeIsConnectedToNothing) {
    Build(2, {{0, 1}});
    EXPECT_FALSE(g.IsConnected(bodies[0], bodies[5]));
    EXPECT_FALSE(g.IsConnected(nullptr, bodies[0]));
    EXPECT_EQ(g.IndexOf(bodies[5]), -1);
}

TEST_F(GraphBuilderTest, ADestroyedNodeKeepsItsPlace) {
    Build(3, {{0, 1}, {1, 2}});
    // The destroyed body sits in the middle of the path, so 0 reaches 2 only if both edges still
    // count.
    scene.DestroyNow(&bodies[1]->Object());
    g.Rebuild();
    EXPECT_TRUE(g.IsConnected(bodies[0], bodies[2])) << "edges through a destroyed body still count";
    EXPECT_EQ(g.total, 3);
}

TEST_F(GraphBuilderTest, AnEdgeToABodyOutsideTheNodesIsLeftOutAndNamed) {
    // B6 is in the scene but only B0 and B1 are nodes; the bad edge must not take the good one
    // with it.
    Build(2, {{0, 1}, {1, 6}});
    EXPECT_TRUE(g.IsConnected(bodies[0], bodies[1]));
    ASSERT_EQ(g.Problems().size(), 1u);
    EXPECT_EQ(g.Problems()[0], "a chain has an end that is not a node: B6");
}

TEST_F(GraphBuilderTest, AnEdgeWithAnEmptyEndIsLeftOutAndNamed) {
    Build(2, {});
    g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[0], nullptr));
    g.Rebuild();
    ASSERT_EQ(g.Problems().size(), 1u);
    EXPECT_EQ(g.Problems()[0], "a chain has an end that is not a node: an empty end");
    // The valid end gains nothing from a dropped edge: half counting it would set B0's diagonal.
    EXPECT_FALSE(g.IsConnected(bodies[0], bodies[0]));
}

TEST_F(GraphBuilderTest, ABodyEnteredTwiceKeepsItsFirstIndex) {
    g.Init();
    g.AddNode(*bodies[0]);
    g.AddNode(*bodies[1]);
    // The second entry still takes a place, index 2, so total is 3, while lookups give the first,
    // 0.
    g.AddNode(*bodies[0]);
    g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[0], bodies[1]));
    g.Rebuild();
    EXPECT_EQ(g.total, 3);
    EXPECT_EQ(g.IndexOf(bodies[0]), 0);
    EXPECT_TRUE(g.IsConnected(bodies[0], bodies[1]));
    ASSERT_EQ(g.Problems().size(), 1u);
    EXPECT_EQ(g.Problems()[0], "B0 is a node twice (indices 0 and 2)");
}

// A rebuild takes the nodes as they are now: the same graph built again over other nodes, a node
// added after a rebuild, and a body entered twice (named again by each rebuild) after a clean one.
TEST_F(GraphBuilderTest, ARebuildTakesTheNodesAsTheyAreNow) {
    Build(3, {{0, 1}, {1, 2}});
    EXPECT_EQ(g.IndexOf(bodies[2]), 2);
    Build(3, {{0, 1}});  // the same nodes again: the same places
    EXPECT_EQ(Matrix(), (std::vector<std::string>{"110", "110", "000"}));

    g.Init();
    // The order of adding sets the index, not the body's number: B5 gets 0, B4 gets 1 and B3 gets
    // 2.
    for (int i : {5, 4, 3}) g.AddNode(*bodies[static_cast<size_t>(i)]);
    g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[5], bodies[3]));
    g.Rebuild();
    EXPECT_EQ(g.IndexOf(bodies[0]), -1);
    EXPECT_EQ(g.IndexOf(bodies[5]), 0);
    EXPECT_EQ(g.IndexOf(bodies[3]), 2);
    EXPECT_TRUE(g.IsConnected(bodies[5], bodies[3]));
    EXPECT_TRUE(g.Problems().empty());

    // There is no Init here, so B6 is appended at index 3 and the edge from B5 to B3 stays.
    g.AddNode(*bodies[6]);
    g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, bodies[6], bodies[4]));
    g.Rebuild();
    EXPECT_EQ(g.total, 4);
    EXPECT_EQ(g.IndexOf(bodies[6]), 3);
    EXPECT_TRUE(g.IsConnected(bodies[4], bodies[6]));
    EXPECT_TRUE(g.Problems().empty());

    // Places 0 to 3 are taken by B5, B4, B3 and B6, so the second entry of B5 lands at 4.
    g.AddNode(*bodies[5]);
    g.Rebuild();
    // The second rebuild must start the problem list afresh; if it appended, the size would be 2.
    g.Rebuild();
    ASSERT_EQ(g.Problems().size(), 1u);
    EXPECT_EQ(g.Problems()[0], "B5 is a node twice (indices 0 and 4)");
    EXPECT_EQ(g.IndexOf(bodies[5]), 0);
}

TEST_F(GraphBuilderTest, AHundredNodesInAChainReachEachOther) {
    std::vector<Body2D*> many;
    for (int i = 0; i < 100; ++i) many.push_back(scene.CreateObject("N")->Add<Body2D>());
    g.Init();
    for (Body2D* b : many) g.AddNode(*b);
    for (int i = 0; i + 1 < 100; ++i) g.edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, many[i], many[i + 1]));
    g.Rebuild();
    EXPECT_TRUE(g.IsConnected(many[0], many[99]));
    EXPECT_TRUE(g.IsConnected(many[64], many[63]));
    // Edge i ties many[i] to many[i + 1], so erasing edge 63 cuts between 63 and 64 and leaves the
    // groups 0 to 63 and 64 to 99.
    g.edgeViews.erase(g.edgeViews.begin() + 63);
    g.Rebuild();
    EXPECT_TRUE(g.IsConnected(many[0], many[63]));
    EXPECT_FALSE(g.IsConnected(many[0], many[64]));
    EXPECT_TRUE(g.IsConnected(many[64], many[99]));
}

}  // namespace
}  // namespace dangle::testing_level
