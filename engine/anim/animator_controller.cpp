/*
 * Computes poses directly from time and amplitude, and finds states and parameters by name.
 * Evaluate keeps nothing between calls, so animators can share a controller and sample any time in
 * any order.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

namespace dangle {
namespace {

constexpr float TWO_PI = 6.28318530718f;

glm::quat AxisTurn(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace

PoseDelta AnimatorState::Evaluate(float t) const {
    PoseDelta d;
    const float a = amplitude;
    switch (pose) {
        case AnimPose::Still:
            break;
        case AnimPose::Run: {
            const float s = std::sin(TWO_PI * t);
            d.offset.y = 0.12f * a * std::fabs(s);
            // The sway is applied first, then the lean tips the swayed body forward.
            d.rotation = AxisTurn(12.0f * a, {1, 0, 0}) * AxisTurn(6.0f * a * s, {0, 0, 1});
            break;
        }
        case AnimPose::FallOver: {
            const float k = std::clamp(t, 0.0f, 1.0f);
            // Squaring starts the fall slowly: half-way through, the turn is only 22.5°.
            const float eased = k * k;
            d.rotation = AxisTurn(-90.0f * eased, {1, 0, 0});
            d.offset.y = -0.1f * a * eased;
            break;
        }
        case AnimPose::Breathe: {
            const float s = std::sin(TWO_PI * t);
            // Two widths shrinking by half the swell roughly keep the volume: 0.985 × 0.985 × 1.03
            // is about 0.999.
            d.scale = {1.0f - 0.015f * a * s, 1.0f + 0.03f * a * s, 1.0f - 0.015f * a * s};
            break;
        }
        case AnimPose::HopShrink: {
            const float k = std::clamp(t, 0.0f, 1.0f);
            // The factor 4 makes the peak exactly a, at k = 0.5.
            d.offset.y = a * 4.0f * k * (1.0f - k);
            d.scale = glm::vec3(1.0f - k);
            break;
        }
        case AnimPose::Spin:
            d.rotation = AxisTurn(360.0f * t, {0, 1, 0});
            break;
        case AnimPose::Flail: {
            const float s = std::sin(2.0f * TWO_PI * t);
            d.rotation = AxisTurn(15.0f * a * s, {0, 0, 1});
            d.scale = {1.0f, 1.0f + 0.05f * a, 1.0f};
            break;
        }
    }
    return d;
}

// The first match wins; the pointer is into the vector and null when nothing matches.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace dangle
