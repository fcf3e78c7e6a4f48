#pragma once
// An axis-aligned box in some space (world or an object's local space), given by its corners.
#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

namespace dangle {

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};

    static Bounds FromCenterSize(const glm::vec3& center, const glm::vec3& size) {
        const glm::vec3 half = glm::abs(size) * 0.5f;
        return {center - half, center + half};
    }

    // False for the default (inverted) box that holds nothing yet.
    bool Valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
    glm::vec3 Extents() const { return (max - min) * 0.5f; }

    // Points on the faces count as inside.
    bool Contains(const glm::vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The box that holds this box after `m` (an affine matrix) maps it.
    Bounds Transformed(const glm::mat4& m) const {
        if (!Valid()) return {};
        const glm::vec3 c = glm::vec3(m * glm::vec4(Center(), 1.0f));
        const glm::vec3 e = Extents();
        glm::vec3 half(0.0f);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) half[row] += std::abs(m[col][row]) * e[col];
        return {c - half, c + half};
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace dangle
