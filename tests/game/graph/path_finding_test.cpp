/*
 * Tests the component that turns a pointer press into a route between authored points. The fixture
 * builds a scene with a camera, a player and a finder; the first frame builds the graph, and later
 * presses travel from a world point to a pixel, through the scripted pointer, and back into the
 * finder. Results are read from the last route and from the captured log. Further cases cover bad
 * authored data, a missing player or camera, and filling the points from child objects.
 */
#include "game/graph/path_finding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Four points on an open walk 0 (0,0) - 1 (4,0) - 2 (4,3) - 3 (0,3), seen by a main camera from
// z = -10.
class PathFindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* cameraObject = scene.CreateObject("Main Camera");
        // Camera::Main looks the camera up by this tag, and the finder reports an error on a press
        // when there is no main camera.
        cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
        cameraObject->GetTransform().SetPosition({2, 1.5f, -10});
        camera = cameraObject->Add<Camera>();
        player = scene.CreateObject("Player");
        finder = Make({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{0, 1}, {1, 2}, {2, 3}});
    }
    // The fields are filled in before the scene adopts the object, so the component already has
    // its points and edges when its first frame builds the graph. The scene owns the object
    // afterwards, and the returned pointer merely refers to it.
    PathFinding* Make(std::vector<glm::vec3> points, std::vector<GridIndex> edges) {
        auto o = std::make_unique<SceneObject>("Route");
        PathFinding* f = o->Add<PathFinding>();
        f->points = std::move(points);
        f->edges = std::move(edges);
        f->player = player;
        scene.Adopt(std::move(o));
        return f;
    }
    // Presses the pointer where the camera sees `world`, for one frame, and lets it go.
    void Click(glm::vec3 world) {
        const glm::vec3 pixel = camera->WorldToScreenPoint(world);
        auto& script = scene.System<PointerInput>().Scripted();
        script.Push({PointerEvent::Kind::Down, {pixel.x, pixel.y}});
        driver.Step();
        // The release gets a frame of its own, so the next Click counts as a new press rather than
        // a held one.
        script.Push({PointerEvent::Kind::Up, {pixel.x, pixel.y}});
        driver.Step();
    }

    // Members are built in this order and destroyed in reverse: the screen service and the log
    // capture exist before the scene and outlast it, and the driver goes before the scene it
    // refers to.
    Screen screen{540, 960};
    ScopedService<Screen> useScreen{screen};
    LogCapture capture;
    Scene scene;
    HeadlessDriver driver{scene};
    Camera* camera = nullptr;
    SceneObject* player = nullptr;
    PathFinding* finder = nullptr;
};

TEST_F(PathFindingTest, APressRoutesFromThePointNearestThePlayerToThePointNearestThePress) {
    player->GetTransform().SetPosition({0.4f, -0.3f, 2});
    // The graph is built during this first frame, before any press.
    driver.Step();
    ASSERT_TRUE(finder->IsBuilt());
    EXPECT_EQ(finder->graph.nodes.size(), 4u);
    EXPECT_FALSE(finder->LastRoute().has_value());

    // Held for several frames: one route, in the frame of the press.
    auto& script = scene.System<PointerInput>().Scripted();
    const glm::vec3 pixel = camera->WorldToScreenPoint({0.5f, 3.4f, 0});
    script.Push({PointerEvent::Kind::Down, {pixel.x, pixel.y}});
    // A route per held frame would log the IDs four times over; the log check at the end expects
    // them once.
    driver.Step(4);
    script.Push({PointerEvent::Kind::Up, {pixel.x, pixel.y}});
    driver.Step();

    ASSERT_TRUE(finder->LastRoute().has_value());
    const PathRoute::Route& route = *finder->LastRoute();
    // The IDs run from the target back to the start, while the positions run from start to target.
    // The length is 4 + 3 + 4 = 11.
    EXPECT_THAT(route.ids, ElementsAre(3, 2, 1, 0));
    EXPECT_EQ(route.positions, (std::vector<glm::vec3>{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}));
    EXPECT_FLOAT_EQ(route.length, 11.f);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"3", "2", "1", "0"}));
}

TEST_F(PathFindingTest, EqualDistancesGoToTheLowerIndexAtBothEnds) {
    player->GetTransform().SetPosition({2, 3, 0});  // as near to 2 as to 3
    driver.Step();
    EXPECT_EQ(finder->NearestPoint({2, 0, 0}), 0);
    // The player is 2 away from points 2 and 3, so the route starts at 2; the target is 2 away
    // from points 0 and 1, so it ends at 0. The length is 3 + 4 = 7.
    const std::optional<PathRoute::Route> route = finder->RouteTo({2, 0, 0});  // as near to 0 as to 1
    ASSERT_TRUE(route.has_value());
    EXPECT_THAT(route->ids, ElementsAre(0, 1, 2));
    EXPECT_FLOAT_EQ(route->length, 7.f);
}

TEST_F(PathFindingTest, APressAtThePlayersOwnPointIsThatPointAloneOfLengthZero) {
    player->GetTransform().SetPosition({4, 0, 0});
    driver.Step();
    // The press is slightly off point 1 on purpose: the target snaps to the nearest point, which
    // is also the player's.
    Click({4.3f, 0.2f, 0});
    ASSERT_TRUE(finder->LastRoute().has_value());
    EXPECT_THAT(finder->LastRoute()->ids, ElementsAre(1));
    EXPECT_EQ(finder->LastRoute()->positions, (std::vector<glm::vec3>{{4, 0, 0}}));
    EXPECT_EQ(finder->LastRoute()->length, 0.f);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"1"}));
}

// One set of authored data that must not build, with the part of the error message that is
// specific to it.
struct RefusedCase {
    const char* name;
    std::vector<glm::vec3> points;
    std::vector<GridIndex> edges;
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase; otherwise the parameter would be printed as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedBuild : public PathFindingTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBuild, OneErrorNamingTheObjectAndTheComponentSwitchesOff) {
    const RefusedCase& c = GetParam();
    // The fixture's own finder is valid and would answer the press, adding its route to the log
    // lines counted below.
    finder->Object().SetActive(false);
    PathFinding* broken = Make(c.points, c.edges);
    broken->Object().SetName("Broken Route");
    driver.Step();
    Click({0, 0, 0});

    ASSERT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_EQ(capture.ErrorTexts()[0], std::string("PathFinding: ") + c.error + "; switched off");
    EXPECT_EQ(capture.Lines()[0].context->name, "Broken Route");
    EXPECT_FALSE(broken->Enabled());
    EXPECT_FALSE(broken->IsBuilt());
    EXPECT_FALSE(broken->LastRoute().has_value());
    // Texts covers errors as well, so the single line is the build error itself.
    EXPECT_EQ(capture.Texts().size(), 1u);  // the press routed nothing
}

// The name of each case becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBuild,
    ::testing::Values(RefusedCase{"NoPoints", {}, {}, "no points to route between"},
                      RefusedCase{"EdgeBeyondThePoints", {{0, 0, 0}, {1, 0, 0}}, {{0, 1}, {1, 2}},
                                  "edges[1] = [1,2] names a point outside the 2 points"},
                      RefusedCase{"NegativeIndex", {{0, 0, 0}}, {GridIndex::Negative},
                                  "edges[0] = [-1,-1] names a point outside the 1 point"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathFindingTest, APressWithoutCameraOrPlayerIsReportedAndRoutesNothing) {
    // The graph has to be built first, so that the errors below come from the presses and not from
    // the build.
    driver.Step();
    finder->player.Reset();
    Click({0, 0, 0});
    camera->Object().SetActive(false);
    // The player is still missing at this second press, yet the camera is the one error reported,
    // so the camera is checked first and the press ends there.
    scene.System<PointerInput>().Scripted().Push({PointerEvent::Kind::Down, {10, 10}});
    driver.Step();
    EXPECT_THAT(capture.ErrorTexts(), ElementsAre(HasSubstr("no player"), HasSubstr("no main camera")));
    EXPECT_FALSE(finder->LastRoute().has_value());
}

TEST_F(PathFindingTest, SetPosTakesTheChildrenInOrderAndCopiesKeepTheAuthoredFields) {
    SceneObject* o = scene.CreateObject("Authored");
    o->GetTransform().SetPosition({1, 1, 0});
    scene.CreateObject("A", o)->GetTransform().SetLocalPosition({2, 0, 0});
    scene.CreateObject("B", o)->GetTransform().SetLocalPosition({0, 0, 0});
    PathFinding* f = o->Add<PathFinding>();
    f->edges = {{0, 1}, {1, 5}};
    f->SetPos();
    // Points are world positions: the parent at (1,1,0) plus the local offset (2,0,0) gives
    // (3,1,0).
    EXPECT_EQ(f->points, (std::vector<glm::vec3>{{3, 1, 0}, {1, 1, 0}}));
    ASSERT_EQ(f->DesignLines().size(), 1u);  // the edge to point 5 is not drawn
    EXPECT_EQ(f->DesignLines()[0], std::make_pair(glm::vec3(3, 1, 0), glm::vec3(1, 1, 0)));

    const PathFinding* copy = scene.Copy(*f);
    EXPECT_EQ(copy->points, f->points);
    EXPECT_EQ(copy->edges, f->edges);
}

}  // namespace
}  // namespace dangle
