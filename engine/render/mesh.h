#pragma once
// A triangle mesh as plain data: vertex positions with their normals, tangents and texture
// coordinates, triangles as triples of vertex indices, and the box around the positions.
//
// The normals are the area-weighted averages of the normals of the triangles around each vertex;
// the tangents follow the direction in which the texture's u grows, w holding the handedness of the
// (normal, tangent, bitangent) frame.
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/bounds.h"

namespace dangle {

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // one per vertex, or empty
    std::vector<glm::vec4> tangents;  // one per vertex, or empty
    std::vector<glm::vec2> uvs;       // one per vertex, or empty
    std::vector<uint32_t> indices;    // three per triangle, counter-clockwise seen from outside
    Bounds bounds;                    // around `positions` as of the last RecalculateBounds

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }

    // True when every index names a vertex and the per-vertex lists that are present match.
    bool IsValid() const {
        const size_t n = positions.size();
        if (indices.size() % 3 != 0) return false;
        for (uint32_t i : indices)
            if (i >= n) return false;
        return (normals.empty() || normals.size() == n) && (tangents.empty() || tangents.size() == n) &&
               (uvs.empty() || uvs.size() == n);
    }

    void RecalculateBounds() {
        bounds = Bounds{};
        for (const glm::vec3& p : positions) bounds.Encapsulate(p);
    }

    void RecalculateNormals() {
        normals.assign(positions.size(), glm::vec3(0.0f));
        ForEachTriangle([&](uint32_t a, uint32_t b, uint32_t c) {
            // The cross product's length is twice the triangle's area: the weight.
            const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        });
        for (glm::vec3& n : normals) {
            const float len = glm::length(n);
            n = len > 1e-20f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }

    // Needs uvs; without them every tangent is (1, 0, 0, 1).
    void RecalculateTangents() {
        const size_t n = positions.size();
        tangents.assign(n, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        if (uvs.size() != n) return;
        if (normals.size() != n) RecalculateNormals();
        std::vector<glm::vec3> tan(n, glm::vec3(0.0f)), bitan(n, glm::vec3(0.0f));
        ForEachTriangle([&](uint32_t a, uint32_t b, uint32_t c) {
            const glm::vec3 e1 = positions[b] - positions[a], e2 = positions[c] - positions[a];
            const glm::vec2 d1 = uvs[b] - uvs[a], d2 = uvs[c] - uvs[a];
            const float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-20f) return;
            const float r = 1.0f / det;
            const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
            const glm::vec3 s = (e2 * d1.x - e1 * d2.x) * r;
            for (uint32_t v : {a, b, c}) {
                tan[v] += t;
                bitan[v] += s;
            }
        });
        for (size_t v = 0; v < n; ++v) {
            const glm::vec3& nor = normals[v];
            glm::vec3 t = tan[v] - nor * glm::dot(nor, tan[v]);  // Gram-Schmidt against the normal
            const float len = glm::length(t);
            if (len < 1e-20f) continue;
            t /= len;
            const float w = glm::dot(glm::cross(nor, t), bitan[v]) < 0.0f ? -1.0f : 1.0f;
            tangents[v] = glm::vec4(t, w);
        }
    }

private:
    template <class F>
    void ForEachTriangle(F&& f) const {
        const size_t n = positions.size();
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a < n && b < n && c < n) f(a, b, c);
        }
    }
};

}  // namespace dangle
