/*
 * Recomputes `target` from `dir` on each step, so a changed `dir` counts from the next frame.
 */
#include "game/merge/auto_rotate_in_direction_2d.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "game/merge/merge_math.h"

namespace dangle {

void AutoRotateInDirection2d::Face(float dt) {
    target = LookRotation(dir);
    Transform& t = GetTransform();
    // At speed 5, 0.02 s gives 0.1.
    const float f = std::clamp(dt * speed, 0.0f, 1.0f);
    t.SetRotation(f >= 1.0f ? target : Nlerp(t.Rotation(), target, f));
}

void AutoRotateInDirection2d::OnFrame() { Face(GetScene()->Clock().deltaTime); }

}  // namespace dangle
