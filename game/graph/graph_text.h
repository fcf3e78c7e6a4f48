#pragma once
// The two graph demonstrations: a shortest-path search over a six-node graph and a topological
// sort of a seven-node graph whose order is written to the information log. As a component, it
// runs the shortest-path demonstration on its first frame.
#include <utility>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "game/graph/graph.h"

namespace dangle {

class GraphText : public Component {
    DANGLE_COMPONENT(GraphText)
public:
    // What the shortest-path demonstration found.
    struct ShortestPathResult {
        std::vector<std::pair<int, float>> settled;  // (ID, final distance) in settling order
        std::vector<int> parents;                    // parent ID by node position; -1 for none
        std::vector<std::vector<int>> paths;         // MakePath of every node position
    };

    // Six nodes with IDs 0 to 5 and the undirected edges 0-1 (5), 1-2 (2), 2-3 (3), 3-5 (2),
    // 4-5 (3), 4-0 (2), 0-3 (9), added in this order.
    static Graph ShortestPathDemoGraph();
    // Seven nodes with IDs 0 to 6 and the directed edges 0->2, 1->2, 1->4, 2->3, 3->5, 4->5, 5->6,
    // added in this order.
    static Graph TopologicalSortDemoGraph();

    // Searches the six-node graph from node 0. Writes nothing.
    static ShortestPathResult DijkstrasAlgoShortestPath();
    // Writes "Start" to the information log, sorts the seven-node graph (random starts from the
    // engine's generator), then logs each node ID as it is taken from the front of the queue.
    // Returns the IDs in that order.
    static std::vector<int> TopologicalSort();

protected:
    void OnFirstFrame() override { DijkstrasAlgoShortestPath(); }
};

}  // namespace dangle
