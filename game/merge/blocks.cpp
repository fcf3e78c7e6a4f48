/*
 * Eases the slot's piece towards `temp`; Pressed() and NotPressed() only switch that goal.
 */
#include "game/merge/blocks.h"

#include <algorithm>

#include "engine/scene/scene.h"

namespace dangle {

void Blocks::Smooth(float dt) {
    SceneObject* piece = block.Get();
    if (!piece) return;
    // A frame of 0.016 s closes 0.16 of the gap; 0.1 s closes it all.
    const float f = std::clamp(dt * SMOOTHING_RATE, 0.0f, 1.0f);
    Transform& t = piece->GetTransform();
    if (f >= 1.0f) t.SetLocalPosition(temp);
    else t.SetLocalPosition(t.LocalPosition() + (temp - t.LocalPosition()) * f);
}

void Blocks::OnLateFrame() { Smooth(GetScene()->Clock().deltaTime); }

}  // namespace dangle
