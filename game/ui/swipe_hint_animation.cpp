/*
 * Computes the hand's pose purely from elapsed time and writes it to the object each frame.
 * Nothing accumulates between frames, so a dropped frame cannot make the hand drift.
 */
#include "game/ui/swipe_hint_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace dangle {

SwipeHintAnimation::Pose SwipeHintAnimation::PoseAt(double elapsed) const {
    const double move = std::max(0.0f, moveSeconds);
    const double cycle = move + std::max(0.0f, restSeconds);
    // Keeps fmod and the division below away from zero; negative durations were already raised to
    // 0.
    if (cycle <= 0.0 || move <= 0.0) return {from, 0.0f};
    const double inCycle = std::fmod(std::max(0.0, elapsed), cycle);
    if (inCycle >= move) return {from, 0.0f};
    const float p = static_cast<float>(inCycle / move);
    const float eased = p * p * (3.0f - 2.0f * p);
    // At p = 0.075 the fade is 0.075 / 0.15 = 0.5; at p = 0.5 it is clamped to 1.
    const float fade = std::clamp(std::min(p, 1.0f - p) / FADE_SHARE, 0.0f, 1.0f);
    return {from + (to - from) * eased, fade};
}

void SwipeHintAnimation::OnEnable() {
    if (Scene* scene = GetScene()) startTime_ = scene->Clock().time;
}

void SwipeHintAnimation::OnFrame() {
    Scene* scene = GetScene();
    if (!scene) return;
    const Pose pose = PoseAt(scene->Clock().time - startTime_);
    if (RectTransform* rt = Object().Get<RectTransform>()) rt->anchoredPosition = pose.position;
    if (UiImage* image = Object().Get<UiImage>()) {
        // Read once, because the next line overwrites it and a second reading would compound the
        // fades.
        if (authoredAlpha_ < 0.0f) authoredAlpha_ = image->color.a;
        image->color.a = authoredAlpha_ * pose.alpha;
    }
}

}  // namespace dangle
