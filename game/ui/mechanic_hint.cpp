#include "game/ui/mechanic_hint.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/key_value_store.h"
#include "game/level/level_view.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {

void MechanicHint::Follow(const LevelView* level) {
    const uint64_t id = level ? level->Object().Id() : 0;
    if (id == levelId_) return;
    // A new level (or none): what the old one had to say goes with it.
    levelId_ = id;
    pending_.clear();
    if (SceneObject* p = panel.Get()) p->SetActive(false);
    if (level) {
        KeyValueStore& store = ServiceOf<KeyValueStore>(*this);
        for (LevelHint* hint : level->Object().GetAll<LevelHint>())
            if (store.GetInt(hint->SeenKey(), 0) != 1) pending_.emplace_back(hint);
    }
}

void MechanicHint::PutAwayForScript() {
    Follow(LevelView::In(GetScene()));
    for (const Handle<LevelHint>& h : pending_)
        if (const LevelHint* hint = h.Get()) ServiceOf<KeyValueStore>(*this).SetInt(hint->SeenKey(), 1);
    pending_.clear();
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

void MechanicHint::OnFrame() {
    LevelView* level = LevelView::In(GetScene());
    Follow(level);
    if (!level || !level->IsSetUp() || IsShowing()) return;
    while (!pending_.empty()) {
        LevelHint* hint = pending_.front().Get();
        pending_.erase(pending_.begin());
        if (!hint || ServiceOf<KeyValueStore>(*this).GetInt(hint->SeenKey(), 0) == 1) continue;
        Show(*hint);
        return;
    }
}

void MechanicHint::Show(const LevelHint& hint) {
    ServiceOf<KeyValueStore>(*this).SetInt(hint.SeenKey(), 1);
    showing_ = hint.mechanic;
    if (Text* t = caption.Get()) t->text = hint.text;
    if (SceneObject* p = panel.Get()) p->SetActive(true);
    PlaceSpotlight(hint.target.Get());
}

void MechanicHint::PlaceSpotlight(const SceneObject* target) {
    RectTransform* spot = spotlight.Get();
    const SceneObject* p = panel.Get();
    const RectTransform* area = p ? p->Get<RectTransform>() : nullptr;
    if (!spot || !area) return;
    glm::vec2 at(0.0f);
    float size = 0.0f;  // no target: the whole screen darkened, no hole
    const Camera* camera = Camera::Main(*GetScene());
    if (target && camera) {
        const glm::vec3 px = camera->WorldToScreenPoint(target->GetTransform().Position());
        const UiRect screen = area->ScreenRect(), canvas = area->CanvasRect();
        if (std::isfinite(px.x) && std::isfinite(px.y) && px.z > 0.0f && screen.size.x > 0.0f) {
            const float unitsPerPixel = canvas.size.x / screen.size.x;
            at = glm::vec2(px.x - screen.Center().x, screen.Center().y - px.y) * unitsPerPixel;
            size = spotlightSize;
        }
    }
    spot->anchoredPosition = at;
    spot->sizeDelta = {size, size};
    // The darkening stays over the screen whatever the spotlight's place.
    for (const auto& child : spot->Object().Children())
        if (auto* rt = child->Get<RectTransform>()) rt->anchoredPosition = -at;
    // The caption on the far side of the middle from the spotlight, so it never covers it.
    if (Text* t = caption.Get())
        if (auto* rt = t->Object().Get<RectTransform>())
            rt->anchoredPosition = {0.0f, at.y > 0.0f ? at.y - CAPTION_OFFSET : at.y + CAPTION_OFFSET};
}

void MechanicHint::Dismiss() {
    if (!IsShowing()) return;
    panel->SetActive(false);
    HapticFeedbackController::TriggerHaptics(HapticKind::LightImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
}

}  // namespace dangle
