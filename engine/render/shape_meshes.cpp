/*
 * Turns shape names into triangle meshes. Most shapes start as a counter-clockwise 2D outline,
 * which is capped by a fan at the back and front and closed by a wall; ring, torus and question
 * mark have their own builders, and the bead comes from the sphere primitive. The builders append
 * to one Mesh through the same two helpers, which keep vertex arrays in step and settle triangle
 * winding. Tangents and bounds come last, once the geometry is complete. Shared copies are cached
 * behind a mutex.
 */
#include "engine/render/shape_meshes.h"

#include "engine/render/primitive_meshes.h"

#include <array>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace dangle {

namespace {

constexpr float DEPTH = 0.2f;

struct Named {
    ShapeMesh type;
    const char* name;
};
// Both name lookups and AllShapeMeshes read this table, so row order is the order callers see. The
// array size must match the rows: a spare slot would hold a null name, which ShapeMeshFromName
// would then compare.
constexpr std::array<Named, 11> NAMES{{{ShapeMesh::Disc, "Disc"},
                                       {ShapeMesh::Ring, "Ring"},
                                       {ShapeMesh::Triangle, "Triangle"},
                                       {ShapeMesh::Square, "Square"},
                                       {ShapeMesh::Diamond, "Diamond"},
                                       {ShapeMesh::Star, "Star"},
                                       {ShapeMesh::Heart, "Heart"},
                                       {ShapeMesh::Plus, "Plus"},
                                       {ShapeMesh::Question, "Question"},
                                       {ShapeMesh::Torus, "Torus"},
                                       {ShapeMesh::Bead, "Bead"}}};

// Grows the three arrays together so one index fits them all; the returned index is what AddFacing
// expects.
uint32_t AddVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Adds the triangle turned so that it faces along `facing` (counter-clockwise about it).
void AddFacing(Mesh& m, uint32_t a, uint32_t b, uint32_t c, glm::vec3 facing) {
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The cross product's squared length is near zero for a sliver or repeated corners. Such a
    // triangle has no usable direction and is dropped, though its vertices stay.
    if (glm::dot(n, n) < 1e-14f) return;
    if (glm::dot(n, facing) >= 0.0f) m.indices.insert(m.indices.end(), {a, b, c});
    else m.indices.insert(m.indices.end(), {a, c, b});
}

// Maps the unit box around the origin to texture space: -0.5 becomes 0 and 0.5 becomes 1.
glm::vec2 Uv(glm::vec2 p) { return {p.x + 0.5f, p.y + 0.5f}; }

// A flat fan over the outline at height z, facing +z or -z.
void Face(Mesh& m, const std::vector<glm::vec2>& outline, glm::vec2 centre, float z, float facingZ) {
    const glm::vec3 n(0.0f, 0.0f, facingZ);
    const uint32_t c = AddVertex(m, {centre, z}, n, Uv(centre));
    const uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (const glm::vec2& p : outline) AddVertex(m, {p, z}, n, Uv(p));
    const uint32_t count = static_cast<uint32_t>(outline.size());
    // The modulo joins the last outline point to the first. Both caps use this same loop, because
    // AddFacing reverses the triangles of the one facing -z.
    for (uint32_t i = 0; i < count; ++i) AddFacing(m, c, first + i, first + (i + 1) % count, n);
}

// The wall along the outline between z0 and z1, each edge with its own outward normal; `outward`
// +1 for an outer boundary (counter-clockwise), -1 for a hole traced the same way.
void Wall(Mesh& m, const std::vector<glm::vec2>& outline, float z0, float z1, float outward) {
    const size_t count = outline.size();
    for (size_t i = 0; i < count; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % count];
        const glm::vec2 e = b - a;
        // A repeated point gives an edge of no length, which normalize could not turn into a
        // direction.
        if (glm::dot(e, e) < 1e-12f) continue;
        // For example, the square's right edge runs up, e = (0, 0.84), which gives the normal (1,
        // 0, 0), away from the centre.
        const glm::vec3 n = glm::normalize(glm::vec3(e.y, -e.x, 0.0f)) * outward;  // right of a ccw edge
        const float u0 = static_cast<float>(i) / static_cast<float>(count), u1 = static_cast<float>(i + 1) / static_cast<float>(count);
        // Four fresh vertices per edge, not shared with neighbours or caps, keep the corners
        // sharply shaded.
        const uint32_t p = AddVertex(m, {a, z0}, n, {u0, 0.0f}), q = AddVertex(m, {b, z0}, n, {u1, 0.0f});
        const uint32_t r = AddVertex(m, {b, z1}, n, {u1, 1.0f}), s = AddVertex(m, {a, z1}, n, {u0, 1.0f});
        AddFacing(m, p, q, r, n);
        AddFacing(m, p, r, s, n);
    }
}

// Points run counter-clockwise, as Wall needs, and start at the top by default.
std::vector<glm::vec2> Circle(glm::vec2 centre, float radius, int sides, float startDegrees = 90.0f) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < sides; ++i) {
        const float a = glm::radians(startDegrees) + glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
        out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

// The rectangle around segment a-b, counter-clockwise whichever way the segment points. Coinciding
// ends fall back to the x direction instead of dividing by zero.
std::vector<glm::vec2> Rectangle(glm::vec2 a, glm::vec2 b, float width) {
    const glm::vec2 d = b - a;
    const float len = glm::length(d);
    const glm::vec2 t = len > 1e-8f ? d / len : glm::vec2(1, 0);
    const glm::vec2 s(-t.y * width * 0.5f, t.x * width * 0.5f);
    return {a - s, b - s, b + s, a + s};
}

void Finish(Mesh& m) {
    m.RecalculateTangents();
    m.RecalculateBounds();
}

// A fan from the centre would cover the hole, so each face is a strip between two circles with
// equal point counts.
void AppendRing(Mesh& m, float outer, float inner, float depth, int sides) {
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    const std::vector<glm::vec2> o = Circle({0, 0}, outer, sides), in = Circle({0, 0}, inner, sides);
    for (float z : {z0, z1}) {
        const glm::vec3 n(0.0f, 0.0f, z < 0.0f ? -1.0f : 1.0f);
        const uint32_t first = static_cast<uint32_t>(m.positions.size());
        for (int i = 0; i < sides; ++i) {
            AddVertex(m, {o[static_cast<size_t>(i)], z}, n, Uv(o[static_cast<size_t>(i)]));
            AddVertex(m, {in[static_cast<size_t>(i)], z}, n, Uv(in[static_cast<size_t>(i)]));
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(sides); ++i) {
            const uint32_t j = (i + 1) % static_cast<uint32_t>(sides);
            // Outer and inner points alternate, so sector i has its outer point at first + 2i and
            // its inner one right after. With 32 sides, sector 31 wraps to sector 0.
            const uint32_t a = first + 2 * i, b = a + 1, c = first + 2 * j, d = c + 1;
            AddFacing(m, a, c, b, n);
            AddFacing(m, b, c, d, n);
        }
    }
    Wall(m, o, z0, z1, 1.0f);
    Wall(m, in, z0, z1, -1.0f);
}

// The question mark: a hook (an arc bending into a short stem) and a dot, as overlapping pieces.
void AppendQuestion(Mesh& m, float depth) {
    const float width = 0.16f;
    std::vector<glm::vec2> path;
    const glm::vec2 c(0.0f, 0.22f);
    const float r = 0.2f;
    for (int i = 0; i <= 10; ++i) {
        // Eleven points sweep clockwise from 165° to -90° in steps of 25.5°. The last lands at (0,
        // 0.02), straight above the stem's end at (0, -0.12).
        const float a = glm::radians(165.0f - 255.0f * static_cast<float>(i) / 10.0f);
        path.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    path.push_back({0.0f, -0.12f});
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const std::vector<glm::vec2> rect = Rectangle(path[i], path[i + 1], width);
        AppendExtrudedOutline(m, rect, (path[i] + path[i + 1]) * 0.5f, depth);
    }
    // Discs of half the stroke width round off the two open ends of the stroke.
    for (size_t i : {size_t{0}, path.size() - 1}) AppendExtrudedOutline(m, Circle(path[i], width * 0.5f, 12), path[i], depth);
    AppendExtrudedOutline(m, Circle({0.0f, -0.39f}, 0.1f, 16), {0.0f, -0.39f}, depth);
}

std::vector<glm::vec2> Outline(ShapeMesh type) {
    switch (type) {
        case ShapeMesh::Disc: return Circle({0, 0}, 0.5f, 32);
        case ShapeMesh::Triangle: {
            // Upright, 1 wide, centred on its box.
            const float h = 0.866f;
            return {{0.0f, h * 0.5f}, {-0.5f, -h * 0.5f}, {0.5f, -h * 0.5f}};
        }
        case ShapeMesh::Square: return {{0.42f, 0.42f}, {-0.42f, 0.42f}, {-0.42f, -0.42f}, {0.42f, -0.42f}};
        case ShapeMesh::Diamond: return {{0.0f, 0.5f}, {-0.36f, 0.0f}, {0.0f, -0.5f}, {0.36f, 0.0f}};
        case ShapeMesh::Star: {
            std::vector<glm::vec2> out;
            for (int i = 0; i < 10; ++i) {
                const float a = glm::radians(90.0f + 36.0f * static_cast<float>(i));
                const float rr = i % 2 == 0 ? 0.5f : 0.2f;
                // Tips and notches alternate every 36°. Lowering by 0.03 puts the top tip at 0.47
                // and the lowest tips near -0.43, closer to centred.
                out.push_back({rr * std::cos(a), rr * std::sin(a) - 0.03f});
            }
            return out;
        }
        case ShapeMesh::Heart: {
            // x = 16 sin^3 t, y = 13 cos t - 5 cos 2t - 2 cos 3t - cos 4t: 32 wide, about 29 high.
            std::vector<glm::vec2> out;
            const int n = 48;
            for (int i = 0; i < n; ++i) {
                const float t = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(n);
                const float s = std::sin(t);
                const float x = 16.0f * s * s * s;
                const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
                // y runs from -17 to about 12, so adding 2.5 centres it: the bottom point becomes
                // -14.5 / 32, about -0.45.
                out.push_back({-x / 32.0f, (y + 2.5f) / 32.0f});  // t grows clockwise: mirror x
            }
            return out;
        }
        case ShapeMesh::Plus: {
            const float a = 0.17f, b = 0.5f;
            return {{a, a},  {a, b},  {-a, b},  {-a, a},  {-b, a},  {-b, -a},
                    {-a, -a}, {-a, -b}, {a, -b}, {a, -a}, {b, -a}, {b, a}};
        }
        // Shapes built elsewhere have no outline; AppendExtrudedOutline ignores an empty one.
        default: return {};
    }
}

}  // namespace

const char* ShapeMeshName(ShapeMesh type) {
    for (const Named& n : NAMES)
        if (n.type == type) return n.name;
    return "?";
}

// The match is exact, including case; on failure `out` keeps its old value.
bool ShapeMeshFromName(std::string_view name, ShapeMesh& out) {
    for (const Named& n : NAMES)
        if (name == n.name) {
            out = n.type;
            return true;
        }
    return false;
}

const std::vector<ShapeMesh>& AllShapeMeshes() {
    static const std::vector<ShapeMesh> all = [] {
        std::vector<ShapeMesh> v;
        for (const Named& n : NAMES) v.push_back(n.type);
        return v;
    }();
    return all;
}

// Only appends, so several pieces can share a mesh; the caller must run Finish afterwards. A
// clockwise outline would turn the wall normals inward.
void AppendExtrudedOutline(Mesh& m, const std::vector<glm::vec2>& outline, glm::vec2 centre, float depth) {
    if (outline.size() < 3) return;
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    Face(m, outline, centre, z0, -1.0f);
    Face(m, outline, centre, z1, 1.0f);
    Wall(m, outline, z0, z1, 1.0f);
}

Mesh MakeTorusMesh(float major, float minor, int rings, int sides) {
    Mesh m;
    rings = rings < 3 ? 3 : rings;
    sides = sides < 3 ? 3 : sides;
    // The first ring and first side are repeated at the end, so u and v can reach 1 at the seam.
    // The defaults of 24 and 12 give 25 × 13 = 325 vertices.
    const uint32_t row = static_cast<uint32_t>(sides) + 1;
    for (int i = 0; i <= rings; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(rings);
        const float a = u * glm::two_pi<float>();
        const glm::vec3 dir(std::cos(a), std::sin(a), 0.0f);
        for (int j = 0; j <= sides; ++j) {
            const float v = static_cast<float>(j) / static_cast<float>(sides);
            const float b = v * glm::two_pi<float>();
            const glm::vec3 n = dir * std::cos(b) + glm::vec3(0.0f, 0.0f, std::sin(b));
            AddVertex(m, dir * major + n * minor, n, {u, v});
        }
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            const uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            // The sum of the corner normals points out of the tube at this patch, which tells
            // AddFacing the outward side.
            const glm::vec3 out = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
            AddFacing(m, a, c, b, out);
            AddFacing(m, b, c, d, out);
        }
    Finish(m);
    return m;
}

Mesh MakeShapeMesh(ShapeMesh type) {
    Mesh m;
    switch (type) {
        case ShapeMesh::Ring: AppendRing(m, 0.5f, 0.28f, DEPTH, 32); break;
        case ShapeMesh::Question: AppendQuestion(m, DEPTH); break;
        // Returns early because MakeTorusMesh has already run Finish; 0.38 + 0.12 gives the outer
        // radius of 0.5.
        case ShapeMesh::Torus: return MakeTorusMesh(0.38f, 0.12f);
        case ShapeMesh::Bead: return MakeSphereMesh(0.5f, 8, 12);
        case ShapeMesh::Heart: AppendExtrudedOutline(m, Outline(type), {0.0f, -0.02f}, DEPTH); break;
        default: AppendExtrudedOutline(m, Outline(type), {0.0f, 0.0f}, DEPTH); break;
    }
    Finish(m);
    return m;
}

// The lock is held while building, so simultaneous first requests produce one mesh. The map keeps
// its own reference, so a mesh outlives its users. If building throws, the slot stays null and the
// next call tries again.
std::shared_ptr<Mesh> SharedShapeMesh(ShapeMesh type) {
    static std::mutex mutex;
    static std::map<ShapeMesh, std::shared_ptr<Mesh>> meshes;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Mesh>& slot = meshes[type];
    if (!slot) slot = std::make_shared<Mesh>(MakeShapeMesh(type));
    return slot;
}

}  // namespace dangle
