// The badge and symbol meshes: valid, closed to the eye (outward normals, triangles turned about
// them), the size they promise, told apart by name, and loadable by name from content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "engine/content/content_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/shape_meshes.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

// Runs each of its tests once per shape. The shapes come from AllShapeMeshes, so one added to that
// list is held to the same rules without a change here.
class EveryShape : public ::testing::TestWithParam<ShapeMesh> {};

TEST_P(EveryShape, IsValidAndFacesOutward) {
    const Mesh m = MakeShapeMesh(GetParam());
    ASSERT_TRUE(m.IsValid());
    ASSERT_GT(m.TriangleCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.VertexCount());
    ASSERT_EQ(m.uvs.size(), m.VertexCount());
    ASSERT_EQ(m.tangents.size(), m.VertexCount());
    for (const glm::vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // Every triangle turns counter-clockwise about the normals of its corners.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // Rules out triangles without area, whose cross product is zero and would say nothing
        // about which way they turn.
        ASSERT_GT(glm::length(face), 0.0f);
        // The sum needn't be normalised, as only the sign of the dot product counts.
        const glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        EXPECT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3 << " of " << ShapeMeshName(GetParam());
    }
}

TEST_P(EveryShape, FitsItsBoxAndIsCentred) {
    Mesh m = MakeShapeMesh(GetParam());
    m.RecalculateBounds();
    const glm::vec3 size = m.bounds.Size(), centre = m.bounds.Center();
    EXPECT_LE(size.x, 1.0f + 1e-4f);
    EXPECT_LE(size.y, 1.0f + 1e-4f);
    // One side is enough: a shape may be narrow as long as its longer side comes close to a unit.
    EXPECT_GT(std::max(size.x, size.y), 0.7f) << "about a unit across";
    EXPECT_NEAR(centre.x, 0.0f, 0.06f);
    EXPECT_NEAR(centre.y, 0.0f, 0.06f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    // Bead is as deep as a unit box and Torus 0.24 deep; the other shapes are held to the flat
    // thickness.
    const float depth = GetParam() == ShapeMesh::Torus ? 0.24f : GetParam() == ShapeMesh::Bead ? 1.0f : 0.2f;
    EXPECT_NEAR(size.z, depth, 1e-4f) << "flat shapes are 0.2 thick";
}

TEST_P(EveryShape, HasAFaceTowardsTheCamera) {
    // Flat shapes show a face to a camera looking along +z: front-facing area (seen from -z) of
    // a good share of their outline's box.
    const Mesh m = MakeShapeMesh(GetParam());
    float facing = 0.0f;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        const glm::vec3 face = glm::cross(b - a, c - a) * 0.5f;
        // A front face has its normal towards -z. The test on a.z leaves out triangles that face
        // the camera from the rear half.
        if (face.z < 0.0f && a.z < 0.0f) facing += -face.z;
    }
    EXPECT_GT(facing, 0.15f) << ShapeMeshName(GetParam());
}

TEST_P(EveryShape, IsNamedForContent) {
    ShapeMesh back{};
    ASSERT_TRUE(ShapeMeshFromName(ShapeMeshName(GetParam()), back));
    EXPECT_EQ(back, GetParam());
    EXPECT_EQ(SharedShapeMesh(GetParam()), SharedShapeMesh(GetParam())) << "built once";
}

// gtest accepts only letters, digits and underscores in such a name, so ShapeMeshName must keep to
// them for a new shape.
INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape, ::testing::ValuesIn(AllShapeMeshes()),
                         [](const auto& info) { return std::string(ShapeMeshName(info.param)); });

TEST(ShapeMeshes, TheShapesDiffer) {
    // Symbols that tell colours apart must not look alike: their front outlines differ in area.
    std::set<int> areas;
    for (ShapeMesh s : AllShapeMeshes()) {
        const Mesh m = MakeShapeMesh(s);
        float area = 0.0f;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
            const glm::vec3 face = glm::cross(b - a, c - a) * 0.5f;
            // Flat shapes are 0.2 thick about z = 0, so their front lies at -0.1. Asking all three
            // corners to be beyond -0.09 takes the front face and leaves out triangles that run
            // back from it.
            if (face.z < 0.0f && a.z < -0.09f && b.z < -0.09f && c.z < -0.09f) area += -face.z;
        }
        // Rounded to hundredths so that areas can be compared in a set: 0.504 and 0.498 both
        // become 50 and count as alike. The check below lets one such pair pass.
        areas.insert(static_cast<int>(std::lround(area * 100.0f)));
    }
    EXPECT_GE(areas.size(), AllShapeMeshes().size() - 1) << "front areas (in hundredths)";
    EXPECT_FALSE(ShapeMeshFromName("Teapot", *std::make_unique<ShapeMesh>()));
}

TEST(ShapeMeshes, ContentNamesThemInAMeshFilter) {
    // Comes before any template is loaded, as the JSON below names components of these types.
    RegisterRenderTypes();
    const std::filesystem::path root = dangle::testing::MakeTempDir("dangle-shapes-");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "templates" / "badge.json")
        << R"({"name": "Badge", "components": [{"type": "MeshFilter", "mesh": "Star"}, {"type": "MeshRenderer"}]})";
    std::ofstream(root / "templates" / "bad.json") << R"({"name": "Bad", "components": [{"type": "MeshFilter", "mesh": "Stra"}]})";
    ContentLibrary library(root);
    std::vector<ContentError> errors;
    const SceneObject* badge = library.LoadTemplate("templates/badge.json", &errors);
    ASSERT_NE(badge, nullptr) << (errors.empty() ? "" : errors.front().ToString());
    // The filter holds the very mesh SharedShapeMesh hands out, not one built for this template.
    EXPECT_EQ(badge->Get<MeshFilter>()->mesh, SharedShapeMesh(ShapeMesh::Star));
    // Emptied so that the front error below is from the misspelt template.
    errors.clear();
    EXPECT_EQ(library.LoadTemplate("templates/bad.json", &errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().ToString().find("/components/0/mesh: expected a mesh name"), std::string::npos)
        << errors.front().ToString();
    EXPECT_NE(errors.front().ToString().find("Star"), std::string::npos) << "the message lists the shapes";
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace dangle
