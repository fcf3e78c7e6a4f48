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
#include "engine/physics2d/collider2d.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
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

const SceneObject* LevelObjectOrNull(MergeAreaHost* level) { return level ? &level->LevelObject() : nullptr; }

// The largest part of the slots' spacing that a character standing in the row may span: it fits
// its slot pad and leaves its neighbours room (levels framed close make hanging characters larger
// than the row's pads).
constexpr float ROW_FIT = 0.9f;

// Scales a converted character down, when it is wider than the slots of `logic` allow; never up.
void FitToSlot(SceneObject& holder, const GameLogic* logic) {
    if (!logic || logic->blocks.size() < 2) return;
    const Blocks* a = logic->blocks[0].Get();
    const Blocks* b = logic->blocks[1].Get();
    if (!a || !b) return;
    const float pitch = glm::length(glm::vec2(b->GetTransform().Position() - a->GetTransform().Position()));
    const Collider2D* collider = holder.Get<Collider2D>();
    const float width = 2.0f * (collider ? collider->Radius() : 0.6f) * holder.GetTransform().LossyScale().x;
    if (pitch <= 0.0f || width <= ROW_FIT * pitch) return;
    holder.GetTransform().SetLocalScale(holder.GetTransform().LocalScale() * (ROW_FIT * pitch / width));
}

}  // namespace

void GameLogic::PlaySound(int clipId) const {
    // The sounds of the level's own scene (the process's for a logic without a level).
    ServiceIn<SoundEffects>(host_ ? host_->HostComponent().GetScene() : nullptr).PlaySound(clipId);
}

// ---- A. conversion ---------------------------------------------------------------------------------

CharacterViewForBlocks* GameLogic::GetCharacterViewForBlocks(CharacterColorView& characterColorView) {
    // The level the character hangs in.
    MergeAreaHost* level = characterColorView.Object().FindInAncestors<MergeAreaHost>();
    return Convert(characterColorView, level, level ? level->GetGameLogic() : nullptr);
}

CharacterViewForBlocks* GameLogic::Convert(CharacterColorView& characterColorView, MergeAreaHost* level,
                                           const GameLogic* logic) {
    SceneObject& hanging = characterColorView.Object();
    Scene* scene = hanging.GetScene();
    characterColorView.EnableCharacterCollider(false);
    if (hanging.ChildCount() == 0) {
        Log::Error("GetCharacterViewForBlocks: the character has no model holder", {hanging.Name(), hanging.Id()});
        return nullptr;
    }
    SceneObject* holder = hanging.Child(0);
    // The landed character becomes a child of the level.
    holder->SetParent(level ? &level->LevelObject() : nullptr, true);
    Transform& t = holder->GetTransform();
    t.SetLocalPosition({t.LocalPosition().x, -1.0f, 0.0f});
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    FitToSlot(*holder, logic);

    auto* view = holder->Add<CharacterViewForBlocks>();
    // The model that is shown: while a reveal in the air is under way the holder carries both the
    // hidden model and the colour's, one of them inactive.
    view->animator = holder->FindInTree<Animator>(false);
    if (!view->animator) view->animator = holder->FindInTree<Animator>(true);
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

// ---- the landing: conversion, journal, queue ----------------------------------------------------------

CharacterViewForBlocks* GameLogic::Land(CharacterColorView& hanging) {
    const std::string name = hanging.Object().Name();
    CharacterViewForBlocks* character = Convert(hanging, host_, this);
    if (!character) return nullptr;
    hangingNames_[character->Object().Id()] = name;
    TakeIn(*character);
    return character;
}

void GameLogic::TakeIn(CharacterViewForBlocks& character) {
    const Output output = ProcessForData(character);
    AddOutput(character, output);
#ifdef DANGLE_DEBUG_BUILD
    Log::Info("::: " + output.ToJson().dump(4));
#endif
    charactersInQueue.emplace_back(&character);
    if (charactersInQueue.size() == 1) {
        AddObjToMergeArea(*charactersInQueue[0]);
    } else {
        MoveCharacterRandomPos(character);
        character.slowFall = false;
    }
}

bool GameLogic::HoldsWaitingCharacters() const {
    for (const auto& h : charactersInQueue)
        if (h) return true;
    return false;
}

std::string GameLogic::HangingName(const CharacterViewForBlocks& character) const {
    auto it = hangingNames_.find(character.Object().Id());
    return it == hangingNames_.end() ? character.Object().Name() : it->second;
}

// ---- D. placement ----------------------------------------------------------------------------------

void GameLogic::AddObjToMergeArea(CharacterViewForBlocks& c) {
    // A merged character is on its way out (destroyed 0.4 s after its merge started); the character
    // whose arrival merged it still holds the queue until the gap has closed.
    if (HasMerged(&c)) {
        Log::Info("AddObjToMergeArea skipped, merged already : " + c.Object().Name());
        return;
    }
    PruneRow();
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
    // A level without merge slots (dangle-check names it) has nowhere to walk to: the placement
    // is abandoned like an invalid row, and the character stays where it landed.
    if (blocks.empty()) {
        Log::Error("No merge slots: " + c.Object().Name() + " is not placed");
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
                           LevelObjectOrNull(host_));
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

// The walk targets the slot of the place the character holds in the row now. That is the decided
// index unless the row changed while the placement was acted out: completing a neighbour's walk
// (the shift above) runs its arrival at once, and a merge there takes characters out of the row in
// front of this one. Walking to the decided index then would leave a gap in the row and put two
// characters on one slot.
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
    PruneRow();
    if (HasMerged(&c)) return;  // merged while it walked: its merge has taken it out of the row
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
        if (MergeAreaHost* level = host_)
            StartRoutine(level->LevelObject(), BlackCharacterAnimation(Handle<CharacterViewForBlocks>(&c)));
        else
            Log::Error("Black object detected without a level to reveal it on");
        return;
    }
    if (o.isGameOver && !IsGameOver(static_cast<int>(charactersOnBlock.size()))) {
        // The row was full when this placement was decided; a character has left it since.
        Log::Info("Row no longer full, continue");
        Remove(charactersInQueue, &c);
        CheckList();
        return;
    }
    if (o.isGameOver) {
        isGameOver = true;
        Remove(charactersInQueue, &c);
        UpdateInstant();
        Log::Info("Game Over");
        if (host_) host_->OnGameOver();
        PlayRandomDeathAnimationOnBlocks();
        return;
    }
    if (!o.mergedItems.empty()) {
        MergeOnArrival(c, o);
        return;
    }
    Log::Info("No merge continue");
}

// The merge takes the live characters of the decided colour that stand in the row, when they are
// still three or more: the row may have changed since the decision (a revealed character placed
// again may have decided on the same group, which has merged and left the row since; a character
// may have been destroyed). When the row has not changed, these are exactly the decided ones.
// Each merged character leaves the row and the queue at once, stops where it is and is never
// placed again; the arriving character alone stays first in the queue until the gap has closed.
void GameLogic::MergeOnArrival(CharacterViewForBlocks& c, const Output& o) {
    PruneRow();
    const CharacterViewForBlocks* decided = nullptr;
    for (const auto& h : o.mergedItems)
        if (IsLive(h)) {
            decided = h.Get();
            break;
        }
    CharacterList merging;
    if (decided)
        for (const auto& h : charactersOnBlock)
            if (h->characterColorType == decided->characterColorType) merging.push_back(h);
    if (merging.size() < 3) {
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
        merged_.insert(h->Id());
        if (h.Get() == &c) continue;
        tweens.Kill(h->Object(), false);  // a walk or shift still under way ends where it is
        Remove(charactersInQueue, h.Get());
    }
    for (const auto& h : merging) {
        if (!h) continue;
        CharacterViewForBlocks& m = *h;
        tweens.MoveY(m.Object(), MERGE_LIFT_HEIGHT, MERGE_LIFT_TIME);
        m.DoMergeAnimation();
        if (host_) host_->OnObjectMerged(m);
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
                       LevelObjectOrNull(host_));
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
    PruneRow();
    for (const auto& b : blocks)
        if (b) b->NotPressed();
    for (size_t i = 0; i < charactersOnBlock.size() && i < blocks.size(); ++i)
        if (Blocks* b = blocks[i].Get()) b->Pressed();
}

}  // namespace dangle
