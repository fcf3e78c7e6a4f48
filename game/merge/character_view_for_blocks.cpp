/*
 * Drives a landed character's animator by state name and lowers the character a little each frame
 * while slowFall is set. The animation calls do nothing without an animator.
 */
#include "game/merge/character_view_for_blocks.h"

#include "engine/scene/scene.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"

namespace dangle {

const int CharacterViewForBlocks::Fall = Animator::StringToHash("Fall");

void CharacterViewForBlocks::PlayFallAnimation(bool play) {
    if (Animator* a = animator.Get()) a->SetBool(Fall, play);
}

void CharacterViewForBlocks::PlayState(const char* state, float speed) {
    Animator* a = animator.Get();
    if (!a) return;
    // The speed stays on the animator, so the other states pass 1 to undo a walk's speed.
    a->speed = speed;
    a->Play(state);
}

void CharacterViewForBlocks::PlayWalkAnimation(float speed) { PlayState("Run", speed); }
void CharacterViewForBlocks::PlayDeathAnimation() { PlayState("Death", 1.0f); }
void CharacterViewForBlocks::PlayIdleAnimation() { PlayState("Idle 1", 1.0f); }
void CharacterViewForBlocks::DoMergeAnimation() { PlayState("Jump_shrink", 1.0f); }

void CharacterViewForBlocks::SlowSink(float dt) {
    if (!slowFall) return;
    MergeAreaHost* level = Object().FindInAncestors<MergeAreaHost>();
    const GameLogic* logic = level ? level->GetGameLogic() : nullptr;
    // Game over pauses the sink but leaves slowFall set.
    if (logic && logic->isGameOver) return;
    Transform& t = GetTransform();
    // The height is tested before the move: at 0.51 a step of 0.02 s still moves 0.04 units, and
    // the flag clears on a later step.
    if (t.Position().y >= SLOW_FALL_FLOOR) t.Translate(glm::vec3(0.0f, -SLOW_FALL_SPEED, 0.0f) * dt);
    else slowFall = false;
}

void CharacterViewForBlocks::OnFrame() { SlowSink(GetScene()->Clock().deltaTime); }

}  // namespace dangle
