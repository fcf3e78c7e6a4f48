/*
 * Builds a facing rotation from three perpendicular axes and blends two rotations, normalising
 * each computed result.
 */
#include "game/merge/merge_math.h"

#include <cmath>

namespace dangle {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Sign chosen so that right stays +x for an upward or downward `f`: −z × y = x, and z × −y
        // = x.
        r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f) * (f.y > 0 ? -1.0f : 1.0f), f);
        if (glm::length(r) < 1e-6f) r = glm::vec3(1.0f, 0.0f, 0.0f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat target = b;
    // `b` and `-b` are the same rotation; a negative dot product means the other sign is nearer.
    if (glm::dot(a, b) < 0.0f) target = -b;
    return glm::normalize(glm::quat(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t,
                                    a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t));
}

}  // namespace dangle
