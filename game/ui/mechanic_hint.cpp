#include "game/ui/mechanic_hint.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/key_value_store.h"
#include "game/level/level_view.h"
#include "game/merge/character_color_view.h"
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
    // While it shows, the light follows the level as it settles.
    if (IsShowing()) PlaceSpotlight(target_.Get());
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
    target_ = hint.target;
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
    glm::vec2 size(0.0f);  // no target: the whole screen darkened, no hole
    const Camera* camera = Camera::Main(*GetScene());
    const UiRect screen = area->ScreenRect(), canvas = area->CanvasRect();
    const float unitsPerPixel = screen.size.x > 0.0f ? canvas.size.x / screen.size.x : 0.0f;
    // A world point in canvas units from the panel's middle (y up); false when the camera does
    // not show it.
    auto toCanvas = [&](glm::vec3 world, glm::vec2& out) {
        const glm::vec3 px = camera->WorldToScreenPoint(world);
        if (!std::isfinite(px.x) || !std::isfinite(px.y) || px.z <= 0.0f) return false;
        out = glm::vec2(px.x - screen.Center().x, screen.Center().y - px.y) * unitsPerPixel;
        return true;
    };
    std::vector<std::pair<glm::vec2, float>> characters;  // centre and radius, canvas units
    if (target && camera && unitsPerPixel > 0.0f && toCanvas(target->GetTransform().Position(), at)) {
        size = glm::vec2(spotlightSize);
        // A character the hole's edge would cut in two is taken in whole (with those it then
        // meets): the light falls on whole characters, as in the tutorial.
        if (const LevelView* level = LevelView::In(GetScene()))
            for (const CharacterColorView* c : level->Object().FindAllInTree<CharacterColorView>(false)) {
                const float radius = CHARACTER_RADIUS * c->GetTransform().LossyScale().x;
                glm::vec2 centre, rim;
                const glm::vec3 world = c->GetTransform().Position();
                if (toCanvas(world, centre) && toCanvas(world + glm::vec3(radius, 0.0f, 0.0f), rim))
                    characters.emplace_back(centre, glm::length(rim - centre));
            }
        glm::vec2 lo = at - 0.5f * size, hi = at + 0.5f * size;
        for (bool grown = true; grown;) {
            grown = false;
            for (const auto& [centre, radius] : characters) {
                const glm::vec2 near = glm::clamp(centre, lo, hi);
                const bool touches = glm::length(near - centre) < radius;
                const bool inside = glm::all(glm::greaterThanEqual(centre - radius, lo)) && glm::all(glm::lessThanEqual(centre + radius, hi));
                if (!touches || inside) continue;
                lo = glm::min(lo, centre - radius - SPOTLIGHT_MARGIN);
                hi = glm::max(hi, centre + radius + SPOTLIGHT_MARGIN);
                grown = true;
            }
        }
        at = 0.5f * (lo + hi);
        size = hi - lo;
    }
    spot->anchoredPosition = at;
    spot->sizeDelta = size;
    // The darkening stays over the screen whatever the spotlight's place.
    for (const auto& child : spot->Object().Children())
        if (auto* rt = child->Get<RectTransform>()) rt->anchoredPosition = -at;
    // The caption on the far side of the middle from the spotlight, as far from the hole's edge
    // as from a hole of the authored size; moved on along that side (then tried on the other) to
    // the first place where its plate, as wide as the screen, covers neither the hole nor a
    // character, between the top band and the "tap to continue" line.
    Text* t = caption.Get();
    RectTransform* rt = t ? t->Object().Get<RectTransform>() : nullptr;
    if (!rt) return;
    const float offset = 0.5f * size.y + (CAPTION_OFFSET - 0.5f * spotlightSize);
    const float away = at.y > 0.0f ? -1.0f : 1.0f;
    const float half = 0.5f * rt->sizeDelta.y;
    const float top = 0.5f * canvas.size.y - CAPTION_TOP_CLEAR - half;
    const float bottom = -0.5f * canvas.size.y + CAPTION_BOTTOM_CLEAR + half;
    auto clear = [&](float y) {
        if (y > top || y < bottom) return false;
        if (size.y > 0.0f && y + half > at.y - 0.5f * size.y && y - half < at.y + 0.5f * size.y) return false;
        for (const auto& [centre, radius] : characters)
            if (std::abs(centre.y - y) < half + radius) return false;
        return true;
    };
    float y = at.y + away * offset;
    bool found = clear(y);
    for (const float side : {away, -away})
        for (float d = offset; !found && d < canvas.size.y; d += CAPTION_STEP)
            if (clear(at.y + side * d)) {
                y = at.y + side * d;
                found = true;
            }
    rt->anchoredPosition = {0.0f, y};
}

void MechanicHint::Dismiss() {
    if (!IsShowing()) return;
    panel->SetActive(false);
    HapticFeedbackController::TriggerHaptics(HapticKind::LightImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
}

}  // namespace dangle
