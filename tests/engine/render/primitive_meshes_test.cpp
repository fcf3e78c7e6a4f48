/*
 * Builds each primitive mesh and compares it with a table of expected bounds, area and closedness.
 * The table feeds two parameterised suites: one checks attributes, size and winding for all six
 * shapes, the other looks for holes in the closed ones. The second takes the first four entries by
 * position, so the order of the table matters. The plain tests at the end cover the flat shapes'
 * facing, smooth normals, and lookup by name with shared copies.
 */
#include "engine/render/primitive_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>

namespace dangle {
namespace {

// Holds what is expected of one primitive, worked out from the ideal shape and not from the mesh
// code.
struct Shape {
    PrimitiveMesh type;
    bool closed;              // encloses the origin: every face looks away from it
    glm::vec3 min, max;       // bounds
    float area;               // of the exact surface; the mesh comes within 4 %
};

// Must stay in the namespace of Shape for GoogleTest to find it. It makes failures name the shape.
void PrintTo(const Shape& s, std::ostream* os) { *os << PrimitiveMeshName(s.type); }

const float PI = glm::pi<float>();
// Keep the closed shapes first, as the hole test relies on it. Areas follow from a radius of 0.5:
// the sphere is 4 * PI * 0.25 = PI, and the capsule adds a wall of PI * 1 to that. The cylinder
// has a wall of PI * 2 and two discs of PI * 0.25.
const Shape SHAPES[] = {
    {PrimitiveMesh::Sphere, true, glm::vec3(-0.5f), glm::vec3(0.5f), PI},
    {PrimitiveMesh::Capsule, true, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, PI + PI * 1.0f},
    {PrimitiveMesh::Box, true, glm::vec3(-0.5f), glm::vec3(0.5f), 6.0f},
    {PrimitiveMesh::Cylinder, true, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, PI * 2.0f + 2.0f * PI * 0.25f},
    {PrimitiveMesh::Plane, false, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, 100.0f},
    {PrimitiveMesh::Quad, false, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 1.0f},
};

class PrimitiveMeshTest : public ::testing::TestWithParam<Shape> {};

TEST_P(PrimitiveMeshTest, IsCompleteWithUnitNormalsAndTextureCoordinates) {
    const Mesh m = MakePrimitiveMesh(GetParam().type);
    // The counts are asserted before the loop, which indexes the normals and texture coordinates
    // by vertex number.
    ASSERT_TRUE(m.IsValid());
    ASSERT_GT(m.TriangleCount(), 0u);
    ASSERT_EQ(m.normals.size(), m.VertexCount());
    ASSERT_EQ(m.uvs.size(), m.VertexCount());
    ASSERT_EQ(m.tangents.size(), m.VertexCount());
    for (size_t i = 0; i < m.VertexCount(); ++i) {
        EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        EXPECT_GE(m.uvs[i].x, -1e-6f);
        EXPECT_LE(m.uvs[i].x, 1.0f + 1e-6f);
        EXPECT_GE(m.uvs[i].y, -1e-6f);
        EXPECT_LE(m.uvs[i].y, 1.0f + 1e-6f);
    }
}

TEST_P(PrimitiveMeshTest, HasTheSizeOfTheUnitPrimitive) {
    const Shape& s = GetParam();
    const Mesh m = MakePrimitiveMesh(s.type);
    ASSERT_TRUE(m.bounds.Valid());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.bounds.min[k], s.min[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(m.bounds.max[k], s.max[k], 1e-4f) << "axis " << k;
    }
    float area = 0.0f;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        // Half the length of the cross product of two edges is the triangle's area.
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    // Flat triangles cut the corners of a round surface, so its mesh area comes out a little
    // small. For the sphere the allowance is about 0.126.
    EXPECT_NEAR(area, s.area, s.area * 0.04f);
}

// Winding: the cross product of a triangle's first two edges points the way its vertex normals do
// (so the renderer culls the right side), and out of closed shapes.
TEST_P(PrimitiveMeshTest, TrianglesTurnAboutTheirOutwardNormals) {
    const Shape& s = GetParam();
    const Mesh m = MakePrimitiveMesh(s.type);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t i = m.indices[t], j = m.indices[t + 1], k = m.indices[t + 2];
        const glm::vec3 face = glm::cross(m.positions[j] - m.positions[i], m.positions[k] - m.positions[i]);
        // A triangle without area has no facing, and both dot products below would be about zero.
        // Collapsed triangles, as may arise at the pole of a sphere, are stopped here.
        ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
        // The sum is not normalised, because only the sign of the dot product is used.
        const glm::vec3 smooth = m.normals[i] + m.normals[j] + m.normals[k];
        EXPECT_GT(glm::dot(face, smooth), 0.0f) << "triangle " << t / 3;
        if (s.closed) {
            // The closed shapes are convex and surround the origin, so the vector from the origin
            // to a triangle's centre points outwards. This would not hold for a shape with
            // hollows.
            const glm::vec3 centre = (m.positions[i] + m.positions[j] + m.positions[k]) / 3.0f;
            EXPECT_GT(glm::dot(face, centre), 0.0f) << "triangle " << t / 3 << " faces inwards";
        }
    }
}

// Closed shapes have no holes: every edge, found by its end positions (seams repeat vertices), is
// shared by exactly two triangles, once in each direction.
class ClosedPrimitiveMeshTest : public PrimitiveMeshTest {};

TEST_P(ClosedPrimitiveMeshTest, HasNoHoles) {
    const Mesh m = MakePrimitiveMesh(GetParam().type);
    // Rounds to steps of 1e-4, so 0.5 becomes 5000. Vertices repeated along a seam then get the
    // same key even when their coordinates differ by rounding.
    auto key = [](const glm::vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    // Counts each edge by its start and end, so the two directions are separate entries. Tuples
    // and pairs have an ordering, which is all that the map needs.
    std::map<std::pair<decltype(key(glm::vec3())), decltype(key(glm::vec3()))>, int> directed;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            // The remainder closes the triangle: after corners 0-1 and 1-2 comes 2-0.
            const auto a = key(m.positions[m.indices[t + e]]), b = key(m.positions[m.indices[t + (e + 1) % 3]]);
            ++directed[{a, b}];
        }
    for (const auto& [edge, count] : directed) {
        // One use in this direction and one in the reverse make exactly two triangles that turn
        // the same way. A count of two would mean a doubled or a flipped triangle.
        EXPECT_EQ(count, 1) << "an edge is used twice in one direction";
        auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end()) << "an edge borders a hole";
    }
}

// The last argument names each test after its shape, and GoogleTest needs these names to be
// unique.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshTest, ::testing::ValuesIn(SHAPES),
                         [](const auto& info) { return std::string(PrimitiveMeshName(info.param.type)); });
// The derived suite needs its own instantiation, as it does not take over the one above. SHAPES +
// 4 ends after the cylinder, leaving out the plane and the quad, whose outer edges border nothing.
// A further closed shape must go before that point and the bound must grow with it.
INSTANTIATE_TEST_SUITE_P(Shapes, ClosedPrimitiveMeshTest, ::testing::ValuesIn(SHAPES, SHAPES + 4),
                         [](const auto& info) { return std::string(PrimitiveMeshName(info.param.type)); });

TEST(PrimitiveMeshes, FlatOnesFaceTheirWay) {
    for (const glm::vec3& n : MakePlaneMesh().normals) EXPECT_EQ(n, glm::vec3(0, 1, 0));
    // The quad faces -z, towards a viewer who looks along +z.
    for (const glm::vec3& n : MakeQuadMesh().normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
}

TEST(PrimitiveMeshes, RoundSurfacesAreSmooth) {
    // A sphere's normal at each vertex is the direction of the vertex from its centre.
    const Mesh sphere = MakeSphereMesh();
    // The sphere is centred on the origin, so a vertex's position, normalised, is the direction
    // its normal should have.
    for (size_t i = 0; i < sphere.VertexCount(); ++i)
        EXPECT_LT(glm::distance(sphere.normals[i], glm::normalize(sphere.positions[i])), 1e-4f);
    // The straight part of a capsule has level normals.
    const Mesh capsule = MakeCapsuleMesh();
    // The capsule reaches to y = 1 and its caps have radius 0.5, so the straight part lies within
    // 0.5 of the middle. The small margin leaves out the rings where the caps begin.
    for (size_t i = 0; i < capsule.VertexCount(); ++i)
        if (std::abs(capsule.positions[i].y) < 0.5f - 1e-4f) {
            EXPECT_NEAR(capsule.normals[i].y, 0.0f, 1e-4f);
        }
}

TEST(PrimitiveMeshes, NamesAndSharedCopies) {
    for (PrimitiveMesh t : {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Box, PrimitiveMesh::Cylinder,
                            PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
        PrimitiveMesh back{};
        ASSERT_TRUE(PrimitiveMeshFromName(PrimitiveMeshName(t), back));
        EXPECT_EQ(back, t);
        // Compares pointers: asking twice must return the same mesh, not build a second one.
        EXPECT_EQ(SharedPrimitiveMesh(t), SharedPrimitiveMesh(t));
    }
    PrimitiveMesh out{};
    EXPECT_FALSE(PrimitiveMeshFromName("Teapot", out));
    // Names are matched with their case, so "sphere" is as unknown as "Teapot".
    EXPECT_FALSE(PrimitiveMeshFromName("sphere", out));
}

}  // namespace
}  // namespace dangle
