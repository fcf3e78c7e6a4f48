// The small scene behaviours: the grid drawing of the design view (columns, rows, reversed
// ranges, a moved grid), its grid layout, the camera cache and the design marker in content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"
#include "game/ui/disable_outside_frame_objects.h"
#include "game/ui/grid_debug.h"
#include "game/ui/line_for_level_design.h"
#include "game/ui/ui_manager.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;
using Segment = std::pair<glm::vec3, glm::vec3>;
using Segments = std::vector<Segment>;

// Fixture with one object that carries both the grid layout and its debug drawing. Lines writes a
// range into the component and returns its segments, so each call starts from the range it was
// given and from nothing else.
class GridDrawing : public ::testing::Test {
protected:
    GridDrawing() {
        SceneObject* o = scene.CreateObject("Grid");
        layout = o->Add<GridLayout>();
        // Width and height differ, so a swap of the two axes shows up in every expected segment.
        layout->cellSize = {1, 2, 0};
        debug = o->Add<GridDebug>();
        debug->grid = layout;
        debug->gridColor = Color(0, 1, 0, 1);
    }
    Segments Lines(GridIndex start, GridIndex end) {
        debug->rangeStart = start;
        debug->rangeEnd = end;
        return debug->DesignLines();
    }
    // Lifts two points of the grid's plane to z = 0, the depth at which the unmoved grid draws.
    static Segment S(glm::vec2 a, glm::vec2 b) { return {{a, 0}, {b, 0}}; }

    Scene scene;
    GridLayout* layout = nullptr;
    GridDebug* debug = nullptr;
};

TEST_F(GridDrawing, ColumnsThenRowsOverTheInclusiveRange) {
    // Both ends of the range count: columns 0, 1 and 2 run from y = 0 to row 1 at 1 * 2 = 2, then
    // rows 0 and 1 run from x = 0 to 2. The vectors are compared in order, so columns must come
    // before rows.
    EXPECT_EQ(Lines({0, 0}, {2, 1}), (Segments{S({0, 0}, {0, 2}), S({1, 0}, {1, 2}), S({2, 0}, {2, 2}),
                                              S({0, 0}, {2, 0}), S({0, 2}, {2, 2})}));
}

TEST_F(GridDrawing, ReversedColumnsDrawNoColumnsButRowsStillSpanStartToEnd) {
    // Counting columns from 2 up to 0 yields none, while rows 0 and 1 still connect x = 2 to x =
    // 0, backwards.
    EXPECT_EQ(Lines({2, 0}, {0, 1}), (Segments{S({2, 0}, {0, 0}), S({2, 2}, {0, 2})}));
    EXPECT_EQ(Lines({0, 1}, {1, 0}), (Segments{S({0, 2}, {0, 0}), S({1, 2}, {1, 0})})) << "and the same for rows";
    EXPECT_EQ(Lines({0, 0}, {0, 0}), (Segments{S({0, 0}, {0, 0}), S({0, 0}, {0, 0})})) << "one cell: two points";
}

TEST_F(GridDrawing, CellsFollowTheGridsGapAndItsObject) {
    layout->cellGap = {0.5f, 0, 0};
    layout->GetTransform().SetPosition({10, 0, 5});
    layout->GetTransform().SetLocalScale({2, 1, 1});
    // The step in x is cell plus gap, 1 + 0.5 = 1.5, doubled by the scale to 3 and moved by 10 to
    // 13. In y it is 2 with no gap and scale 1, and z comes from the position alone.
    EXPECT_EQ(layout->CellToWorld({1, 1}), glm::vec3(13, 2, 5));
    debug->offset = {100, 100, 100};  // authored, not used
    debug->scale = 9.0f;
    // Start and end row are both 0, so the first column shrinks to a point at the object's
    // position. An offset of 100 or a scale of 9 would move it if either were applied.
    EXPECT_EQ(Lines({0, 0}, {1, 0}).front(), Segment({10, 0, 5}, {10, 0, 5}));
}

TEST_F(GridDrawing, DrawAddsTheLinesInTheGridColourAndNothingWithoutAGrid) {
    DebugLines& lines = scene.System<DebugLines>();
    lines.enabled = true;
    debug->rangeStart = {0, 0};
    debug->rangeEnd = {1, 1};
    debug->Draw(lines);
    // Two columns and two rows for the range 0 to 1 on both axes.
    ASSERT_EQ(lines.Lines().size(), 4u);
    for (const auto& l : lines.Lines()) EXPECT_EQ(l.color, debug->gridColor);
    // With the grid reference emptied, the component must return no segments instead of reaching
    // through it.
    debug->grid.Reset();
    EXPECT_TRUE(debug->DesignLines().empty());
}

TEST(DisableOutsideFrameObjects, KeepsTheMainCameraFromItsFirstFrameAndChangesNothing) {
    Scene scene;
    HeadlessDriver driver{scene};
    SceneObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag(Camera::MAIN_CAMERA_TAG);
    Camera* camera = cam->Add<Camera>();
    SceneObject* o = scene.CreateObject("Frame");
    o->GetTransform().SetPosition({1, 2, 3});
    auto* d = o->Add<DisableOutsideFrameObjects>();
    // The camera is not looked up when the component is added; the reference fills in once frames
    // run.
    EXPECT_FALSE(d->mainCam);
    driver.Step(3);
    EXPECT_EQ(d->mainCam.Get(), camera);
    EXPECT_TRUE(o->Active());
    EXPECT_EQ(o->GetTransform().Position(), glm::vec3(1, 2, 3));
}

TEST(SceneBehaviourContent, TemplatesNameEveryBehaviour) {
    // The template below names its components by type, so the types are registered before the
    // library loads it.
    RegisterUiManagerTypes();
    const fs::path root = dangle::testing::MakeTempDir("dangle_behaviours_");
    fs::create_directories(root / "templates");
    std::ofstream(root / "templates/design.json") << R"({
      "name": "Design", "components": [{"type": "LineForLevelDesign"}, {"type": "DisableOutsideFrameObjects"}],
      "children": [{"name": "Grid", "components": [
        {"type": "GridLayout", "cellSize": [0.5, 0.5, 0]},
        {"type": "GridDebug", "grid": {"ref": "/children/0"}, "offset": [0, 0, 0],
         "rangeStart": {"x": -2, "y": 0}, "rangeEnd": {"x": 2, "y": 3}, "scale": 1, "gridColor": "#00FF0080"}]}]})";
    ContentLibrary library(root);
    std::vector<ContentError> errors;
    const SceneObject* proto = library.LoadTemplate("templates/design.json", &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(proto, nullptr);
    EXPECT_NE(proto->Get<LineForLevelDesign>(), nullptr);
    const GridDebug* grid = proto->Child(0)->Get<GridDebug>();
    ASSERT_NE(grid, nullptr);
    // Columns -2 to 2 make five and rows 0 to 3 make four. This also shows that the "/children/0"
    // reference was resolved on the loaded template itself, since without a grid there would be no
    // lines.
    EXPECT_EQ(grid->DesignLines().size(), 5u + 4u);
    EXPECT_EQ(grid->rangeStart, GridIndex(-2, 0));
    fs::remove_all(root);
}

}  // namespace
}  // namespace dangle
