#pragma once
// Rotations the merge area turns its characters with.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dangle {

// The rotation whose forward axis (+z) points along `forward` and whose up axis is as close as
// possible to `up`. A zero `forward` gives the identity; one parallel to `up` keeps x as right.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

// Normalised linear interpolation from `a` towards `b` (the short way round) by `t` in [0, 1].
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);

}  // namespace dangle
