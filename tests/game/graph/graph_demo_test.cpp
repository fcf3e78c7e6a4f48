/*
 * Checks the graph demo's text-to-point parser and its ready-made path scene. The parser is fed a
 * table of strings, while the scene is driven end to end: a scripted press passes through the
 * pointer system during one frame, and the route it leaves behind is compared as text.
 */
#include "game/graph/graph_demo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

struct PointCase {
    const char* text;
    bool ok;
    glm::vec2 point;
};

TEST(GraphDemo, ParsePointTakesExactlyTwoFiniteNumbers) {
    // Spaces, a missing or third number, nan and inf are refused, and so is 1e40, which fits a
    // double but is too large for a float.
    const PointCase cases[] = {
        {"1.5,-2", true, {1.5f, -2}}, {"0,0", true, {0, 0}},  {"-3e1,4", true, {-30, 4}},
        {"1", false, {}},             {"1,", false, {}},      {",1", false, {}},
        {"1,2,3", false, {}},         {"a,1", false, {}},     {" 1,2", false, {}},
        {"1, 2", false, {}},          {"nan,0", false, {}},   {"inf,0", false, {}},
        {"1e40,0", false, {}},        {"", false, {}},
    };
    for (const PointCase& c : cases) {
        std::string error;
        const std::optional<glm::vec2> p = GraphDemo::ParsePoint(c.text, error);
        EXPECT_EQ(p.has_value(), c.ok) << c.text;
        if (c.ok && p) {
            EXPECT_EQ(*p, c.point) << c.text;
        } else if (!c.ok) {
            EXPECT_THAT(error, ::testing::HasSubstr(std::string("got \"") + c.text + "\"")) << c.text;
        }
    }
}

TEST(GraphDemo, PathSceneRoutesAPressThroughItsOwnCamera) {
    LogCapture capture;
    Scene scene;
    PathFinding& finder = GraphDemo::BuildPathScene(scene);
    // Converting through the scene's own camera keeps the press on the intended world point
    // without fixing a pixel here.
    const glm::vec3 pixel = Camera::Main(scene)->WorldToScreenPoint({0.2f, -1.7f, 0});
    scene.System<PointerInput>().Scripted().Down(0.0, {pixel.x, pixel.y});
    HeadlessDriver(scene).Step();
    ASSERT_TRUE(finder.LastRoute().has_value());
    EXPECT_EQ(GraphDemo::Describe(*finder.LastRoute()), "route 0 -> 1 -> 4 -> 6, length 6");
}

}  // namespace
}  // namespace dangle
