#pragma once
// The plain-data side of following a route between authored points: building the graph of the
// points, finding the nearest point, searching a route and measuring it. A scene component only
// has to supply the points, the connections and the two positions.
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/graph/graph.h"
#include "game/graph/grid_index.h"

namespace dangle {

class PathRoute {
public:
    struct Route {
        // The IDs in the order they are reported: the target first, then the path from the
        // target's predecessor back to the start.
        std::vector<int> ids;
        // The route's positions from the start point to the target point.
        std::vector<glm::vec3> positions;
        // The sum of the distances between consecutive positions.
        float length = 0.0f;
        // False when the target cannot be reached from the start (the route then holds the
        // target point alone).
        bool reached = false;
    };

    // The first entry of `edges` that names a point outside `points`, described as
    // "edges[i] = [a,b] names a point outside the n points"; empty when there is none.
    static std::string Problem(const std::vector<glm::vec3>& points, const std::vector<GridIndex>& edges);

    // One node per point (ID = position), then for each entry (a, b) of `edges`, in order, an
    // undirected edge of the Euclidean length between points[a] and points[b]. An entry naming a
    // point outside `points` throws std::invalid_argument naming the entry.
    static Graph BuildGraph(const std::vector<glm::vec3>& points, const std::vector<GridIndex>& edges);

    // The position of the point nearest to `v` (Euclidean); the first of equal distances wins;
    // -1 when there are no points.
    static int NearestPoint(std::span<const glm::vec3> points, const glm::vec3& v);

    // The sum of the Euclidean distances between consecutive positions; 0 for fewer than two.
    static float GetDistance(std::span<const glm::vec3> positions);

    // Searches `graph` (built by BuildGraph over `points`) from point `start` and builds the route
    // to point `target`. Positions outside the points throw std::invalid_argument.
    static Route FindRoute(const Graph& graph, std::span<const glm::vec3> points, int start, int target);
};

}  // namespace dangle
