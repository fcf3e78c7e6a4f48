/*
 * Checks the fixed demonstrations behind the graph text component. The shortest path run is
 * compared as data and must log nothing, whereas the topological sort must log its result line by
 * line.
 */
#include "game/graph/graph_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

TEST(GraphText, ShortestPathDemonstrationShowsNothing) {
    LogCapture capture;
    const GraphText::ShortestPathResult result = GraphText::DijkstrasAlgoShortestPath();
    // Nodes settle by rising distance, and ties go to the lower ID: 1 before 5 at distance 5, then
    // 2 before 3 at distance 7.
    EXPECT_EQ(result.settled, (std::vector<std::pair<int, float>>{{0, 0.f}, {4, 2.f}, {1, 5.f}, {5, 5.f}, {2, 7.f}, {3, 7.f}}));
    EXPECT_EQ(result.parents, (std::vector<int>{-1, 0, 1, 5, 0, 4}));
    // Each path follows the parents back to node 0 and leaves out the node itself: 3 has parent 5,
    // 5 has 4 and 4 has 0, giving {5, 4, 0}.
    EXPECT_EQ(result.paths, (std::vector<std::vector<int>>{{}, {0}, {1, 0}, {5, 4, 0}, {0}, {4, 0}}));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(GraphText, AsAComponentItShowsNothing) {
    LogCapture capture;
    Scene scene;
    scene.CreateObject("Demo")->Add<GraphText>();
    HeadlessDriver(scene).Step(3);
    EXPECT_TRUE(capture.Lines().empty());  // the topological sort, which logs, has no caller
}

TEST(GraphText, TopologicalSortLogsStartThenTheQueue) {
    Random random(11);
    // The sort draws its starting nodes from the provided Random, so the service must be in place
    // before the call.
    ScopedService<Random> scope(random);
    LogCapture capture;
    const std::vector<int> ids = GraphText::TopologicalSort();

    std::vector<std::string> expected = {"Start"};
    for (int id : ids) expected.push_back(std::to_string(id));
    EXPECT_EQ(capture.Texts(), expected);
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_EQ(ids.front(), 6);
}

}  // namespace
}  // namespace dangle
