// The reveal of a hidden character: a spin in which the hidden model is swapped for the model of
// its colour, 0.2 s after the hidden model starts "Spin"; the new model takes the spin over from its
// half-way point. In the slot (then placed again by its colour) or while falling.
#include "engine/anim/animator.h"
#include "engine/audio/sound_effects.h"
#include "engine/scene/scene.h"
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

const SceneObject* ColourTemplate(CharacterColorType colour) {
    MergeAreaHost* level = MergeAreaHost::Instance();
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
    // Copied into the routine's own state, because the routine runs on the level object and may
    // resume after this GameLogic is gone; testing the copy does not touch `this`.
    const std::weak_ptr<int> alive = alive_;
    co_await WaitSeconds{SETTLE_DELAY};
    CharacterViewForBlocks* fc = fellCharacter.Get();
    MergeAreaHost* level = MergeAreaHost::Instance();
    if (alive.expired() || !fc || !level || fc->Object().ChildCount() == 0) co_return;

    Handle<SceneObject> oldOjb = fc->Object().Child(0);
    // Moved out of the character's tree so that the copy made below takes its place there, while
    // the old model plays the first part of the spin under the level object.
    oldOjb->SetParent(&level->LevelObject(), true);
    Handle<Animator> oldAnimator = oldOjb->FindInTree<Animator>(false);
    const SceneObject* tpl = ColourTemplate(fc->characterColorType);
    if (!tpl) co_return;
    Handle<SceneObject> obj = CopyModel(*tpl, fc->Object());
    fc->animator = obj->FindInTree<Animator>(true);
    fc->PlayFallAnimation(false);
    fc->isBlack = false;
    obj->SetActive(false);
    if (oldAnimator) oldAnimator->Play("Spin", 0, 0.0f);

    co_await WaitSeconds{SWAP_DELAY};
    // The handle is resolved again after every wait, since the character may have been destroyed
    // meanwhile and the earlier pointer would dangle.
    fc = fellCharacter.Get();
    if (alive.expired() || !fc) co_return;
    PlaySound(SOUND_REVEAL);
    if (obj) obj->SetActive(true);
    if (oldOjb) oldOjb->SetActive(false);
    if (Animator* a = fc->animator.Get()) a->Play("Spin", 0, SPIN_HANDOVER);

    co_await WaitSeconds{SWAP_DELAY};
    fc = fellCharacter.Get();
    if (alive.expired() || !fc) co_return;
    if (SceneObject* old = oldOjb.Get()) old->GetScene()->Destroy(old);
    // Must come before the placement: AddObjToMergeArea skips a character that is still in the
    // row, so the revealed one would never be matched by its colour. With four in the row, the
    // decision is made against the other three.
    Remove(charactersOnBlock, fc);
    AddObjToMergeArea(*fc);
}

// Static and without a life token, as it uses no GameLogic state; only the character's handle has
// to be checked after a wait.
Routine GameLogic::RevealInstantBlackCharacterAnimation(Handle<CharacterColorView> fellCharacter) {
    CharacterColorView* fc = fellCharacter.Get();
    if (!fc) co_return;
    SceneObject* holder = fc->characterParent.Get();
    if (!holder || holder->ChildCount() == 0) {
        Log::Error("Reveal: the character has no model to swap", {fc->Object().Name(), fc->Object().Id()});
        co_return;
    }
    Handle<SceneObject> oldOjb = holder->Child(0);
    const SceneObject* tpl = ColourTemplate(fc->characterColorType);
    if (!tpl) co_return;
    // Disabled only once holder and template are known, so the early exits above leave the
    // component running. From here the routine stops early only if the character is gone.
    fc->SetEnabled(false);
    Handle<SceneObject> newObj = CopyModel(*tpl, *holder);
    newObj->SetActive(false);
    if (Animator* a = fc->animator.Get()) a->Play("Spin", 0, 0.0f);

    co_await WaitSeconds{SWAP_DELAY};
    fc = fellCharacter.Get();
    if (!fc) co_return;
    Service<SoundEffects>::Get().PlaySound(SOUND_REVEAL);
    if (newObj) newObj->SetActive(true);
    if (oldOjb) oldOjb->SetActive(false);
    fc->animator = newObj ? newObj->FindInTree<Animator>(false) : nullptr;
    if (Animator* a = fc->animator.Get()) a->Play("Spin", 0, SPIN_HANDOVER);

    co_await WaitSeconds{SWAP_DELAY};
    fc = fellCharacter.Get();
    if (!fc) co_return;
    if (SceneObject* old = oldOjb.Get()) old->GetScene()->Destroy(old);
    fc->SetEnabled(true);
    co_await WaitFrame{};
}

}  // namespace dangle
