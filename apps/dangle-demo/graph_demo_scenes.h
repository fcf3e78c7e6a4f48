#pragma once
// The graph demonstrations as dangle-demo scenes.
//   graph: both GraphText demonstrations, printed once when the scene is built.
//   path:  route points with PathFinding; `--click X,Y` presses the pointer at that world point.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/handle.h"
#include "game/demos/demo_scene.h"
#include "game/graph/path_finding.h"

namespace dangle {

class GraphDemoScene : public DemoScene {
public:
    void Build(Scene& scene) override;
    std::string Figures() const override { return figures_; }

private:
    std::string figures_;
};

class PathDemoScene : public DemoScene {
public:
    std::string Configure(const std::vector<std::string>& args) override;
    void Build(Scene& scene) override;
    std::string Figures() const override;

private:
    std::optional<glm::vec2> click_;
    Handle<PathFinding> finder_;
};

}  // namespace dangle
