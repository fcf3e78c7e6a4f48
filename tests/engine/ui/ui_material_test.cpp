// UI materials: what a graphic's stencil comparison does to the pointer under masks, sharing
// between copies, and materials written in content files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// Gives a new material on each call, so two graphics in a test never share one by accident.
// NotEqual turns the mask test round: the graphic is kept where the nearest mask is not. The
// comparison is stored as a plain int, the form in which content files give it under "ints".
UiMaterialRef CutOut() {
    auto m = std::make_shared<UiMaterial>();
    m->SetInt(UiMaterial::STENCIL_COMP, static_cast<int>(UiMaterial::StencilCompare::NotEqual));
    return m;
}

// A 1080 x 1920 screen with a canvas of the same size (one pixel per unit; y flips).
class MaskedPointer : public ::testing::Test {
protected:
    MaskedPointer() {
        canvasObject = scene.CreateObject("Canvas");
        canvasObject->Add<Canvas>();
    }

    // `rect` is x, y, width, height. With both anchors and the pivot at (0, 0) the anchored
    // position is the offset from the parent's origin and sizeDelta is the plain size, so the
    // tests can add offsets by hand. A null parent means the canvas.
    SceneObject* Element(const std::string& name, glm::vec4 rect, SceneObject* parent) {
        SceneObject* o = scene.CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->Add<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {rect.x, rect.y};
        rt->sizeDelta = {rect.z, rect.w};
        return o;
    }
    // A mask at `rect` (canvas units, relative to its parent) whose own graphic lets the pointer by.
    SceneObject* MaskAt(const std::string& name, glm::vec4 rect, SceneObject* parent = nullptr) {
        SceneObject* o = Element(name, rect, parent);
        // The mask's own image must not catch the pointer, or Hit would answer "Hole" inside the
        // mask and hide what the graphics under it do.
        o->Add<UiImage>()->raycastTarget = false;
        o->Add<Mask>()->showMaskGraphic = false;
        return o;
    }
    // Without a material the image is plain and is clipped to its masks in the usual way. The
    // object is always a child of `parent`, or of the canvas when that is null.
    UiImage* ImageAt(const std::string& name, glm::vec4 rect, SceneObject* parent, UiMaterialRef material = nullptr) {
        UiImage* image = Element(name, rect, parent)->Add<UiImage>();
        image->material = std::move(material);
        return image;
    }
    // The name of the topmost graphic's object under the canvas point, or "".
    std::string Hit(float x, float y) {
        // Raycast counts y from the opposite edge of the screen, so canvas point (550, 900) is
        // asked for as (550, 1020).
        Graphic* g = scene.System<UiEventSystem>().Raycast({x, 1920.0f - y});
        return g ? g->Object().Name() : "";
    }

    // The order of these members matters. The screen comes first, then the service that provides
    // it, then the scene; they are destroyed in reverse, so the scene goes while the screen is
    // still provided.
    Screen screen{1080, 1920};
    ScopedService<Screen> providedScreen{screen};
    Scene scene;
    SceneObject* canvasObject = nullptr;
};

TEST_F(MaskedPointer, CutOutCoversItsRectangleExceptTheMask) {
    // A spotlight hole at (400, 800) 300 x 200; the overlay below it reaches over the whole screen.
    SceneObject* hole = MaskAt("Hole", {400, 800, 300, 200});
    // Positions are relative to the parent: 400 - 400 and 800 - 800 put the overlay's corner at
    // canvas (0, 0), and its size then covers the screen exactly.
    ImageAt("Overlay", {-400, -800, 1080, 1920}, hole, CutOut());
    struct Case {
        float x, y;
        const char* hit;
    };
    // The hole runs from (400, 800) to (700, 1000). Both of those corners still belong to it,
    // while 399 in x or 1001 in y is one unit outside and reaches the overlay. The last two points
    // lie near opposite corners of the screen.
    for (const Case& c : {Case{550, 900, ""}, Case{400, 800, ""}, Case{700, 1000, ""},  // inside, edges included
                          Case{399, 900, "Overlay"}, Case{550, 1001, "Overlay"}, Case{10, 10, "Overlay"},
                          Case{1070, 1910, "Overlay"}})
        EXPECT_EQ(Hit(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F(MaskedPointer, PlainImageUnderTheSameMaskIsReachedOnlyInsideIt) {
    SceneObject* hole = MaskAt("Hole", {400, 800, 300, 200});
    // Same geometry as the cut-out test but with no material, and the answers are swapped: the
    // image is hit inside the mask and nowhere else.
    ImageAt("Inside", {-400, -800, 1080, 1920}, hole);
    EXPECT_EQ(Hit(550, 900), "Inside");
    EXPECT_EQ(Hit(10, 10), "");
}

TEST_F(MaskedPointer, OuterMaskClipsTheCutOutAndTheHoleComesFromTheNearestMask) {
    // The window runs from 100 to 900 on both axes, so x = 950 is outside it although the overlay
    // reaches that far.
    SceneObject* window = MaskAt("Window", {100, 100, 800, 800});
    SceneObject* hole = MaskAt("Hole", {300, 300, 200, 200}, window);  // canvas (400, 400) to (600, 600)
    // Starts at canvas -600 and ends at 2400 on both axes, far past the screen, so the two masks
    // alone decide each answer. Only the nearest mask is inverted; the outer one clips as for a
    // plain image.
    ImageAt("Overlay", {-1000, -1000, 3000, 3000}, hole, CutOut());
    EXPECT_EQ(Hit(200, 200), "Overlay");  // inside the window, outside the hole
    EXPECT_EQ(Hit(500, 500), "");         // the hole
    EXPECT_EQ(Hit(950, 500), "");         // outside the window: clipped
    EXPECT_EQ(Hit(50, 50), "");
}

TEST_F(MaskedPointer, CutOutWithoutMaskCoversItsWholeRectangleAndStillNeedsToCatchThePointer) {
    // With no mask above it there is nothing to cut out, so the material takes nothing away from
    // the rectangle. It does not replace raycastTarget either: switching that off lets the pointer
    // through.
    UiImage* overlay = ImageAt("Overlay", {0, 0, 1080, 1920}, nullptr, CutOut());
    EXPECT_EQ(Hit(540, 960), "Overlay");
    overlay->raycastTarget = false;
    EXPECT_EQ(Hit(540, 960), "");
}

TEST_F(MaskedPointer, ChildrenOfTheCutOutAreClippedByTheHoleAsUsual) {
    SceneObject* hole = MaskAt("Hole", {400, 800, 300, 200});
    UiImage* overlay = ImageAt("Overlay", {-400, -800, 1080, 1920}, hole, CutOut());
    // Being a child of the overlay does not pass the inversion on. At (550, 900) the overlay is
    // cut away but the hand is hit; at (10, 10) the hand is clipped by the hole and the overlay
    // behind it answers.
    ImageAt("Hand", {0, 0, 2000, 2000}, &overlay->Object());  // a plain image: only inside the hole
    EXPECT_EQ(Hit(550, 900), "Hand");
    EXPECT_EQ(Hit(10, 10), "Overlay");
}

TEST(UiMaterial, CopiesShareTheMaterialUntilOneTakesItsOwn) {
    Scene scene;
    SceneObject* original = scene.CreateObject("Blur");
    original->SetActive(false);
    UiImage* image = original->Add<UiImage>();
    image->material = std::make_shared<UiMaterial>();
    image->material->shader = "Blur";
    image->material->SetFloat("_Size", 0.0f);
    UiImage* a = scene.Copy(*image);
    UiImage* b = scene.Copy(*image);
    // Compares the pointers, not the contents: the copy holds the very same material object.
    EXPECT_EQ(a->material, image->material);
    // A graphic takes its own material by copying the shared one and pointing to the copy. Without
    // this step the SetFloat below would write 2.0 into the material that `b` and the original
    // also use.
    a->material = std::make_shared<UiMaterial>(*a->material);
    a->material->SetFloat("_Size", 2.0f);
    EXPECT_EQ(b->material->GetFloat("_Size"), 0.0f);
    EXPECT_EQ(image->material->GetFloat("_Size"), 0.0f);
    EXPECT_EQ(a->material->shader, "Blur");
    // The copy has a shader and a float but no stencil comparison, so it does not cut out. A null
    // material is a valid argument and counts as a plain graphic.
    EXPECT_FALSE(UiMaterial::CutsOutMask(a->material.get()));
    EXPECT_FALSE(UiMaterial::CutsOutMask(nullptr));
    EXPECT_TRUE(UiMaterial::CutsOutMask(CutOut().get()));
}

class MaterialContent : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        root_ = dangle::testing::MakeTempDir(std::string("dangle_ui_material_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        fs::remove_all(root_);
        fs::create_directories(root_ / "templates");
        lib_ = std::make_unique<ContentLibrary>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // `material` is pasted in as raw JSON, so it can be an object or something that is none, such
    // as 3. Problems are appended to the caller's vector, which is not cleared here.
    const SceneObject* Load(const std::string& material, std::vector<std::string>& problems) {
        std::ofstream(root_ / "templates/image.json")
            << R"({"name": "Image", "components": [{"type": "UiImage", "material": )" + material + "}]}";
        std::vector<ContentError> errors;
        const SceneObject* o = lib_->LoadTemplate("templates/image.json", &errors);
        for (const auto& e : errors) problems.push_back(e.pointer + ": " + e.problem);
        return o;
    }

    fs::path root_;
    std::unique_ptr<ContentLibrary> lib_;
};

TEST_F(MaterialContent, InlineMaterialLoads) {
    std::vector<std::string> problems;
    // The 6 under "_StencilComp" is what makes CutsOutMask true below, so the ints of a content
    // file reach the same check as a value set in code.
    const SceneObject* o = Load(R"({"shader": "Blur", "floats": {"_Size": 0.5}, "ints": {"_StencilComp": 6}})", problems);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(problems.empty());
    const UiMaterialRef& m = o->Get<UiImage>()->material;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, "Blur");
    EXPECT_FLOAT_EQ(m->GetFloat("_Size"), 0.5f);
    EXPECT_TRUE(UiMaterial::CutsOutMask(m.get()));
}

TEST_F(MaterialContent, BrokenMaterialsNameWhatAndWhere) {
    struct Case {
        const char* material;
        const char* problem;
    };
    // Values are not converted: 6.5 is not cut down to an int and 1 is not taken as a string. The
    // pointer goes down to the single entry where there is one, and stays at the material itself
    // when the whole value has the wrong kind.
    for (const Case& c : {
             Case{"3", "/components/0/material: expected UI material (an object with shader, floats, ints), got int"},
             Case{R"({"floats": {"_Size": "big"}})", "/components/0/material/floats/_Size: expected float, got string"},
             Case{R"({"ints": {"_StencilComp": 6.5}})", "/components/0/material/ints/_StencilComp: expected int, got float"},
             Case{R"({"shader": 1})", "/components/0/material/shader: expected string, got int"},
             Case{R"({"colour": "#fff"})", "/components/0/material/colour: unknown key of a UI material (shader, floats, ints)"},
         }) {
        std::vector<std::string> problems;
        // Every case rewrites the same templates/image.json, so each gets a new library that holds
        // nothing from the case before.
        lib_ = std::make_unique<ContentLibrary>(root_);
        EXPECT_EQ(Load(c.material, problems), nullptr) << c.material;
        // Must be an ASSERT, since the next line reads problems[0]. A failure here ends the whole
        // test, not just this case.
        ASSERT_EQ(problems.size(), 1u) << c.material;
        EXPECT_EQ(problems[0], c.problem);
    }
}

}  // namespace
}  // namespace dangle
