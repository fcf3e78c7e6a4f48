// The reveal of a hidden character: a spin in which the hidden model is swapped for the model of
// its colour, 0.2 s after the hidden model starts "Spin"; the new model takes the spin over from its
// half-way point. In the slot (then placed again by its colour) or while falling.
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/sound_effects.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "game/merge/character_color_view.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"

namespace dangle {
namespace {

// Used twice in each reveal: from the start of the old spin to the swap, and from the swap to the
// removal of the old model. In the row that removal comes 0.1 + 0.2 + 0.2 = 0.5 s after the start,
// while falling after 0.4 s.
constexpr float SWAP_DELAY = 0.2f;
constexpr float SETTLE_DELAY = 0.1f;
constexpr float SPIN_HANDOVER = 0.5f;
const glm::vec3 MODEL_TURN(0.0f, 180.0f, 0.0f);

const SceneObject* ColourTemplate(const MergeAreaHost* level, CharacterColorType colour) {
    const CharacterToEnumMapping* mapping = level ? level->GetCharacterToEnumMapping() : nullptr;
    if (!mapping) {
        Log::Error("Reveal: the level has no character mapping");
        return nullptr;
    }
    return mapping->GetTemplate(colour, false);
}

SceneObject* CopyModel(const SceneObject& tpl, SceneObject& holder) {
    SceneObject* model = holder.GetScene()->Copy(tpl, &holder);
    model->GetTransform().SetLocalEulerAngles(MODEL_TURN);
    model->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    return model;
}

}  // namespace

Routine GameLogic::BlackCharacterAnimation(Handle<CharacterViewForBlocks> fellCharacter) {
    const std::weak_ptr<int> alive = alive_;
    co_await WaitSeconds{SETTLE_DELAY};
    CharacterViewForBlocks* fc = fellCharacter.Get();
    if (alive.expired() || !fc || !host_ || fc->Object().ChildCount() == 0) co_return;
    MergeAreaHost* level = host_;
    // Merged meanwhile (a hidden character counts with its true colour): it leaves as it is.
    if (HasMerged(fc)) co_return;

    Handle<SceneObject> oldOjb = fc->Object().Child(0);
    oldOjb->SetParent(&level->LevelObject(), true);
    // From here on the hidden model stands under the level: whatever ends the reveal early takes it
    // away too, so that no "?" is left behind.
    const auto dropOld = [&oldOjb] {
        if (SceneObject* old = oldOjb.Get()) old->GetScene()->Destroy(old);
    };
    Handle<Animator> oldAnimator = oldOjb->FindInTree<Animator>(false);
    const SceneObject* tpl = ColourTemplate(level, fc->characterColorType);
    if (!tpl) co_return;
    Handle<SceneObject> obj = CopyModel(*tpl, fc->Object());
    fc->animator = obj->FindInTree<Animator>(true);
    fc->PlayFallAnimation(false);
    fc->isBlack = false;
    obj->SetActive(false);
    if (oldAnimator) oldAnimator->Play("Spin", 0, 0.0f);

    co_await WaitSeconds{SWAP_DELAY};
    fc = fellCharacter.Get();
    if (alive.expired() || !fc) {
        dropOld();
        co_return;
    }
    PlaySound(SOUND_REVEAL);
    if (obj) obj->SetActive(true);
    if (oldOjb) oldOjb->SetActive(false);
    if (Animator* a = fc->animator.Get()) a->Play("Spin", 0, SPIN_HANDOVER);

    co_await WaitSeconds{SWAP_DELAY};
    fc = fellCharacter.Get();
    dropOld();
    if (alive.expired() || !fc) co_return;
    if (HasMerged(fc)) {
        Log::Info("Reveal: merged already, not placed again : " + fc->Object().Name());
        co_return;
    }
    Remove(charactersOnBlock, fc);
    AddObjToMergeArea(*fc);
}

// The reveal runs on the model holder, whatever carries it: a character caught before the reveal
// has finished has become a merge-area character on the same holder, and the reveal completes on
// it. The shown model's animator is the one the character animates.
Routine GameLogic::RevealInstantBlackCharacterAnimation(Handle<CharacterColorView> fellCharacter) {
    CharacterColorView* fc = fellCharacter.Get();
    if (!fc) co_return;
    Handle<SceneObject> holder = fc->characterParent;
    if (!holder || holder->ChildCount() == 0) {
        Log::Error("Reveal: the character has no model to swap", {fc->Object().Name(), fc->Object().Id()});
        co_return;
    }
    Handle<SceneObject> oldOjb = holder->Child(0);
    const SceneObject* tpl = ColourTemplate(fc->Object().FindInAncestors<MergeAreaHost>(), fc->characterColorType);
    if (!tpl) co_return;
    fc->SetEnabled(false);
    Handle<SceneObject> newObj = CopyModel(*tpl, *holder);
    newObj->SetActive(false);
    if (Animator* a = fc->animator.Get()) a->Play("Spin", 0, 0.0f);

    co_await WaitSeconds{SWAP_DELAY};
    if (!holder) co_return;  // the character is gone, its models with it
    ServiceIn<SoundEffects>(holder->GetScene()).PlaySound(SOUND_REVEAL);
    // What the merge area last asked the landed character to play, to go on with after the spin.
    std::string resumeState;
    float resumeSpeed = 1.0f;
    CharacterViewForBlocks* landed = fellCharacter ? nullptr : holder->Get<CharacterViewForBlocks>();
    if (landed)
        if (const Animator* shownBefore = landed->animator.Get()) {
            resumeState = shownBefore->CurrentState();
            resumeSpeed = shownBefore->speed;
        }
    if (newObj) newObj->SetActive(true);
    if (oldOjb) oldOjb->SetActive(false);
    Animator* shown = newObj ? newObj->FindInTree<Animator>(false) : nullptr;
    if (CharacterColorView* hanging = fellCharacter.Get()) hanging->animator = shown;
    else if (landed) landed->animator = shown;
    if (shown) shown->Play("Spin", 0, SPIN_HANDOVER);

    co_await WaitSeconds{SWAP_DELAY};
    if (!holder) co_return;
    if (SceneObject* old = oldOjb.Get()) old->GetScene()->Destroy(old);
    if (CharacterColorView* hanging = fellCharacter.Get()) {
        hanging->SetEnabled(true);
    } else if (CharacterViewForBlocks* view = holder->Get<CharacterViewForBlocks>()) {
        Animator* a = view->animator.Get();
        if (a && a->CurrentState() == "Spin" && !resumeState.empty() && resumeState != "Spin") {
            a->speed = resumeSpeed;
            a->Play(resumeState, 0, 0.0f);
        }
    }
    co_await WaitFrame{};
}

}  // namespace dangle
