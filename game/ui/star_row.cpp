/*
 * Drives the stars from one clock: each frame adds the scene's delta time, plays the sounds now
 * due, then derives every star's look from the elapsed time alone. A new Show restarts that clock
 * and the sound count, even in the middle of an earlier run.
 */
#include "game/ui/star_row.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

// Gives 0 at t = 0 and 1 at t = 1 but passes 1 on the way: at t = 0.5 it is 1 - 0.338 + 0.425,
// about 1.09.
float OutBack(float t) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

}  // namespace

void StarRow::Show(int earned, bool animate) {
    earned_ = std::clamp(earned, 0, 3);
    animating_ = animate;
    elapsed_ = 0.0f;
    sounded_ = animate ? 0 : earned_;
    Apply();
}

float StarRow::ScaleAt(int i, float seconds) const {
    if (i >= earned_) return 1.0f;
    const float start = firstDelay + interval * static_cast<float>(i);
    if (seconds < start) return 0.0f;
    if (popSeconds <= 0.0f) return 1.0f;
    const float t = std::min((seconds - start) / popSeconds, 1.0f);
    return OutBack(t);
}

bool StarRow::Settled() const {
    return !animating_ || earned_ == 0 ||
           elapsed_ >= firstDelay + interval * static_cast<float>(earned_ - 1) + popSeconds;
}

void StarRow::OnFrame() {
    if (!animating_) return;
    elapsed_ += GetScene()->Clock().deltaTime;
    // A loop, because one long frame can pass several starts: with the default timing they lie at
    // 0.3, 0.65 and 1.0 s, so a step from 0.2 to 0.7 plays two sounds.
    while (sounded_ < earned_ && elapsed_ >= firstDelay + interval * static_cast<float>(sounded_)) {
        if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlaySound(SoundManager::STAR_CLIP_FIRST + sounded_);
        ++sounded_;
    }
    Apply();
    if (Settled()) animating_ = false;
}

void StarRow::Apply() {
    for (size_t i = 0; i < stars.size(); ++i) {
        UiImage* star = stars[i].Get();
        if (!star) continue;
        const int n = static_cast<int>(i);
        star->color = n < earned_ ? onColor : offColor;
        const float s = animating_ ? ScaleAt(n, elapsed_) : 1.0f;
        star->GetTransform().SetLocalScale({s, s, 1.0f});
    }
}

}  // namespace dangle
