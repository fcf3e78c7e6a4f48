#pragma once
// World-space lines for design views and debugging: rope lines, joints, grids, rays.
//
//   auto& lines = scene.System<DebugLines>();
//   lines.enabled = true;                                  // off by default: calls do nothing
//   lines.Line(a, b, Color(0, 1, 0));                      // drawn in this frame only
//   lines.Ray(origin, direction * 10.0f, green, 2.0f);     // drawn for 2 s of game time
//
// The renderer draws them over the scene, not hidden by it. A line added with 0 seconds lives
// until the end of the frame's drawing; one with a duration until that much game time has passed.
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/value_types.h"
#include "engine/scene/bounds.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;

class DebugLines : public SceneSystem {
public:
    // After the renderer (which draws at 1000): lines that have been drawn are dropped here.
    static constexpr int ORDER = 2000;

    struct Line {
        glm::vec3 a{0.0f}, b{0.0f};
        Color color;
        double until = 0.0;  // game time after which it goes; frame lines: the frame's start
        bool oneFrame = true;
    };

    explicit DebugLines(Scene& scene) : scene_(scene) {}
    int Order() const override { return ORDER; }
    void Draw() override;  // drops the lines that have had their time

    bool enabled = false;

    void AddLine(const glm::vec3& a, const glm::vec3& b, Color color, float seconds = 0.0f);
    void Ray(const glm::vec3& origin, const glm::vec3& offset, Color color, float seconds = 0.0f) {
        AddLine(origin, origin + offset, color, seconds);
    }
    void Box(const Bounds& box, Color color, float seconds = 0.0f);
    // A circle of `segments` lines about `normal`.
    void Circle(const glm::vec3& centre, const glm::vec3& normal, float radius, Color color, float seconds = 0.0f,
                int segments = 24);
    // Three short lines through `p`, along the axes.
    void Cross(const glm::vec3& p, float size, Color color, float seconds = 0.0f);
    // A grid of `cells` x `cells` squares of `cell` units in the plane z = `z`, its corner at `origin`.
    void GridXY(const glm::vec2& origin, int columns, int rows, float cell, float z, Color color, float seconds = 0.0f);

    const std::vector<Line>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    Scene& scene_;
    std::vector<Line> lines_;
};

}  // namespace dangle
