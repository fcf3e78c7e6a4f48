#pragma once
// What the graph demonstration scenes show: the report of the two GraphText demonstrations, and a
// small scene of route points for PathFinding.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "game/graph/path_finding.h"
#include "game/graph/path_route.h"

namespace dangle {

class Scene;

class GraphDemo {
public:
    // The shortest-path search of the six-node graph from node 0, as lines: the settling order
    // with the distances, the parents, MakePath of every node.
    static std::vector<std::string> ShortestPathReport();
    // A topological order of the seven-node graph, as lines. The sort draws its starts from the
    // engine's generator and writes its own lines to the log ("Start", then the IDs).
    static std::vector<std::string> TopologicalSortReport();

    // Seven route points under "Route Points" (a 3 × 2 grid two units apart with one point below),
    // the player at point 0 and a main camera ten units in front of the plane z = 0.
    static PathFinding& BuildPathScene(Scene& scene);

    // "X,Y" as two finite numbers; on a problem, none and `error` says what is wrong.
    static std::optional<glm::vec2> ParsePoint(std::string_view text, std::string& error);

    // "route 0 -> 1 -> 4, length 4", and "(not reachable)" for a target out of reach.
    static std::string Describe(const PathRoute::Route& route);
};

}  // namespace dangle
