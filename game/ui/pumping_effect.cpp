/*
 * Works the scale out from the scene clock alone, so no phase is stored between frames.
 */
#include "game/ui/pumping_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene.h"

namespace dangle {

glm::vec3 PumpingEffect::ScaleAt(double time) const {
    const double t = time * static_cast<double>(speed);
    // Time 1.75 at speed 2 gives t 3.5, so p 0.5; a non-finite t gives scaleMin.
    const float p = std::isfinite(t) ? static_cast<float>(std::clamp(t - std::floor(t), 0.0, 1.0)) : 0.0f;
    return scaleMin + (scaleMax - scaleMin) * p;
}

void PumpingEffect::OnFrame() { GetTransform().SetLocalScale(ScaleAt(GetScene()->Clock().time)); }

}  // namespace dangle
