/*
 * Turns the graph demonstrations into printable lines and sets up a small scene for trying routes.
 * The reports run the GraphText searches and only format what these return. The scene builder
 * fills in the finder's points, edges and player, which have to be in place before the finder's
 * first frame builds its graph from them. Point parsing and route description convert between text
 * and the values that the route search uses.
 */
#include "game/graph/graph_demo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "game/graph/graph_text.h"

namespace dangle {

namespace {

std::string Number(float v) {
    char buf[32];
    // %g keeps up to six significant digits and drops trailing zeros, so 4.0f becomes "4" and 2.5f
    // becomes "2.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string List(const std::vector<int>& ids, const char* separator) {
    std::string out;
    // An empty `out` marks the first element, which gets no separator.
    for (int id : ids) out += (out.empty() ? "" : separator) + std::to_string(id);
    return out;
}

// Strictly one number filling the whole text.
bool ParseNumber(std::string_view text, float& out) {
    // strtod needs a terminating zero, which a string_view does not guarantee.
    const std::string s(text);
    // strtod would skip leading white space by itself, so "1, 2" is refused here because of its
    // space.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
    char* rest = nullptr;
    const double v = std::strtod(s.c_str(), &rest);
    // The 1e30 limit keeps the value within float range for the cast below.
    if (*rest != '\0' || !std::isfinite(v) || std::abs(v) > 1e30) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

std::vector<std::string> GraphDemo::ShortestPathReport() {
    std::vector<std::string> lines;
    const GraphText::ShortestPathResult search = GraphText::DijkstrasAlgoShortestPath();
    lines.push_back("shortest paths of the six-node graph from node 0");
    std::string settled;
    for (const auto& [id, distance] : search.settled)
        settled += (settled.empty() ? "" : ", ") + std::to_string(id) + " (" + Number(distance) + ")";
    lines.push_back("  settling order: " + settled);
    std::string parents;
    for (std::size_t i = 0; i < search.parents.size(); ++i)
        parents += (parents.empty() ? "" : ", ") + std::to_string(i) + " <- " +
                   (search.parents[i] < 0 ? std::string("none") : std::to_string(search.parents[i]));
    lines.push_back("  parents: " + parents);
    for (std::size_t i = 0; i < search.paths.size(); ++i)
        lines.push_back("  MakePath(" + std::to_string(i) + ") = [" + List(search.paths[i], ", ") + "]");
    return lines;
}

std::vector<std::string> GraphDemo::TopologicalSortReport() {
    const std::vector<int> order = GraphText::TopologicalSort();
    return {"topological sort of the seven-node graph", "  queue, front first: " + List(order, ", ")};
}

PathFinding& GraphDemo::BuildPathScene(Scene& scene) {
    SceneObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    cameraObject->GetTransform().SetPosition({0, 0, -10});
    cameraObject->Add<Camera>();

    //   0 - 1 - 2
    //   |   |   |
    //   3 - 4 - 5
    //       |
    //       6
    SceneObject* root = scene.CreateObject("Route Points");
    // The array index is the point number that the edges below use, so reordering these positions
    // changes the layout.
    const glm::vec3 positions[] = {{-2, 2, 0}, {0, 2, 0}, {2, 2, 0}, {-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, -2, 0}};
    for (std::size_t i = 0; i < std::size(positions); ++i)
        scene.CreateObject("Point " + std::to_string(i), root)->GetTransform().SetPosition(positions[i]);
    PathFinding* finder = root->Add<PathFinding>();
    // SetPos reads the children once, so it has to follow their creation and placement.
    finder->SetPos();
    finder->edges = {{0, 1}, {1, 2}, {0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 5}, {4, 6}};

    // The player is created outside `root`; as a child it would be taken for a route point by
    // SetPos.
    SceneObject* player = scene.CreateObject("Player");
    player->GetTransform().SetPosition(positions[0]);
    finder->player = player;
    return *finder;
}

std::optional<glm::vec2> GraphDemo::ParsePoint(std::string_view text, std::string& error) {
    const std::size_t comma = text.find(',');
    glm::vec2 p;
    // The npos test comes first because npos + 1 would wrap to 0.
    if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), p.x) ||
        !ParseNumber(text.substr(comma + 1), p.y)) {
        error = "expected X,Y (two numbers in world units), got \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    return p;
}

std::string GraphDemo::Describe(const PathRoute::Route& route) {
    // Route IDs run from target to start, so they are reversed for reading. An unreachable point 6
    // gives "route 6, length 0 (not reachable)".
    std::vector<int> forward(route.ids.rbegin(), route.ids.rend());
    std::string out = "route " + List(forward, " -> ") + ", length " + Number(route.length);
    if (!route.reached) out += " (not reachable)";
    return out;
}

}  // namespace dangle
