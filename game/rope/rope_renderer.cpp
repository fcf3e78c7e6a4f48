/*
 * Turns a chain of points into a tube mesh. GenerateMesh creates the mesh and sizes the vertex,
 * triangle and texture arrays; ComputeRings and ComputeUvAndTriangles then fill them by index
 * without resizing, and the UpdateMesh without arguments copies them into the mesh. The UpdateMesh
 * that takes points reuses mesh and arrays while the vertex count still fits, and otherwise goes
 * back to GenerateMesh.
 */
#include "game/rope/rope_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/scene_object.h"

namespace dangle {

void RopeRenderer::Reflect(FieldBuilder<RopeRenderer>& b) {
    b.Field("arcAngle", &RopeRenderer::arcAngle).Field("meshRenderer", &RopeRenderer::meshRenderer);
}

// Rodrigues' rotation about the normalised axis. Turning (0, 0, 1) by 90 degrees about (1, 0, 0)
// gives (0, -1, 0).
glm::vec3 RopeRenderer::Rotate(const glm::vec3& v, float degrees, const glm::vec3& axis) {
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Written as a negated comparison so that a NaN length is caught along with zero.
    if (!(len > 0.0f) || !std::isfinite(len)) return v;
    const glm::vec3 n = axis / len;
    const float theta = degrees * (glm::pi<float>() / 180.0f);
    const float c = std::cos(theta), s = std::sin(theta);
    const glm::vec3 cross(n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x);
    const float dot = n.x * v.x + n.y * v.y + n.z * v.z;
    return v * c + cross * s + n * (dot * (1.0f - c));
}

namespace {

glm::vec3 Unit(const glm::vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.00001f ? v / len : glm::vec3(0.0f);
}

}  // namespace

// Needs at least two points, since the last ring reads p[n - 2], and s of at least 1, since the
// arc is divided by it.
void RopeRenderer::ComputeRings(const std::vector<glm::vec3>& p, float a, float radius, int s, int offset) {
    const size_t n = p.size();
    const size_t ringSize = static_cast<size_t>(s) + 1;
    // With an arc of 360 and s = 6 the step is 60 degrees, and the seventh vertex lands on the
    // first one's position but carries its own texture coordinate.
    const float step = a / static_cast<float>(s);
    // The turn by `step` is the same for every vertex: its cosine and sine are worked out once.
    const float theta = step * (glm::pi<float>() / 180.0f);
    const float c = std::cos(theta), sn = std::sin(theta);
    for (size_t k = 0; k < n; ++k) {
        // The last point has no link after it, so its ring reuses the direction of the link before
        // it.
        const glm::vec3 axis = k + 1 < n ? p[k + 1] - p[k] : p[n - 1] - p[n - 2];
        glm::vec3 v(0.0f, 0.0f, 1.0f);
        if (offset != 0) v = Rotate(v, static_cast<float>(offset), axis);
        const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        const bool turns = len > 0.0f && std::isfinite(len);
        const glm::vec3 u = turns ? axis / len : glm::vec3(0.0f);
        const size_t base = k * ringSize;
        for (size_t j = 0; j < ringSize; ++j) {
            // v is turned step by step and may drift in length through rounding; normalising it
            // here keeps the vertex at the given radius.
            vertices[base + j] = p[k] + Unit(v) * radius;
            if (turns) {
                const glm::vec3 cross(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
                const float dot = u.x * v.x + u.y * v.y + u.z * v.z;
                v = v * c + cross * sn + u * (dot * (1.0f - c));
            }
        }
    }
}

void RopeRenderer::ComputeUvAndTriangles(size_t n, int s) {
    const int ringSize = s + 1;
    for (size_t k = 0; k < n; ++k)
        for (int j = 0; j < ringSize; ++j)
            uv[k * ringSize + j] = glm::vec2(static_cast<float>(j) / static_cast<float>(s),
                                             static_cast<float>(k) / static_cast<float>(n - 1));
    size_t t = 0;
    for (size_t k = 0; k + 1 < n; ++k)
        for (int j = 0; j < s; ++j) {
            // With s = 6 a ring has 7 vertices, so k = 1, j = 2 gives i = 9 and the triangles 9,
            // 10, 17 and 9, 17, 16.
            const int i = static_cast<int>(k) * ringSize + j;
            triangles[t++] = i;
            triangles[t++] = i + 1;
            triangles[t++] = i + 1 + ringSize;
            triangles[t++] = i;
            triangles[t++] = i + 1 + ringSize;
            triangles[t++] = i + ringSize;
        }
}

void RopeRenderer::GenerateMesh(const std::vector<glm::vec3>& positions, float a, float radius, int s, int offset) {
    s = std::max(s, 1);
    meshFilter = Object().Get<MeshFilter>();
    mesh = std::make_shared<Mesh>();
    // Left empty when there are too few points, so the size test in UpdateMesh fails and the next
    // call with enough points builds anew.
    vertices.clear();
    if (MeshFilter* f = meshFilter.Get()) {
        f->mesh = mesh;
        f->dynamic = true;
    }
    meshCollider = Object().Get<MeshCollider>();
    meshRenderer = Object().Get<MeshRenderer>();
    if (MeshCollider* c = meshCollider.Get()) c->sharedMesh = mesh;
    const size_t n = positions.size();
    if (n < 2) return;
    subdivisions = s;
    arcAngle = a;
    const size_t ringSize = static_cast<size_t>(s) + 1;
    vertices.assign(n * ringSize, glm::vec3(0.0f));
    // Each of the s * (n - 1) quads takes six indices: 10 points with s = 6 make 54 quads and 324
    // indices.
    triangles.assign(static_cast<size_t>(s) * (n - 1) * 6, 0);
    uv.assign(n * ringSize, glm::vec2(0.0f));
    subdivisions = s + 1;
    ComputeRings(positions, a, radius, s, offset);
    ComputeUvAndTriangles(n, s);
    UpdateMesh();
    isInitialized = true;
}

void RopeRenderer::UpdateMesh(const std::vector<glm::vec3>& positions, float a, float radius, int s, int offset) {
    s = std::max(s, 1);
    const size_t ringSize = static_cast<size_t>(s) + 1;
    // A chain growing from 10 to 11 points at s = 6 needs 77 vertices instead of 70, which leads
    // to a new build.
    if (!mesh || positions.size() < 2 || vertices.size() != positions.size() * ringSize) {
        GenerateMesh(positions, a, radius, s, offset);
        return;
    }
    arcAngle = a;
    subdivisions = s + 1;
    ComputeRings(positions, a, radius, s, offset);
    ComputeUvAndTriangles(positions.size(), s);
    UpdateMesh();
}

void RopeRenderer::UpdateMesh() {
    if (!mesh) return;
    mesh->positions = vertices;
    mesh->indices.assign(triangles.begin(), triangles.end());
    mesh->uvs = uv;
    // Normals and bounds are derived from the data assigned above, so they are recomputed after
    // it.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
}

void RopeRenderer::ResetTransformation() {
    GetTransform().SetPosition(glm::vec3(0.0f));
    GetTransform().SetLocalScale(glm::vec3(1.0f));
}

}  // namespace dangle
