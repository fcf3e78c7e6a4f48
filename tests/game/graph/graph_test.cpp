/*
 * Exercises a graph whose edge methods take positions in its node list rather than node IDs. The
 * tests build small graphs, add edges with and without lengths, and read the neighbour and
 * distance lists back. They also pin down how nodes live on: a removed node stays readable through
 * its neighbours, and a copied graph points at its own nodes.
 */
#include "game/graph/graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace dangle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// IDs equal positions here until a node is removed or listed again, so tests may use one number
// for both.
Graph Nodes(int count) {
    Graph g;
    for (int id = 0; id < count; ++id) g.AddNode(Node(id));
    return g;
}

std::vector<int> NeighbourIds(const Node& n) {
    std::vector<int> ids;
    for (const Node* m : n.connedtedNodes) ids.push_back(m->ID);
    return ids;
}

TEST(Node, ConstructionAndDirectConnections) {
    const Node plain;
    EXPECT_EQ(plain.ID, 0);
    Graph g;
    Node& a = g.AddNode(Node(3));
    Node& b = g.AddNode(Node(4));
    a.AddConnectedNode(b);
    a.AddConnectedNode(a, 2.5f);  // self-loop
    a.AddConnectedNode(b, 1.f);   // duplicate neighbour
    EXPECT_EQ(a.connectedCount(), 3);
    EXPECT_THAT(NeighbourIds(a), ElementsAre(4, 3, 4));
    // The first connection was made without a length and left no entry, so distances can be
    // shorter than the neighbour list: 2.5 sits at index 0 but belongs to neighbour index 1.
    EXPECT_THAT(a.distances, ElementsAre(2.5f, 1.f));
}

TEST(Graph, EdgeOperationsAddressPositions) {
    Graph g = Nodes(3);
    g.AddDirectedEdge(0, 1);
    g.AddDirectedEdge(0, 2, 7.f);
    g.AddUnDirectedEdge(1, 2);
    g.AddUnDirectedEdge(2, 0, 3.f);

    // Node 0 gets 1 and 2 from its directed edges and a second 2 from the undirected edge 2-0. Its
    // distances are 7 and 3, as the edge to 1 had no length.
    EXPECT_THAT(NeighbourIds(*g.nodes[0]), ElementsAre(1, 2, 2));
    EXPECT_THAT(g.nodes[0]->distances, ElementsAre(7.f, 3.f));
    EXPECT_THAT(NeighbourIds(*g.nodes[1]), ElementsAre(2));
    EXPECT_THAT(g.nodes[1]->distances, IsEmpty());
    EXPECT_THAT(NeighbourIds(*g.nodes[2]), ElementsAre(1, 0));
    EXPECT_THAT(g.nodes[2]->distances, ElementsAre(3.f));
    EXPECT_EQ(&g.GetNodes(), &g.nodes);
    EXPECT_THAT(g.edges, IsEmpty());
}

TEST(Graph, PositionsOutsideTheNodesAreRefused) {
    Graph g = Nodes(2);
    EXPECT_THROW(g.AddDirectedEdge(0, 2), std::out_of_range);
    EXPECT_THROW(g.AddDirectedEdge(-1, 0, 1.f), std::out_of_range);
    // Position 0 is valid and 5 is not, so both ends must be checked before either side is
    // changed.
    EXPECT_THROW(g.AddUnDirectedEdge(0, 5), std::out_of_range);
    try {
        g.AddUnDirectedEdge(2, 0, 1.f);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), HasSubstr("position 2 is outside the 2 nodes"));
    }
    // Nothing was half-added by a refused undirected edge.
    EXPECT_EQ(g.nodes[0]->connectedCount(), 0);
}

TEST(Graph, RemovedNodeStaysAliveForNeighboursAndPositionsShift) {
    Graph g = Nodes(3);
    g.AddDirectedEdge(0, 1, 1.f);
    Node* removed = g.nodes[1];
    EXPECT_TRUE(g.RemoveNode(*removed));
    EXPECT_FALSE(g.RemoveNode(*removed));
    ASSERT_EQ(g.nodes.size(), 2u);
    EXPECT_EQ(g.nodes[1]->ID, 2);
    EXPECT_THAT(NeighbourIds(*g.nodes[0]), ElementsAre(1));  // still held, still readable

    // The list is now [0, 2], so position 1 leads to another node than it did before the removal.
    g.AddDirectedEdge(0, 1, 2.f);  // position 1 is now node 2
    EXPECT_THAT(NeighbourIds(*g.nodes[0]), ElementsAre(1, 2));

    // A node the graph holds can be listed again; a stranger cannot.
    EXPECT_EQ(&g.AddNode(removed), removed);
    EXPECT_EQ(g.nodes.back()->ID, 1);
    Node stranger(9);
    EXPECT_THROW(g.AddNode(&stranger), std::invalid_argument);
    EXPECT_THROW(g.AddNode(static_cast<Node*>(nullptr)), std::invalid_argument);
}

TEST(Graph, RemoveTakesTheFirstOccurrence) {
    Graph g = Nodes(2);
    g.AddNode(g.nodes[0]);  // [0, 1, 0]
    // Removal by node drops one listing, not all of them: [0, 1, 0] becomes [1, 0].
    g.RemoveNode(*g.nodes[0]);
    ASSERT_EQ(g.nodes.size(), 2u);
    EXPECT_EQ(g.nodes[0]->ID, 1);
    EXPECT_EQ(g.nodes[1]->ID, 0);
}

TEST(Graph, CopyIsDeep) {
    Graph g = Nodes(3);
    g.AddUnDirectedEdge(0, 1, 2.f);
    g.AddDirectedEdge(1, 2, 3.f);

    Graph copy = g;
    ASSERT_EQ(copy.nodes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(copy.nodes[i], g.nodes[i]);
    // Neighbour pointers must be remapped to the copy's nodes; copying them as they are would
    // leave the copy's edges leading into g.
    EXPECT_EQ(copy.nodes[0]->connedtedNodes[0], copy.nodes[1]);
    EXPECT_EQ(copy.nodes[1]->connedtedNodes[1], copy.nodes[2]);
    EXPECT_THAT(copy.nodes[1]->distances, ElementsAre(2.f, 3.f));

    copy.AddDirectedEdge(2, 0, 1.f);
    EXPECT_EQ(g.nodes[2]->connectedCount(), 0);

    Graph assigned;
    assigned = copy;
    EXPECT_EQ(assigned.nodes[2]->connedtedNodes[0], assigned.nodes[0]);
}

}  // namespace
}  // namespace dangle
