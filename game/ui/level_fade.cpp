/*
 * Watches the level manager for a change of level and drives the cover's opacity from frame times.
 * Cover and a level change both restart the same timer, so a change during a fade begins it again
 * from opaque.
 */
#include "game/ui/level_fade.h"

#include <algorithm>

#include "engine/scene/scene.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"

namespace dangle {

float LevelFade::OpacityAt(float seconds) { return std::clamp(1.0f - seconds / FADE_SECONDS, 0.0f, 1.0f); }

void LevelFade::Cover() {
    fading_ = true;
    elapsed_ = 0.0f;
    if (UiImage* image = cover.Get()) {
        image->color.a = 1.0f;
        image->Object().SetActive(true);
    }
}

void LevelFade::OnFrame() {
    UiImage* image = cover.Get();
    if (!image) return;
    const LevelManager* manager = LevelManager::In(GetScene());
    LevelView* level = manager ? manager->CurrentLevel() : nullptr;
    // Having no level leaves `shown_` as it is, so a gap between levels starts no fade.
    if (level && level != shown_.Get()) {
        shown_ = Handle<LevelView>(level);
        if (seenAny_) {
            fading_ = true;
            elapsed_ = 0.0f;
        }
        seenAny_ = true;
    }
    if (fading_) {
        image->color.a = OpacityAt(elapsed_);
        elapsed_ += GetScene()->Clock().deltaTime;
        // Adding this frame's time ends the fade only once the opacity just set is 0. With 0.1 s
        // frames it runs 1, 0.67, 0.33, 0; without the addition the cover would vanish at 0.33.
        if (elapsed_ >= FADE_SECONDS + GetScene()->Clock().deltaTime) fading_ = false;
    }
    if (image->Object().Active() != fading_) image->Object().SetActive(fading_);
}

}  // namespace dangle
