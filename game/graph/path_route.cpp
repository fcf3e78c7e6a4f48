/*
 * Checks authored edges, turns points into a weighted graph and measures routes through it.
 * BuildGraph gives each node the index of its point as ID, and FindRoute relies on this to turn
 * the IDs of a path back into positions. Points and graph are passed separately and may have
 * drifted apart, so FindRoute checks its indices against both before using them.
 */
#include "game/graph/path_route.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/graph/dijkstras_algo_shortest_path.h"

namespace dangle {

namespace {

bool Inside(int position, std::size_t count) { return position >= 0 && static_cast<std::size_t>(position) < count; }

}  // namespace

std::string PathRoute::Problem(const std::vector<glm::vec3>& points, const std::vector<GridIndex>& edges) {
    // Only the first bad edge is reported; an empty result means that all edges fit.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const GridIndex& e = edges[i];
        if (!Inside(e.x, points.size()) || !Inside(e.y, points.size())) {
            return "edges[" + std::to_string(i) + "] = " + e.ToString() + " names a point outside the " +
                   std::to_string(points.size()) + (points.size() == 1 ? " point" : " points");
        }
    }
    return {};
}

Graph PathRoute::BuildGraph(const std::vector<glm::vec3>& points, const std::vector<GridIndex>& edges) {
    // This check has to precede the edge loop, which indexes `points` unchecked.
    if (const std::string problem = Problem(points, edges); !problem.empty())
        throw std::invalid_argument("PathRoute::BuildGraph: " + problem);
    Graph graph;
    for (std::size_t i = 0; i < points.size(); ++i) graph.AddNode(Node(static_cast<int>(i)));
    for (const GridIndex& e : edges) {
        // Points (-2, 2, 0) and (0, 2, 0) give an edge of length 2 in both directions.
        const float length = glm::distance(points[static_cast<std::size_t>(e.x)], points[static_cast<std::size_t>(e.y)]);
        graph.AddUnDirectedEdge(e.x, e.y, length);
    }
    return graph;
}

int PathRoute::NearestPoint(std::span<const glm::vec3> points, const glm::vec3& v) {
    if (points.empty()) return -1;
    // The first point stands until a strictly nearer one comes (also when distances are not finite).
    int nearest = 0;
    float best = glm::distance(points[0], v);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float d = glm::distance(points[i], v);
        // Comparisons with NaN are false, so without the second test a NaN first distance would
        // never be replaced.
        if (d < best || (std::isnan(best) && !std::isnan(d))) {
            nearest = static_cast<int>(i);
            best = d;
        }
    }
    return nearest;
}

float PathRoute::GetDistance(std::span<const glm::vec3> positions) {
    float total = 0.0f;
    // Starting at 1 pairs each position with its predecessor, so zero or one position gives 0.
    for (std::size_t i = 1; i < positions.size(); ++i) total += glm::distance(positions[i - 1], positions[i]);
    return total;
}

PathRoute::Route PathRoute::FindRoute(const Graph& graph, std::span<const glm::vec3> points, int start, int target) {
    // The smaller size counts, since the start indexes the nodes and the target indexes the
    // points.
    const std::size_t count = std::min(points.size(), graph.nodes.size());
    if (!Inside(start, count) || !Inside(target, count)) {
        throw std::invalid_argument("PathRoute::FindRoute: start " + std::to_string(start) + " or target " +
                                    std::to_string(target) + " is outside the " + std::to_string(count) + " points");
    }
    DijkstrasAlgoShortestPath search(graph);
    search.Sort(*graph.nodes[static_cast<std::size_t>(start)]);
    const std::vector<int> path = search.MakePath(target);

    Route route;
    // The target goes in first and the path follows: target 4 with path {1, 0} gives the IDs 4, 1,
    // 0.
    route.ids.push_back(target);
    route.positions.push_back(points[static_cast<std::size_t>(target)]);
    for (int id : path) {
        // The earlier check covers only the two ends; a node in between can still lie beyond a
        // shortened `points`.
        if (!Inside(id, points.size())) {
            throw std::invalid_argument("PathRoute::FindRoute: the path passes node " + std::to_string(id) +
                                        ", which names no point");
        }
        route.ids.push_back(id);
        route.positions.push_back(points[static_cast<std::size_t>(id)]);
    }
    // Only the positions are turned to run from start to target; `ids` stays target first, so
    // equal indices in the two lists do not match.
    std::reverse(route.positions.begin(), route.positions.end());
    route.length = GetDistance(route.positions);
    // Starting on the target counts as reached even with an empty path; otherwise an empty path
    // means no connection.
    route.reached = start == target || !path.empty();
    return route;
}

}  // namespace dangle
