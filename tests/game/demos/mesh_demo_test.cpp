/*
 * Checks a component that moves mesh vertices from a source shape towards a target shape while
 * they are inside a collider's world bounds. The fixture places six vertices at known spots around
 * a sphere's box and hands over both meshes before the first frame, when the component prepares
 * its working mesh. Tests then step frames and compare each vertex's stored progress with its
 * position in currentMesh. Progress grows by three times the frame time while a vertex is inside,
 * which is 0.06 per frame here. The last test runs the demo scene as a whole.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics3d/collider_3d.h"
#include "engine/physics3d/primitives.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/demos/mesh_demo.h"
#include "game/demos/morph_demo_scene.h"

using namespace dangle;

namespace {

constexpr float DT = 0.02f;

// Takes each run of three positions as one triangle and leaves over any remainder. The UVs cycle
// through the four corners of a square, so tangents have differing coordinates to work from.
Mesh MakeMesh(std::vector<glm::vec3> positions) {
    Mesh m;
    m.positions = std::move(positions);
    for (size_t i = 0; i < m.positions.size(); ++i) m.uvs.emplace_back(float(i % 2), float(i / 2 % 2));
    // Written as i + 2 < size because the size is unsigned: size - 2 would wrap round to a huge
    // number for fewer than two positions.
    for (uint32_t i = 0; i + 2 < m.positions.size(); i += 3) m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
    m.RecalculateNormals();
    return m;
}

void ExpectVec(const glm::vec3& a, const glm::vec3& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " axis " << i;
}

// A mesh whose vertex 0 sits at the centre of a sphere collider's box (1 x 1 x 1 around the
// origin, the unit sphere's), vertex 1 far outside it, vertex 2 at a corner of the box (outside
// the sphere itself, inside its box) and vertex 3 inside but heading out of it.
class MorphTest : public ::testing::Test {
protected:
    Scene scene;
    HeadlessDriver driver{scene, DT};
    SceneObject* sphere = CreatePrimitive(scene, PrimitiveType::Sphere);
    SceneObject* shape = scene.CreateObject("Shape");
    MeshDemo* morph = shape->Add<MeshDemo>();
    // Vertices 4 and 5 complete the second triangle and stay outside the box, so the mesh has two
    // full faces.
    const std::vector<glm::vec3> from{{0, 0, 0}, {5, 0, 0}, {0.45f, 0.45f, 0.45f}, {0.4f, 0, 0}, {0, 5, 0}, {0, 0, 5}};
    const std::vector<glm::vec3> to{{0, 0.2f, 0}, {5, 1, 0}, {0.45f, 0.45f, 0.3f}, {2.4f, 0, 0}, {0, 5, 1}, {1, 0, 5}};

    // Runs after the component is added but before any frame, so a test can still replace a mesh
    // or the collider before they are used.
    void SetUp() override {
        morph->sourceMesh = std::make_shared<const Mesh>(MakeMesh(from));
        morph->targetMesh = std::make_shared<const Mesh>(MakeMesh(to));
        morph->sphereCollider = sphere->Get<Collider3D>();
    }
    glm::vec3 Vertex(size_t i) const { return morph->currentMesh->positions.at(i); }
    // The fraction is not limited to 1, so a vertex that has arrived is compared with its target
    // directly instead.
    glm::vec3 Along(size_t i, float f) const { return from[i] + (to[i] - from[i]) * f; }
};

TEST_F(MorphTest, AVertexInsideForATimeMovesThreeTimesThatFractionOfTheWay) {
    driver.Step(10);  // 0.2 s inside
    ASSERT_TRUE(morph->IsReady());
    EXPECT_NEAR(morph->dataArray[0].lerp, 0.6f, 1e-5f);
    ExpectVec(Vertex(0), Along(0, 0.6f), "after 0.2 s");
    // Ten more frames bring the progress to 20 * 0.06 = 1.2. The stored value keeps growing past 1
    // while the position stops at the target.
    driver.Step(10);  // 0.4 s: past 1, held at the target
    EXPECT_NEAR(morph->dataArray[0].lerp, 1.2f, 1e-5f);
    ExpectVec(Vertex(0), to[0], "after 0.4 s");
    // Vertices 0 and 2 have both arrived, since both stay inside the box all the way to their
    // targets.
    EXPECT_GE(morph->ReachedCount(), 2);
}

TEST_F(MorphTest, AVertexThatNeverEntersKeepsItsSourcePosition) {
    driver.Step(50);
    EXPECT_EQ(morph->dataArray[1].lerp, 0.0f);
    ExpectVec(Vertex(1), from[1], "outside");
    EXPECT_EQ(morph->sourceMesh->positions[0], from[0]);  // the source is left alone
}

// Vertex 2 is about 0.78 from the centre, outside the sphere's radius of 0.5, yet each coordinate
// is 0.45 and so within the box.
TEST_F(MorphTest, TheRegionIsTheColliderBoxNotTheSphere) {
    driver.Step(20);
    EXPECT_NEAR(morph->dataArray[2].lerp, 1.2f, 1e-5f);
    ExpectVec(Vertex(2), to[2], "box corner");
}

TEST_F(MorphTest, AVertexThatMorphsOutOfTheBoxStopsThere) {
    // A vertex is tested where it now is, not where it started. After one frame vertex 3 is at 0.4
    // + 0.12 = 0.52, and the other 29 frames add nothing.
    driver.Step(30);
    const MeshDemo::Data& d = morph->dataArray[3];
    // From x = 0.4 towards 2.4 at 0.06 x 2 = 0.12 per frame: it leaves the box (x > 0.5) on the
    // first frame and then stays.
    EXPECT_NEAR(d.lerp, 0.06f, 1e-5f);
    ExpectVec(Vertex(3), Along(3, 0.06f), "stopped");
}

TEST_F(MorphTest, ProgressNeverFallsAndResumesWhenTheRegionReturns) {
    driver.Step(5);
    EXPECT_NEAR(morph->dataArray[0].lerp, 0.3f, 1e-5f);
    sphere->GetTransform().SetPosition({50, 0, 0});
    // The 25 frames with the sphere far away must neither add to the progress nor take from it;
    // the next 5 then carry on from 0.3 to 0.6.
    driver.Step(25);
    EXPECT_NEAR(morph->dataArray[0].lerp, 0.3f, 1e-5f);
    ExpectVec(Vertex(0), Along(0, 0.3f), "away");
    sphere->GetTransform().SetPosition({0, 0, 0});
    driver.Step(5);
    EXPECT_NEAR(morph->dataArray[0].lerp, 0.6f, 1e-5f);
}

struct PlacementCase {
    const char* name;
    glm::vec3 objectPosition;
    glm::vec3 objectScale;
    std::vector<int> morphing;  // vertices that move
};
class MorphPlacementTest : public MorphTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MorphPlacementTest, VerticesAreTestedInWorldSpace) {
    const PlacementCase c = GetParam();
    shape->GetTransform().SetPosition(c.objectPosition);
    shape->GetTransform().SetLocalScale(c.objectScale);
    // Three frames are enough, because the test asks only whether a vertex has started to move.
    driver.Step(3);
    for (int v = 0; v < static_cast<int>(from.size()); ++v) {
        const bool expected = std::find(c.morphing.begin(), c.morphing.end(), v) != c.morphing.end();
        EXPECT_EQ(morph->dataArray[static_cast<size_t>(v)].lerp > 0.0f, expected) << c.name << " vertex " << v;
    }
}
// Shrinking by 0.08 brings a coordinate of 5 down to 0.4, so all six vertices fall inside the box.
// Shifting by -5 brings vertex 1 to the origin and takes the others out.
INSTANTIATE_TEST_SUITE_P(Placements, MorphPlacementTest,
                         ::testing::Values(PlacementCase{"at the origin", {0, 0, 0}, {1, 1, 1}, {0, 2, 3}},
                                           PlacementCase{"moved away", {10, 0, 0}, {1, 1, 1}, {}},
                                           PlacementCase{"shrunk", {0, 0, 0}, {0.08f, 0.08f, 0.08f}, {0, 1, 2, 3, 4, 5}},
                                           PlacementCase{"shifted onto vertex 1", {-5, 0, 0}, {1, 1, 1}, {1}}));

TEST_F(MorphTest, NormalsAndTangentsFollowTheMorphedShape) {
    driver.Step(20);
    // Works on a copy of the morphed mesh and recalculates it there, so the component's own
    // normals and tangents are compared with freshly derived ones.
    Mesh expected = *morph->currentMesh;
    expected.RecalculateNormals();
    expected.RecalculateTangents();
    for (size_t v = 0; v < expected.VertexCount(); ++v) {
        ExpectVec(morph->currentMesh->normals[v], expected.normals[v], "normal");
        EXPECT_EQ(morph->currentMesh->tangents[v], expected.tangents[v]);
    }
    // Guards against both sides agreeing merely because the shape never changed.
    EXPECT_NE(morph->currentMesh->normals[0], morph->sourceMesh->normals[0]);
}

TEST_F(MorphTest, UnusableMeshesAreReportedAndNothingMorphs) {
    morph->targetMesh = std::make_shared<const Mesh>(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    LogCapture log;
    driver.Step(5);
    EXPECT_FALSE(morph->IsReady());
    EXPECT_EQ(morph->currentMesh, nullptr);
    // One error over five frames: the mismatch is reported once and not repeated each frame.
    ASSERT_EQ(log.ErrorTexts().size(), 1u);
    EXPECT_TRUE(log.Contains("targetMesh has 3 vertices, fewer than the 6 of sourceMesh"));
}

TEST_F(MorphTest, WithoutAColliderNothingMorphsAndItIsReportedOnce) {
    morph->sphereCollider.Reset();
    LogCapture log;
    driver.Step(10);
    // Readiness depends on the meshes alone, so the component is ready even though it has no
    // region to test vertices against.
    EXPECT_TRUE(morph->IsReady());
    EXPECT_EQ(morph->ReachedCount(), 0);
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
}

TEST(MorphDemoSceneTest, TheSpherePassesAndVerticesArrive) {
    Scene scene;
    HeadlessDriver driver(scene, 1.0f / 60.0f);
    MorphDemoScene demo;
    demo.Build(scene);
    driver.RunFor(3.0f);
    MeshDemo* m = demo.Morph();
    ASSERT_TRUE(m && m->IsReady());
    const int reached = m->ReachedCount();
    // After 3 s the sphere must have carried a good number of vertices to their targets, but not
    // all of them, which would hide a region that covers everything.
    EXPECT_GT(reached, 50);
    EXPECT_LT(reached, static_cast<int>(m->dataArray.size()));
    EXPECT_NE(demo.Figures().find("reached " + std::to_string(reached) + " of "), std::string::npos);
    // The target is the same sphere's vertices on a cube of half-size 0.8.
    const Mesh& target = *m->targetMesh;
    // A point lies on the surface of a cube around the origin when its largest absolute coordinate
    // equals the half-size.
    for (const glm::vec3& p : target.positions)
        EXPECT_NEAR(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 0.8f, 1e-5f);
    EXPECT_TRUE(m->currentMesh->IsValid());
}

}  // namespace
