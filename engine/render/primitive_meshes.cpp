/*
 * Builds the primitive meshes centred on the origin, maps them to and from their content-file
 * names, and hands out one shared copy of each. Round shapes are described as a profile that Lathe
 * turns about the y axis, with Cap closing the cylinder; box, plane and quad list their vertices
 * directly. Each builder sets positions, normals, uvs and indices first and calls Finish last,
 * because tangents and bounds are computed from them.
 */
#include "engine/render/primitive_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace dangle {

namespace {

struct ProfilePoint {
    float radius;   // distance from the y axis
    float y;
    glm::vec2 normal;  // (outward from the axis, up)
};

void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    // Triangles that collapse onto a pole carry no surface.
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The squared length is four times the squared area, so triangles under about 5e-8 square
    // units are dropped. The cutoff is absolute and does not scale with the mesh.
    if (glm::dot(n, n) < 1e-14f) return;
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A surface of revolution about y: the profile runs from the top down, `sectors` steps around, with
// a seam of repeated vertices so that u runs once from 0 to 1. v falls from 1 at the top to 0 at the
// bottom, in proportion to the length along the profile.
void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int sectors) {
    // Indices are offset by the vertices already present, so several surfaces can be appended to
    // one mesh.
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    std::vector<float> along(profile.size(), 0.0f);
    for (size_t i = 1; i < profile.size(); ++i)
        along[i] = along[i - 1] + glm::length(glm::vec2(profile[i].radius - profile[i - 1].radius,
                                                        profile[i].y - profile[i - 1].y));
    // A profile without length would otherwise divide by zero in v.
    const float total = along.back() > 0.0f ? along.back() : 1.0f;
    const uint32_t row = static_cast<uint32_t>(sectors) + 1;
    for (size_t i = 0; i < profile.size(); ++i) {
        const ProfilePoint& p = profile[i];
        for (int s = 0; s <= sectors; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(sectors);
            const float phi = u * glm::two_pi<float>();
            const float c = std::cos(phi), sn = std::sin(phi);
            m.positions.emplace_back(p.radius * c, p.y, p.radius * sn);
            m.normals.push_back(glm::normalize(glm::vec3(p.normal.x * c, p.normal.y, p.normal.x * sn)));
            m.uvs.emplace_back(u, 1.0f - along[i] / total);
        }
    }
    for (uint32_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(sectors); ++s) {
            // a and b are neighbours on the upper ring, c and d lie below them. With 3 sectors a
            // row has 4 vertices, so from base 0, i = 1 and s = 2 give a = 6, b = 7, c = 10, d =
            // 11. Both triangles wind counter-clockwise seen from outside.
            const uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            AddTriangle(m, a, b, c);
            AddTriangle(m, b, d, c);
        }
}

// A flat disc at height y facing up (+y) or down.
void Cap(Mesh& m, float radius, float y, bool up, int sectors) {
    const uint32_t centre = static_cast<uint32_t>(m.positions.size());
    const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    m.positions.emplace_back(0.0f, y, 0.0f);
    m.normals.push_back(n);
    m.uvs.emplace_back(0.5f, 0.5f);
    for (int s = 0; s <= sectors; ++s) {
        const float phi = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sectors);
        const float c = std::cos(phi), sn = std::sin(phi);
        m.positions.emplace_back(radius * c, y, radius * sn);
        m.normals.push_back(n);
        // v runs against z on the upper face and along z on the lower one, so a texture reads
        // unmirrored from outside on both.
        m.uvs.emplace_back(0.5f + 0.5f * c, 0.5f + (up ? -0.5f : 0.5f) * sn);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(sectors); ++s) {
        const uint32_t a = centre + 1 + s, b = a + 1;
        // Growing phi turns from +x towards +z, which is clockwise seen from above, so the upward
        // face takes the rim vertices in reverse.
        if (up) AddTriangle(m, centre, b, a);
        else AddTriangle(m, centre, a, b);
    }
}

// The builders' own normals survive this: RecalculateTangents recomputes normals only when their
// count differs from the positions.
void Finish(Mesh& m) {
    m.RecalculateTangents();
    m.RecalculateBounds();
}

}  // namespace

const char* PrimitiveMeshName(PrimitiveMesh type) {
    switch (type) {
        case PrimitiveMesh::Sphere: return "Sphere";
        case PrimitiveMesh::Capsule: return "Capsule";
        // The content-file name differs from the enumerator here; renaming it would break files
        // that say "Cube".
        case PrimitiveMesh::Box: return "Cube";
        case PrimitiveMesh::Cylinder: return "Cylinder";
        case PrimitiveMesh::Plane: return "Plane";
        case PrimitiveMesh::Quad: return "Quad";
    }
    return "";
}

// The match is exact, including case, and `out` is left alone on failure. A new primitive must be
// added to this list as well as to PrimitiveMeshName.
bool PrimitiveMeshFromName(std::string_view name, PrimitiveMesh& out) {
    for (PrimitiveMesh t : {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Box, PrimitiveMesh::Cylinder,
                            PrimitiveMesh::Plane, PrimitiveMesh::Quad})
        if (name == PrimitiveMeshName(t)) {
            out = t;
            return true;
        }
    return false;
}

Mesh MakeSphereMesh(float radius, int rings, int sectors) {
    // Two rings give pole, equator and pole, and three sectors are the fewest that enclose a
    // volume.
    rings = std::max(rings, 2);
    sectors = std::max(sectors, 3);
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float theta = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec2 n(std::sin(theta), std::cos(theta));
        profile.push_back({radius * n.x, radius * n.y, n});
    }
    // In floats sin(pi) is not quite 0. With the radius forced to 0 the pole's vertices coincide,
    // and AddTriangle drops the collapsed half of each quad there.
    profile.front().radius = profile.back().radius = 0.0f;  // exactly on the axis
    Mesh m;
    Lathe(m, profile, sectors);
    Finish(m);
    return m;
}

Mesh MakeCapsuleMesh(float radius, float height, int capRings, int sectors) {
    capRings = std::max(capRings, 1);
    sectors = std::max(sectors, 3);
    // `height` includes both caps: height 2 with radius 0.5 leaves half = 0.5, and the poles lie
    // at +1 and -1. A height under twice the radius gives a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= capRings; ++r) {  // top half sphere, pole to equator
        const float theta = glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(capRings);
        const glm::vec2 n(std::sin(theta), std::cos(theta));
        profile.push_back({radius * n.x, half + radius * n.y, n});
    }
    // The equator appears a second time at -half, and the band between the two equator rings forms
    // the straight side. When half is 0 that band collapses and AddTriangle discards it.
    for (int r = 0; r <= capRings; ++r) {  // bottom half sphere, equator to pole
        const float theta = glm::half_pi<float>() * (1.0f + static_cast<float>(r) / static_cast<float>(capRings));
        const glm::vec2 n(std::sin(theta), std::cos(theta));
        profile.push_back({radius * n.x, -half + radius * n.y, n});
    }
    profile.front().radius = profile.back().radius = 0.0f;
    Mesh m;
    Lathe(m, profile, sectors);
    Finish(m);
    return m;
}

Mesh MakeBoxMesh(glm::vec3 size) {
    Mesh m;
    const std::array<glm::vec3, 6> faces = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                                            glm::vec3(0, -1, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
    for (const glm::vec3& n : faces) {
        // On the top and bottom faces the y axis would be parallel to n and make the cross product
        // zero, so z serves as up there.
        const glm::vec3 v = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(0, 1, 0);  // up on the face
        const glm::vec3 u = glm::cross(v, n);  // right on the face: cross(u, v) = n
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        const std::array<glm::vec2, 4> corners = {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)};
        for (const glm::vec2& c : corners) {
            // With size (2, 4, 6), the +x face has u = (0, 0, -1), so corner (-1, -1) becomes 0.5
            // * size * (1, -1, 1) = (1, -2, 3).
            m.positions.push_back(0.5f * size * (n + c.x * u + c.y * v));
            m.normals.push_back(n);
            m.uvs.emplace_back(0.5f * (c.x + 1.0f), 0.5f * (c.y + 1.0f));
        }
        // Faces share no vertices, which gives each its own flat normal and full texture square;
        // the box has 24 vertices.
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Finish(m);
    return m;
}

Mesh MakeCylinderMesh(float radius, float height, int sectors) {
    sectors = std::max(sectors, 3);
    const float h = height * 0.5f;
    Mesh m;
    Lathe(m, {{radius, h, {1.0f, 0.0f}}, {radius, -h, {1.0f, 0.0f}}}, sectors);
    // The caps bring their own rim vertices because their normals point along y while the side's
    // point outward; sharing them would smooth the edge.
    Cap(m, radius, h, true, sectors);
    Cap(m, radius, -h, false, sectors);
    Finish(m);
    return m;
}

Mesh MakePlaneMesh(float size, int cells) {
    cells = std::max(cells, 1);
    Mesh m;
    const uint32_t row = static_cast<uint32_t>(cells) + 1;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells);
            const float v = static_cast<float>(j) / static_cast<float>(cells);
            m.positions.emplace_back((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            m.normals.emplace_back(0.0f, 1.0f, 0.0f);
            m.uvs.emplace_back(u, v);
        }
    for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cells); ++i) {
            // Row j starts at j * row, since each row has one vertex more than cells. With 2
            // cells, j = 1 and i = 0 give a = 3, b = 4, c = 6, d = 7.
            const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;  // a=(x0,z0) b=(x1,z0) c=(x0,z1)
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    Finish(m);
    return m;
}

Mesh MakeQuadMesh(float size) {
    Mesh m;
    const float h = size * 0.5f;
    m.positions = {{-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}, {-h, h, 0.0f}};
    // The quad faces -z, so its indices run clockwise seen from +z and counter-clockwise from the
    // side it faces.
    m.normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
    m.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    m.indices = {0, 2, 1, 0, 3, 2};
    Finish(m);
    return m;
}

Mesh MakePrimitiveMesh(PrimitiveMesh type) {
    switch (type) {
        case PrimitiveMesh::Sphere: return MakeSphereMesh();
        case PrimitiveMesh::Capsule: return MakeCapsuleMesh();
        case PrimitiveMesh::Box: return MakeBoxMesh();
        case PrimitiveMesh::Cylinder: return MakeCylinderMesh();
        case PrimitiveMesh::Plane: return MakePlaneMesh();
        case PrimitiveMesh::Quad: return MakeQuadMesh();
    }
    return {};
}

// Built on first request, then the same pointer is returned, so editing the mesh changes it for
// every holder. The enumerator's value is the array index and must stay below 6.
std::shared_ptr<Mesh> SharedPrimitiveMesh(PrimitiveMesh type) {
    static std::array<std::shared_ptr<Mesh>, 6> meshes;
    std::shared_ptr<Mesh>& m = meshes[static_cast<size_t>(type)];
    if (!m) m = std::make_shared<Mesh>(MakePrimitiveMesh(type));
    return m;
}

}  // namespace dangle
