/*
 * Derives the position from total elapsed time alone, so frame-rate changes cause no drift.
 */
#include "game/demos/ping_pong_mover.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/scene.h"

namespace dangle {

void PingPongMover::OnFrame() {
    elapsed_ += GetScene()->Clock().deltaTime;
    if (period <= 0.0f) {
        GetTransform().SetPosition(from);
        return;
    }
    const double phase = std::fmod(elapsed_, static_cast<double>(period)) / period;
    // The weight is 0 at phase 0, 0.5 at 0.25, 1 at 0.5.
    const float w = static_cast<float>(0.5 - 0.5 * std::cos(phase * 2.0 * glm::pi<double>()));
    GetTransform().SetPosition(from + (to - from) * w);
}

}  // namespace dangle
