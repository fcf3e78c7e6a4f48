#include "game/graph/graph_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/random.h"

namespace dangle {
namespace {

TEST(GraphText, ShortestPathDemonstrationShowsNothing) {
    LogCapture capture;
    const std::vector<std::vector<int>> paths = GraphText::DijkstrasAlgoShortestPath();
    EXPECT_EQ(paths, (std::vector<std::vector<int>>{{}, {0}, {1, 0}, {5, 4, 0}, {0}, {4, 0}}));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(GraphText, TopologicalSortLogsStartThenTheQueue) {
    Random random(11);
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
