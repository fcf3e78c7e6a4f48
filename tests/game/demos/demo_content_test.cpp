// The two demonstration components authored in content files and run headless, with no window and
// no primitive dressing: the morph shows its own mesh and morphs between the two named shapes; the
// wire's segments carry the authored material and a mesh to draw it on.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/physics3d/physics3d_types.h"
#include "engine/physics3d/physics3d_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"
#include "game/demos/demos_types.h"
#include "game/demos/dynamic_wire.h"
#include "game/demos/mesh_demo.h"

using namespace dangle;

namespace {

// Loads the real content directory, not a made-up one, so a change to the demo templates can break
// these tests.
class DemoContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types must be known before a template is loaded, since the JSON names
        // them. The two systems are requested before any object is placed or any step is run.
        RegisterPhysics3DTypes();
        RegisterDemoTypes();
        scene.System<Physics3DWorld>();
        scene.System<RoutineScheduler>();
    }
    // Reports each content error as a failure and returns null if the template did not load, so
    // callers check the result before using it. Otherwise the copy in the scene is returned, and
    // the template itself stays untouched.
    SceneObject* Place(const std::string& path) {
        std::vector<ContentError> errors;
        const SceneObject* tpl = library.LoadTemplate(path, &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        return tpl ? scene.Copy(*tpl, nullptr) : nullptr;
    }

    // The driver refers to the scene and is therefore declared after it. One step is 0.02 s.
    ContentLibrary library{DANGLE_CONTENT_DIR};
    Scene scene;
    HeadlessDriver driver{scene, 0.02f};
};

TEST_F(DemoContent, MorphAuthoredInContentShowsItsOwnMeshAndMorphsInsideTheRegion) {
    SceneObject* root = Place("templates/demos/morph.json");
    ASSERT_NE(root, nullptr);
    SceneObject* shape = root->FindChild("MorphMesh");
    ASSERT_NE(shape, nullptr);
    MeshDemo* morph = shape->Get<MeshDemo>();
    ASSERT_NE(morph, nullptr);
    ASSERT_NE(morph->sourceMesh, nullptr);
    ASSERT_NE(morph->targetMesh, nullptr);
    // A grid of 16 bands has 17 rows of vertices, and 24 sectors need 25 columns because the
    // column at the seam is there twice: 17 x 25 = 425.
    EXPECT_EQ(morph->sourceMesh->VertexCount(), 17u * 25u) << "16 bands and 24 sectors, with the seams";
    EXPECT_EQ(morph->targetMesh->VertexCount(), morph->sourceMesh->VertexCount());
    // The reference written in the template must lead to the renderer on the copied object, not to
    // the one in the template.
    EXPECT_EQ(morph->meshRenderer.Get(), shape->Get<MeshRenderer>());

    driver.Step(20);  // 0.4 s
    ASSERT_TRUE(morph->IsReady());
    const MeshFilter* filter = shape->Get<MeshFilter>();
    ASSERT_NE(filter, nullptr) << "the morph gets a mesh filter to show its mesh";
    // The filter shows the morph's own working mesh, and `dynamic` marks that mesh as one that
    // changes while it is shown.
    EXPECT_EQ(filter->mesh, morph->currentMesh);
    EXPECT_TRUE(filter->dynamic);
    const int total = static_cast<int>(morph->dataArray.size());
    // Together with the next check this catches the morph halfway: after 20 steps some vertices
    // have arrived but not all. Changing the step length or count moves that moment.
    EXPECT_GT(morph->ReachedCount(), 0) << "vertices inside the 1.6-wide box have arrived after 0.4 s";
    EXPECT_LT(morph->ReachedCount(), total);
    // The top pole (0, 1, 0) lies outside the box (half-size 0.8): it keeps its source position.
    EXPECT_EQ(morph->currentMesh->positions[0], morph->sourceMesh->positions[0]);
    EXPECT_NEAR(morph->currentMesh->positions[0].y, 1.0f, 1e-5f);
}

TEST_F(DemoContent, WireAuthoredInContentDrawsEverySegmentWithItsMaterial) {
    SceneObject* root = Place("templates/demos/wire.json");
    ASSERT_NE(root, nullptr);
    DynamicWire* wire = root->FindChild("DynamicWire")->Get<DynamicWire>();
    ASSERT_NE(wire, nullptr);
    // The authored colour as fractions of 255: B8 is 184, about 0.722; 73 is 115, about 0.451; 33
    // is 51, exactly 0.2. The checks below allow 0.001 for rounding.
    const Color copper(0xB8 / 255.0f, 0x73 / 255.0f, 0x33 / 255.0f, 1.0f);
    driver.Step(2);
    ASSERT_TRUE(wire->IsBuilt());
    ASSERT_EQ(wire->wireSegments.size(), 8u);
    for (const auto& h : wire->wireSegments) {
        // The handle is tested before Object() is called through it. The segments are separate
        // scene objects, so each is checked for its own renderer and mesh.
        ASSERT_TRUE(h);
        const SceneObject& o = h->Object();
        const MeshRenderer* look = o.Get<MeshRenderer>();
        ASSERT_NE(look, nullptr) << o.Name();
        EXPECT_NEAR(look->material.color.r, copper.r, 1e-3f) << o.Name();
        EXPECT_NEAR(look->material.color.g, copper.g, 1e-3f) << o.Name();
        EXPECT_NEAR(look->material.color.b, copper.b, 1e-3f) << o.Name();
        EXPECT_FLOAT_EQ(look->material.specular, 0.6f);
        const MeshFilter* filter = o.Get<MeshFilter>();
        ASSERT_NE(filter, nullptr) << o.Name();
        EXPECT_NE(filter->mesh, nullptr);
    }
}

}  // namespace
