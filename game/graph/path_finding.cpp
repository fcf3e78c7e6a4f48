/*
 * Connects the route search to a scene: authored points become a graph on the first frame, and a
 * pointer press becomes a target. A press is projected through the main camera onto z = 0 and
 * handed to RouteTo, which picks the nearest points and searches between them. `built_` guards
 * RouteTo, so calls before a successful first frame return nothing. Failures are logged and do not
 * leave RouteTo as standard exceptions.
 */
#include "game/graph/path_finding.h"

#include <exception>
#include <string>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/graph/graph_text.h"

namespace dangle {

void PathFinding::SetPos() {
    points.clear();
    // Destroyed children are skipped and take no index: if the second of three is destroyed, the
    // third becomes point 1, and edges must count that way.
    for (const auto& child : Object().Children())
        if (!child->IsDestroyed()) points.push_back(child->GetTransform().Position());
}

void PathFinding::OnFirstFrame() {
    // Empty points are tested separately because PathRoute::Problem finds nothing wrong when there
    // are no edges either.
    std::string problem = points.empty() ? "no points to route between" : PathRoute::Problem(points, edges);
    if (!problem.empty()) {
        Log::Error("PathFinding: " + problem + "; switched off", ContextOf(Object()));
        SetEnabled(false);
        return;
    }
    graph = PathRoute::BuildGraph(points, edges);
    built_ = true;
}

void PathFinding::OnFrame() {
    Scene* scene = GetScene();
    const PointerInput* pointer = scene ? scene->GetSystem<PointerInput>() : nullptr;
    if (!pointer || !pointer->WentDown()) return;

    const Camera* camera = Camera::Main(*scene);
    if (!camera) {
        Log::Error("PathFinding: no main camera to turn the press into a world point", ContextOf(Object()));
        return;
    }
    const std::optional<glm::vec3> world = camera->ScreenToWorldOnPlaneZ(pointer->Position(), 0.0f);
    if (!world) {
        Log::Error("PathFinding: the press does not meet the plane z = 0 in front of the main camera",
                   ContextOf(Object()));
        return;
    }
    // A failed search keeps the previous route, while an unreachable target still replaces it,
    // with `reached` false.
    if (std::optional<PathRoute::Route> route = RouteTo({world->x, world->y, 0.0f})) lastRoute_ = std::move(route);
}

std::optional<PathRoute::Route> PathFinding::RouteTo(const glm::vec3& worldTarget) {
    if (!built_) {
        Log::Error("PathFinding: no route before the graph is built", ContextOf(Object()));
        return std::nullopt;
    }
    const SceneObject* start = player.Get();
    if (!start) {
        Log::Error("PathFinding: no player to start the route from", ContextOf(Object()));
        return std::nullopt;
    }
    // Both indices are -1 if `points` has been emptied since the build; FindRoute then throws, and
    // the handler below turns that into an error line.
    const int target = NearestPoint(worldTarget);
    const int from = NearestPoint(start->GetTransform().Position());
    try {
        PathRoute::Route route = PathRoute::FindRoute(graph, points, from, target);
        for (int id : route.ids) Log::Info(std::to_string(id));
        return route;
    } catch (const std::exception& e) {
        // The points were changed (SetPos) after the graph was built.
        Log::Error(std::string("PathFinding: ") + e.what(), ContextOf(Object()));
        return std::nullopt;
    }
}

std::vector<std::pair<glm::vec3, glm::vec3>> PathFinding::DesignLines() const {
    std::vector<std::pair<glm::vec3, glm::vec3>> lines;
    // Edges are filtered here because this can be called before the first frame has checked them.
    const auto inside = [this](int i) { return i >= 0 && static_cast<std::size_t>(i) < points.size(); };
    for (const GridIndex& e : edges)
        if (inside(e.x) && inside(e.y))
            lines.emplace_back(points[static_cast<std::size_t>(e.x)], points[static_cast<std::size_t>(e.y)]);
    return lines;
}

void RegisterGraphTypes() {
    TypeRegistry::Register<PathFinding>();
    TypeRegistry::Register<GraphText>();
}

}  // namespace dangle
