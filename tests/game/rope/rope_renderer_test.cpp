/*
 * Checks the tube that RopeRenderer puts round a list of points, down to single vertices and
 * indices. The mesh tests call GenerateMesh or UpdateMesh directly, so no rope, physics or frame
 * loop is involved. Vertices are stored ring after ring, one ring per point, and a ring holds one
 * vertex more than the subdivisions asked for, since its first position is repeated to close the
 * texture. With S vertices per ring, vertex j of ring k is therefore at k * S + j, which the
 * expected numbers below rely on.
 */
#include "game/rope/rope_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"

namespace dangle {
namespace {

class RopeRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* o = scene.CreateObject("Tube");
        // The tests read the finished mesh back through this filter, since a build hands its mesh
        // to it.
        filter = o->Add<MeshFilter>();
        o->Add<MeshRenderer>();
        r = o->Add<RopeRenderer>();
    }
    Scene scene;
    MeshFilter* filter = nullptr;
    RopeRenderer* r = nullptr;
};

// Compares with a tolerance, because ring positions come from float rotations and rarely land
// exactly on 0 or 0.1.
void ExpectVec(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-6) << "y";
    EXPECT_NEAR(got.z, want.z, 1e-6) << "z";
}

TEST_F(RopeRendererTest, WorkedExampleVerticesAndTextureCoordinates) {
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}, {0, -2, 0}}, 360, 0.1f, 4, 0);
    ASSERT_TRUE(r->isInitialized);
    // Four subdivisions were asked for; the stored number includes the repeated vertex.
    EXPECT_EQ(r->subdivisions, 5);
    ASSERT_EQ(r->vertices.size(), 15u);
    // The chain runs down the y axis, so a ring lies in the xz plane. It starts at +z and goes in
    // quarter turns through -x, -z and +x back to +z.
    const glm::vec3 ring[5] = {{0, 0, 0.1f}, {-0.1f, 0, 0}, {0, 0, -0.1f}, {0.1f, 0, 0}, {0, 0, 0.1f}};
    // Point k lies at y = -k, so each ring is the first one moved down by k.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 5; ++j) ExpectVec(r->vertices[k * 5 + j], ring[j] + glm::vec3(0, -k, 0));
    const float us[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    // The second coordinate is the point's index divided by the last index: 0/2, 1/2, 2/2. It and
    // the quarters across the ring are exact in float, so the comparison needs no tolerance.
    const float vs[3] = {0, 0.5f, 1};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(r->uv[k * 5 + j], glm::vec2(us[j], vs[k])) << k << "," << j;
    ASSERT_GE(r->triangles.size(), 3u);
    EXPECT_EQ(r->triangles[0], 0);
    EXPECT_EQ(r->triangles[1], 1);
    // Vertex 6 is 5 + 1, the neighbour of vertex 1 on the next ring.
    EXPECT_EQ(r->triangles[2], 6);
    // The mesh got the arrays and smooth normals pointing away from the axis.
    ASSERT_EQ(filter->mesh, r->mesh);
    EXPECT_TRUE(filter->dynamic);
    ASSERT_EQ(r->mesh->positions.size(), 15u);
    ASSERT_EQ(r->mesh->normals.size(), 15u);
    EXPECT_EQ(r->mesh->indices.size(), r->triangles.size());
    const glm::vec3 n = r->mesh->normals[5 + 1];  // ring 1, vertex (-0.1, -1, 0)
    EXPECT_NEAR(n.x, -1.0f, 1e-4);
    EXPECT_NEAR(n.y, 0.0f, 1e-4);
}

// The optional mesh collider shares the tube's mesh: from each build on (a rebuild hands it the
// new mesh; a build of fewer than two points the new, empty one). Without one the field stays empty.
TEST_F(RopeRendererTest, MeshColliderSharesTheTubesMeshFromEachBuild) {
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}}, 360, 0.1f, 6, 0);
    EXPECT_FALSE(r->meshCollider);

    // Added after the first build, so the field can only be filled by the next GenerateMesh
    // finding the component.
    auto* collider = r->Object().Add<MeshCollider>();
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}}, 360, 0.1f, 6, 0);
    EXPECT_EQ(r->meshCollider.Get(), collider);
    ASSERT_NE(r->mesh, nullptr);
    ASSERT_EQ(collider->sharedMesh, r->mesh);
    EXPECT_EQ(collider->sharedMesh, filter->mesh);
    EXPECT_EQ(collider->sharedMesh->positions.size(), 14u);

    // The same number of points and subdivisions, so the arrays still fit.
    r->UpdateMesh({{0, 0, 0}, {1, -1, 0}}, 360, 0.1f, 6, 0);
    EXPECT_EQ(collider->sharedMesh, r->mesh) << "reshaped in place: the same mesh";
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}, {0, -2, 0}}, 360, 0.1f, 6, 0);
    ASSERT_EQ(collider->sharedMesh, r->mesh) << "a rebuild hands over the new mesh";
    // Three rings of seven vertices.
    EXPECT_EQ(collider->sharedMesh->positions.size(), 21u);
    r->GenerateMesh({{0, 0, 0}}, 360, 0.1f, 6, 0);
    ASSERT_EQ(collider->sharedMesh, r->mesh);
    EXPECT_TRUE(collider->sharedMesh->positions.empty());
}

TEST_F(RopeRendererTest, FullIndexListForThreePointsAndTwoSubdivisions) {
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}, {0, -2, 0}}, 360, 0.1f, 2, 0);
    // With three vertices per ring, the quad at a gives the triangles (a, a+1, a+4) and (a, a+4,
    // a+3). It runs for a = 0, 1, 3 and 4; 2 and 5 are skipped because they end their rings, and a
    // quad there would join the seam to the next ring.
    EXPECT_EQ(r->triangles, (std::vector<int>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7}));
    EXPECT_EQ(r->subdivisions, 3);
}

TEST_F(RopeRendererTest, TwoPointsWithSixSubdivisions) {
    r->GenerateMesh({{1, 1, 0}, {2, 0, 0}}, 360, 0.5f, 6, 0);
    EXPECT_EQ(r->vertices.size(), 14u);
    // A single band of six quads with two triangles each: 6 * 6 indices.
    EXPECT_EQ(r->triangles.size(), 36u);
    EXPECT_EQ(r->subdivisions, 7);
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(r->uv[j].y, 0.0f);
        EXPECT_EQ(r->uv[7 + j].y, 1.0f);
        // Sixths are not exact in float, hence the tolerance.
        EXPECT_NEAR(r->uv[j].x, j / 6.0f, 1e-6);
    }
}

TEST_F(RopeRendererTest, OnePositionBuildsNothingAndTheNextCallBuilds) {
    r->GenerateMesh({{0, 0, 0}}, 360, 0.1f, 6, 0);
    EXPECT_FALSE(r->isInitialized);
    EXPECT_TRUE(r->vertices.empty());
    // A mesh exists even when there is nothing to draw; it is merely empty, and the flag stays
    // false.
    ASSERT_NE(r->mesh, nullptr);
    EXPECT_TRUE(r->mesh->positions.empty());
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}}, 360, 0.1f, 6, 0);
    EXPECT_TRUE(r->isInitialized);
    EXPECT_EQ(r->vertices.size(), 14u);
}

TEST_F(RopeRendererTest, EveryTriangleFacesAwayFromTheChain) {
    // Links of different direction and length, so the winding is tested on bent bands and not only
    // on a straight tube.
    const std::vector<glm::vec3> p = {{0, 0, 0}, {0.5f, -1, 0}, {0.5f, -2, 0}, {1.5f, -2.5f, 0}};
    r->GenerateMesh(p, 360, 0.2f, 6, 0);
    const int S = r->subdivisions;
    for (size_t t = 0; t < r->triangles.size(); t += 3) {
        const glm::vec3 a = r->vertices[r->triangles[t]], b = r->vertices[r->triangles[t + 1]],
                        c = r->vertices[r->triangles[t + 2]];
        const glm::vec3 normal = glm::cross(b - a, c - a);
        if (glm::length(normal) < 1e-8f) continue;  // the seam's zero-width pair never occurs; guard anyway
        // Both triangles of a quad start with a vertex of its first ring, so dividing that index
        // by the ring size gives the link it surrounds.
        const int ring = r->triangles[t] / S;
        const glm::vec3 centre = (a + b + c) / 3.0f;
        const glm::vec3 axisPoint = p[ring] + (p[ring + 1] - p[ring]) * 0.5f;
        // The normal has to point the same way as the line from the link's middle to the
        // triangle's centre. The small negative bound absorbs rounding.
        EXPECT_GT(glm::dot(normal, centre - axisPoint), -1e-4f) << "triangle " << t / 3;
    }
}

TEST_F(RopeRendererTest, LastRingIsPerpendicularToTheLastLink) {
    const std::vector<glm::vec3> p = {{0, 0, 0}, {0, -1, 0}, {1, -1, 0}};  // bends at the last point
    r->GenerateMesh(p, 360, 0.1f, 6, 0);
    const glm::vec3 lastLink = p[2] - p[1];
    for (int j = 0; j < 7; ++j) {
        // Ring 2 is the last one. No link follows its point, so its direction must come from the
        // link before it, here (1, 0, 0).
        const glm::vec3 spoke = r->vertices[2 * 7 + j] - p[2];
        EXPECT_NEAR(glm::dot(spoke, lastLink), 0.0f, 1e-6);
        EXPECT_NEAR(glm::length(spoke), 0.1f, 1e-6);
    }
}

TEST_F(RopeRendererTest, EqualConsecutivePositionsStayFinite) {
    // The first and the last pair coincide, giving links of length zero that have no direction;
    // dividing by that length would spread NaN into vertices and normals.
    const std::vector<glm::vec3> p = {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}, {0, -1, 0}};
    r->GenerateMesh(p, 360, 0.1f, 6, 30);
    ASSERT_TRUE(r->isInitialized);
    for (const glm::vec3& v : r->vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    for (const glm::vec3& n : r->mesh->normals) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    // The ring at the zero axis collapses onto one point.
    for (int j = 1; j < 7; ++j) EXPECT_EQ(r->vertices[j], r->vertices[0]);
}

TEST_F(RopeRendererTest, InitialOffsetTurnsTheFirstVertex) {
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}}, 360, 1.0f, 4, 90);
    // A quarter turn takes the first vertex from +z to -x, the place the second vertex has in a
    // four-sided ring without offset.
    ExpectVec(r->vertices[0], {-1, 0, 0});
}

TEST_F(RopeRendererTest, UpdateReshapesInPlaceAndKeepsTheMesh) {
    r->GenerateMesh({{0, 0, 0}, {0, -1, 0}}, 360, 0.1f, 6, 0);
    const Mesh* mesh = r->mesh.get();
    // An unchanged data pointer shows that the vertex array was rewritten without a new
    // allocation.
    const glm::vec3* storage = r->vertices.data();
    r->UpdateMesh({{0, 0, 0}, {1, 0, 0}}, 360, 0.1f, 6, 0);
    EXPECT_EQ(r->mesh.get(), mesh);
    EXPECT_EQ(r->vertices.data(), storage);
    EXPECT_EQ(r->subdivisions, 7);
    EXPECT_TRUE(r->isInitialized);
    // Vertex 7 opens the second ring. The link now runs along x, and the spoke still starts
    // towards +z.
    ExpectVec(r->vertices[7], glm::vec3(1, 0, 0.1f));
    // The mesh holds its own copy of the positions, so an update has to reach it as well as the
    // renderer's array.
    ExpectVec(r->mesh->positions[7], glm::vec3(1, 0, 0.1f));
    // Given another number of points it builds anew instead of writing past its arrays.
    r->UpdateMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 360, 0.1f, 6, 0);
    EXPECT_EQ(r->vertices.size(), 21u);
    EXPECT_NE(r->mesh.get(), mesh);
}

TEST_F(RopeRendererTest, ResetTransformationPutsTheTubeAtTheOriginWithUnitScale) {
    SceneObject* parent = scene.CreateObject("Parent");
    // With the parent away from the origin, a reset of only the local position would leave the
    // tube at (4, 5, 6). The world position must be zero, which means a local one of (-4, -5, -6).
    parent->GetTransform().SetPosition({4, 5, 6});
    r->Object().SetParent(parent);
    r->GetTransform().SetLocalPosition({1, 1, 1});
    r->GetTransform().SetLocalScale({3, 3, 3});
    r->ResetTransformation();
    EXPECT_EQ(r->GetTransform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(r->GetTransform().LocalScale(), glm::vec3(1.0f));
}

}  // namespace
}  // namespace dangle
