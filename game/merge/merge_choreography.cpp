// Acting out a placement: the walk into the slot, the neighbours that make room, the arrival, the
// merge, closing the gap and serving the queue in landing order.
//
// Serving order: the first queue entry is the character being placed. It leaves the queue right
// after its walk starts when it neither merges nor fills the row; after a merge, when the gap has
// closed (0.35 s after its arrival), or at its arrival when nobody stood behind; at its arrival
// when it fills the row. A revealed hidden character is placed again by its reveal, not by the
// queue, and like every placement ends by serving the queue; a queue entry whose own placement is
// still under way stands in the row already and is not placed a second time.
#include <algorithm>

#include "engine/audio/sound_effects.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/tween/tween_manager.h"
#include "game/merge/auto_rotate_in_direction_2d.h"
#include "game/merge/character_color_view.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"
#include "game/merge/merge_math.h"

namespace dangle {
namespace {

TweenManager& TweensOf(const Component& c) { return c.GetScene()->System<TweenManager>(); }

const SceneObject* LevelObjectOrNull() {
    MergeAreaHost* level = MergeAreaHost::Instance();
    return level ? &level->LevelObject() : nullptr;
}

}  // namespace

void GameLogic::PlaySound(int clipId) const { Service<SoundEffects>::Get().PlaySound(clipId); }

// ---- A. conversion ---------------------------------------------------------------------------------

CharacterViewForBlocks* GameLogic::GetCharacterViewForBlocks(CharacterColorView& characterColorView) {
    SceneObject& hanging = characterColorView.Object();
    Scene* scene = hanging.GetScene();
    characterColorView.EnableCharacterCollider(false);
    if (hanging.ChildCount() == 0) {
        Log::Error("GetCharacterViewForBlocks: the character has no model holder", {hanging.Name(), hanging.Id()});
        return nullptr;
    }
    SceneObject* holder = hanging.Child(0);
    MergeAreaHost* level = MergeAreaHost::Instance();
    holder->SetParent(level ? &level->LevelObject() : nullptr, true);
    Transform& t = holder->GetTransform();
    t.SetLocalPosition({t.LocalPosition().x, -1.0f, 0.0f});
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    auto* view = holder->Add<CharacterViewForBlocks>();
    view->animator = holder->FindInTree<Animator>(true);
    view->characterColorType = characterColorView.characterColorType;
    view->PlayFallAnimation(false);
    view->isBlack = characterColorView.isBlack;

    // The facing helper of the hanging pose would fight the merge area's own turns.
    AutoRotateInDirection2d* facing = holder->FindInTree<AutoRotateInDirection2d>(true);
    if (!facing) facing = hanging.FindInTree<AutoRotateInDirection2d>(true);
    if (facing) scene->Destroy(facing);
    scene->Destroy(&hanging);
    return view;
}

// ---- D. placement ----------------------------------------------------------------------------------

void GameLogic::AddObjToMergeArea(CharacterViewForBlocks& c) {
    if (IndexOf(charactersOnBlock, &c) >= 0) {
        Log::Info("AddObjToMergeArea skipped, already in the row : " + c.Object().Name());
        return;
    }
    c.PlayWalkAnimation(1.0f);
    Log::Info("## AddObjToMergeArea : " + std::to_string(charactersOnBlock.size()));
    if (isGameOver) {
        MoveCharacterRandomPos(c);
        Log::Info("Already Game Over");
        return;
    }
    if (charactersOnBlock.size() > blocks.size()) {
        Log::Error("Invalid Game Data");
        return;
    }
    TweenManager& tweens = TweensOf(c);
    tweens.Kill(c.Object(), false);
    Log::Info("Process Character : " + c.Object().Name());

    const Output o = GetMatchingIndex(charactersOnBlock, c);
    charactersOnBlock.insert(charactersOnBlock.begin() + o.index, Handle<CharacterViewForBlocks>(&c));
    if (onPlacement) onPlacement(c, o);
    Log::Info(std::string("hasMovedOthers : ") + (o.hasMovedOthers ? "True" : "False"));
    const size_t m = o.mergedItems.size();

    if (o.hasMovedOthers) {
        // Those behind the new place move one slot right. A walk still under way ends at its
        // target at once and its arrival runs now, which may change the row: each moves to the
        // slot of the place it holds after that.
        const CharacterList behind(charactersOnBlock.begin() + o.index + 1, charactersOnBlock.end());
        for (const auto& h : behind) {
            if (!h) continue;
            tweens.Kill(h->Object(), true);
            const int i = IndexOf(charactersOnBlock, h.Get());
            if (h && i >= 0 && i < static_cast<int>(blocks.size()))
                tweens.Move(h->Object(), GetPositionForIndex(i), MOVE_ANIMATION_TIME * SHIFT_TIME_FACTOR)
                    .SetEase(Ease::OutBack);
        }
        tweens.DelayedCall(MOVE_ANIMATION_TIME * SHIFT_TIME_FACTOR, Guard([this] { PlaySound(SOUND_SETTLE); }),
                           LevelObjectOrNull());
        UpdateInstant();
        if (!c.isBlackRevialed) PlaySound(SOUND_PLACE);
        WalkIntoSlot(c, o);
    } else {
        WalkIntoSlot(c, o);
        if (!c.isBlackRevialed) PlaySound(SOUND_PLACE);
    }
    if (m > 0) return;  // finished at the arrival
    Log::Info("No merge continue Instant");
    if (!o.isGameOver) {
        Remove(charactersInQueue, &c);
        CheckList();
    } else {
        Log::Info("PreGameOver");
    }
}

// ---- W. walk into the slot ---------------------------------------------------------------------------

void GameLogic::WalkIntoSlot(CharacterViewForBlocks& c, const Output& o) {
    int index = IndexOf(charactersOnBlock, &c);
    if (index < 0) index = o.index;
    index = std::min(index, static_cast<int>(blocks.size()) - 1);
    const glm::vec3 target = GetPositionForIndex(index);
    const glm::vec3 p = c.GetTransform().Position();
    c.GetTransform().SetLocalRotation(LookRotation({p.x - target.x, 0.0f, p.z - Z_POF_OF_BLOCKS}));
    const Handle<CharacterViewForBlocks> h(&c);
    TweensOf(c).Move(c.Object(), target, MOVE_ANIMATION_TIME).OnComplete(Guard([this, h, o] {
        if (CharacterViewForBlocks* arrived = h.Get()) AfterObjectAdd(*arrived, o);
    }));
}

// ---- E. arrival ------------------------------------------------------------------------------------

void GameLogic::AfterObjectAdd(CharacterViewForBlocks& c, const Output& o) {
    c.GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Log::Info("AfterObjectAdd");
    c.slowFall = false;
    c.PlayIdleAnimation();
    PlaySound(SOUND_SETTLE);
    if (isGameOver) {
        Log::Info("Already Game Over");
        c.PlayDeathAnimation();
        return;
    }
    if (o.isBlackObject) {
        Log::Info("Black object detected");
        c.isBlack = false;
        c.isBlackRevialed = true;
        UpdateInstant();
        if (MergeAreaHost* level = MergeAreaHost::Instance())
            StartRoutine(level->LevelObject(), BlackCharacterAnimation(Handle<CharacterViewForBlocks>(&c)));
        else
            Log::Error("Black object detected without a level to reveal it on");
        return;
    }
    if (o.isGameOver) {
        isGameOver = true;
        Remove(charactersInQueue, &c);
        UpdateInstant();
        Log::Info("Game Over");
        if (MergeAreaHost* level = MergeAreaHost::Instance()) level->OnGameOver();
        PlayRandomDeathAnimationOnBlocks();
        return;
    }
    if (!o.mergedItems.empty()) {
        MergeOnArrival(c, o);
        return;
    }
    Log::Info("No merge continue");
}

// The merge takes the decided characters that still stand in the row (a revealed character placed
// again may have decided on the same group, which has merged and left the row since); the row keeps
// everyone else in order, which is the decided final row whenever the row has not changed since the
// decision.
void GameLogic::MergeOnArrival(CharacterViewForBlocks& c, const Output& o) {
    CharacterList merging;
    for (const auto& h : o.mergedItems)
        if (h && IndexOf(charactersOnBlock, h.Get()) >= 0) merging.push_back(h);
    if (merging.empty()) {
        Log::Info("Merge skipped, its characters have merged already");
        Remove(charactersInQueue, &c);
        CheckList();
        return;
    }

    Log::Info("3 item found merge continue 0");
    PlaySound(SOUND_MERGE);
    const int k = IndexOf(charactersOnBlock, merging.front().Get());
    TweenManager& tweens = TweensOf(c);
    Scene* scene = c.GetScene();
    for (const auto& h : merging) {
        if (!h) continue;
        CharacterViewForBlocks& m = *h;
        tweens.MoveY(m.Object(), MERGE_LIFT_HEIGHT, MERGE_LIFT_TIME);
        m.DoMergeAnimation();
        if (MergeAreaHost* level = MergeAreaHost::Instance()) level->OnObjectMerged(m);
        if (h) scene->Destroy(&h->Object(), MERGE_DESTROY_DELAY);
    }
    Log::Info("3 item found merge continue 1");
    CharacterList rest;
    for (const auto& h : charactersOnBlock)
        if (IndexOf(merging, h.Get()) < 0) rest.push_back(h);
    charactersOnBlock = std::move(rest);
    UpdateInstant();

    if (k >= static_cast<int>(charactersOnBlock.size())) {
        Log::Info("3 item found merge continue 3");
        Remove(charactersInQueue, &c);
        CheckList();
        return;
    }
    for (int i = k; i < static_cast<int>(charactersOnBlock.size()); ++i)
        if (CharacterViewForBlocks* x = charactersOnBlock[static_cast<size_t>(i)].Get())
            tweens.Move(x->Object(), GetPositionForIndex(i), MOVE_ANIMATION_TIME * SHIFT_TIME_FACTOR).SetEase(Ease::OutBack);
    const Handle<CharacterViewForBlocks> placed(&c);
    tweens.DelayedCall(MOVE_ANIMATION_TIME * NEXT_AFTER_MERGE_FACTOR, Guard([this, placed] { ServeNextAfter(placed.Get()); }),
                       LevelObjectOrNull());
    Log::Info("3 item found merge continue 2");
}

void GameLogic::ServeNextAfter(const CharacterViewForBlocks* c) {
    if (c) Remove(charactersInQueue, c);
    CheckList();
}

// ---- F, G. serving the queue, slot presses ------------------------------------------------------------

void GameLogic::CheckList() {
    if (isGameOver) {
        Log::Info("Already Game Over");
        return;
    }
    UpdateInstant();
    // A queued character that no longer exists cannot be served and would hold up everyone behind.
    charactersInQueue.erase(std::remove_if(charactersInQueue.begin(), charactersInQueue.end(),
                                           [](const auto& h) { return !h; }),
                            charactersInQueue.end());
    if (!charactersInQueue.empty()) AddObjToMergeArea(*charactersInQueue.front());
}

void GameLogic::UpdateInstant() {
    for (const auto& b : blocks)
        if (b) b->NotPressed();
    for (size_t i = 0; i < charactersOnBlock.size() && i < blocks.size(); ++i)
        if (Blocks* b = blocks[i].Get()) b->Pressed();
}

}  // namespace dangle
