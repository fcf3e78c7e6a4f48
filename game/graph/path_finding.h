#pragma once
// Finds the shortest route between authored points of a scene.
//
// On its first frame it builds `graph`: one node per point, one undirected edge per entry of
// `edges`, as long as the Euclidean distance between its two points. Each frame in which the
// primary pointer goes down, the point nearest to where the pointer meets the plane z = 0 (seen
// through the main camera) becomes the target and the point nearest to `player` the start; the
// route between them is searched, its point IDs are written to the information log (the target
// first, then back along the path to the start) and the route is measured. The component moves
// nothing; the last route stays readable as `LastRoute()`.
//
// A component without points, or with an edge that names a point outside them, is refused on its
// first frame: one error line naming the object, and the component switches itself off.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "game/graph/graph.h"
#include "game/graph/grid_index.h"
#include "game/graph/path_route.h"

namespace dangle {

class PathFinding : public Component {
    DANGLE_COMPONENT(PathFinding)
public:
    static void Reflect(FieldBuilder<PathFinding>& b) {
        b.Field("points", &PathFinding::points).Field("edges", &PathFinding::edges).Field("player", &PathFinding::player);
    }

    // World positions of the route points; authored, or taken from the children by SetPos.
    std::vector<glm::vec3> points;
    // Each entry (x, y) connects points[x] and points[y] both ways.
    std::vector<GridIndex> edges;
    // Built on the first frame.
    Graph graph;
    // The route starts at the point nearest to this object.
    Handle<SceneObject> player;

    // The index of the point nearest to `v`; the first of equal distances wins; -1 without points.
    int NearestPoint(const glm::vec3& v) const { return PathRoute::NearestPoint(points, v); }
    // The sum of the distances between consecutive positions; 0 for fewer than two.
    float GetDistance(std::span<const glm::vec3> positions) const { return PathRoute::GetDistance(positions); }
    // Replaces `points` with the world positions of this object's children, in child order.
    void SetPos();

    // Whether the first frame has built the graph (false before it, and when refused).
    bool IsBuilt() const { return built_; }
    // The route from the point nearest to the player to the point nearest to `worldTarget`, written
    // to the log as a press writes it. None (with an error line) before the graph is built, without
    // a player, or when the points no longer match the graph.
    std::optional<PathRoute::Route> RouteTo(const glm::vec3& worldTarget);
    // The route of the last press, if any.
    const std::optional<PathRoute::Route>& LastRoute() const { return lastRoute_; }

    // The segments a design view draws (in red): one per edge whose two indices name points.
    std::vector<std::pair<glm::vec3, glm::vec3>> DesignLines() const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool built_ = false;
    std::optional<PathRoute::Route> lastRoute_;
};

// Registers the graph components for content files.
void RegisterGraphTypes();

}  // namespace dangle
