/*
 * Provides two graph demonstrations as scenes. The first does its work while it is built, printing
 * both reports. The second takes an optional click in Configure, which has to run before Build,
 * turns it into a scripted press there, and later reads the resulting route from the PathFinding
 * it holds by handle.
 */
#include "graph_demo_scenes.h"

#include <cstdio>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "game/graph/graph_demo.h"
#include "game/graph/graph_text.h"

namespace dangle {

void GraphDemoScene::Build(Scene& scene) {
    scene.CreateObject("Graph Text")->Add<GraphText>();
    for (const std::string& line : GraphDemo::ShortestPathReport()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);  // before the sort writes its own lines
    for (const std::string& line : GraphDemo::TopologicalSortReport()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    figures_ = "GraphText ran its shortest-path demonstration on its first frame";
}

// Takes both "--click X,Y" and "--click=X,Y"; the last one wins when it is repeated. An empty
// result means success, other text is the problem.
std::string PathDemoScene::Configure(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--click") {
            if (i + 1 >= args.size()) return "--click needs X,Y";
            value = args[++i];
        } else if (args[i].rfind("--click=", 0) == 0) {
            // The prefix "--click=" is 8 characters long, so the rest is the point.
            value = args[i].substr(8);
        } else {
            return "unexpected argument \"" + args[i] + "\"";
        }
        std::string error;
        click_ = GraphDemo::ParsePoint(value, error);
        if (!click_) return "--click: " + error;
    }
    return {};
}

void PathDemoScene::Build(Scene& scene) {
    PathFinding& finder = GraphDemo::BuildPathScene(scene);
    finder_ = &finder;
    std::printf("route points:");
    for (std::size_t i = 0; i < finder.points.size(); ++i)
        std::printf(" %zu (%g, %g)", i, static_cast<double>(finder.points[i].x), static_cast<double>(finder.points[i].y));
    std::printf("; player at point 0\n");
    if (!click_) return;
    // The press goes through the pointer and the main camera, as a finger's would.
    const glm::vec3 pixel = Camera::Main(scene)->WorldToScreenPoint({click_->x, click_->y, 0.0f});
    std::printf("press at (%g, %g) in world units, pixel (%.1f, %.1f)\n", static_cast<double>(click_->x),
                static_cast<double>(click_->y), static_cast<double>(pixel.x), static_cast<double>(pixel.y));
    std::fflush(stdout);
    // Down and up share one pixel, 0.1 s apart, so the press is a tap and not a drag.
    ScriptedPointerSource& pointer = scene.System<PointerInput>().Scripted();
    pointer.Down(0.0, {pixel.x, pixel.y});
    pointer.Up(0.1, {pixel.x, pixel.y});
}

// A route comes first, whatever caused it. With a click given, "no route" also covers the time
// before the press has been handled.
std::string PathDemoScene::Figures() const {
    const PathFinding* finder = finder_.Get();
    if (finder && finder->LastRoute()) return GraphDemo::Describe(*finder->LastRoute());
    return click_ ? "no route" : "no press yet (headless: --click X,Y in world units)";
}

}  // namespace dangle
