/*
 * Tests the routing functions without a scene: building a graph from points and index pairs,
 * finding the nearest point, finding a shortest route and measuring a polyline. The graph's node
 * IDs match the point indices, which lets a route found in the graph be turned back into
 * positions. Bad indices raise exceptions, while a target that merely cannot be reached is
 * reported in the result.
 */
#include "game/graph/path_route.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace dangle {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;

// A right triangle 0 (0,0), 1 (3,0), 2 (3,4) with its long side 0-2 (5) and a far point 3 alone.
struct Triangle : ::testing::Test {
    std::vector<glm::vec3> points = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {100, 0, 0}};
    std::vector<GridIndex> edges = {{0, 1}, {1, 2}, {0, 2}};
    // Must stay below points and edges, since members are initialised in the order of their
    // declaration.
    Graph graph = PathRoute::BuildGraph(points, edges);
};

TEST_F(Triangle, GraphHasOneNodePerPointAndEuclideanLengths) {
    ASSERT_EQ(graph.nodes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(graph.nodes[static_cast<std::size_t>(i)]->ID, i);
    // Each edge is entered at both ends with its length, in the order of the edge list: node 0
    // sees 3 for 0-1 and 5 for 0-2.
    EXPECT_THAT(graph.nodes[0]->distances, ElementsAre(3.f, 5.f));
    EXPECT_THAT(graph.nodes[2]->distances, ElementsAre(4.f, 5.f));
    EXPECT_EQ(graph.nodes[3]->connectedCount(), 0);
}

TEST_F(Triangle, RouteRunsFromStartToTarget) {
    // Direct 0-2 (5) is shorter than 0-1-2 (7).
    const PathRoute::Route direct = PathRoute::FindRoute(graph, points, 0, 2);
    // The IDs are listed from the target back, the positions from the start on.
    EXPECT_THAT(direct.ids, ElementsAre(2, 0));
    EXPECT_EQ(direct.positions, (std::vector<glm::vec3>{points[0], points[2]}));
    EXPECT_FLOAT_EQ(direct.length, 5.f);
    EXPECT_TRUE(direct.reached);

    // Direct 2-1 (4) is shorter than 2-0-1 (8).
    const PathRoute::Route twoLegs = PathRoute::FindRoute(graph, points, 2, 1);
    EXPECT_THAT(twoLegs.ids, ElementsAre(1, 2));
    EXPECT_FLOAT_EQ(twoLegs.length, 4.f);
}

TEST_F(Triangle, RouteToTheStartPointIsThatPointAlone) {
    const int start = PathRoute::NearestPoint(points, {2.9f, 0.2f, 0});
    ASSERT_EQ(start, 1);
    const PathRoute::Route route = PathRoute::FindRoute(graph, points, start, start);
    EXPECT_THAT(route.ids, ElementsAre(1));
    EXPECT_EQ(route.positions, (std::vector<glm::vec3>{points[1]}));
    EXPECT_EQ(route.length, 0.f);
    EXPECT_TRUE(route.reached);
}

TEST_F(Triangle, UnreachableTargetIsReported) {
    const PathRoute::Route route = PathRoute::FindRoute(graph, points, 0, 3);
    // The target alone with length 0 is also what a route from a point to itself looks like, so
    // callers have to read reached to tell them apart.
    EXPECT_FALSE(route.reached);
    EXPECT_THAT(route.ids, ElementsAre(3));
    EXPECT_EQ(route.length, 0.f);
    // There are four points, so 4 is the first index past the end; a bad index throws instead of
    // counting as unreachable.
    EXPECT_THROW(PathRoute::FindRoute(graph, points, 0, 4), std::invalid_argument);
    EXPECT_THROW(PathRoute::FindRoute(graph, points, -1, 0), std::invalid_argument);
}

TEST(PathRoute, NearestPoint) {
    const std::vector<glm::vec3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 5, 0}};
    EXPECT_EQ(PathRoute::NearestPoint(points, {0, 0, 0}), 0);  // a tie goes to the lower index
    EXPECT_EQ(PathRoute::NearestPoint(points, {-0.9f, 0, 0}), 1);
    // The squared distance is 1 + 9 = 10 to point 2 but 26 to the other two, so z counts as well.
    EXPECT_EQ(PathRoute::NearestPoint(points, {0, 4, 3}), 2);
    // With no points there is no valid index, and callers must check for -1 before using the
    // result.
    EXPECT_EQ(PathRoute::NearestPoint({}, {0, 0, 0}), -1);
}

TEST(PathRoute, GetDistance) {
    const std::vector<glm::vec3> none;
    const std::vector<glm::vec3> one = {{1, 2, 3}};
    // The legs are 5, 2 and 0, the last because a repeated point adds nothing.
    const std::vector<glm::vec3> walk = {{0, 0, 0}, {3, 4, 0}, {3, 4, 2}, {3, 4, 2}};
    EXPECT_EQ(PathRoute::GetDistance(none), 0.f);
    EXPECT_EQ(PathRoute::GetDistance(one), 0.f);
    EXPECT_THAT(PathRoute::GetDistance(walk), FloatEq(7.f));
}

TEST(PathRoute, ConnectionOutsideThePointsNamesTheEntry) {
    const std::vector<glm::vec3> points = {{0, 0, 0}, {1, 0, 0}};
    try {
        PathRoute::BuildGraph(points, {{0, 1}, {1, 2}});
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr("edges[1] = [1,2] names a point outside the 2 points"));
    }
    EXPECT_THROW(PathRoute::BuildGraph(points, {GridIndex::Negative}), std::invalid_argument);
}

}  // namespace
}  // namespace dangle
