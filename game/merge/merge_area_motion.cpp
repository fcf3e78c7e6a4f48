// Motion of characters that do not stand in a slot: the wander of waiting characters between the
// scatter points, the death sweep of a lost level, and the unused walk to a slot's front.
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/tween/tween_manager.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"
#include "game/merge/merge_math.h"
#include "game/merge/random_points_view.h"

namespace dangle {

// A waiting character walks to a scatter point at 0.2 s per unit of horizontal distance, then to
// the next; once the game is over it dies where its walk ends. In a level without scatter points it
// waits where it landed (and dies there at once after game over) until it is served.
void GameLogic::MoveCharacterRandomPos(CharacterViewForBlocks& view) {
    MergeAreaHost* level = host_;
    const RandomPointsView* points = level ? level->GetRandomPointsView() : nullptr;
    const std::optional<glm::vec3> target = points ? points->GetRandomPos() : std::nullopt;
    if (!target) {
        if (isGameOver) view.PlayDeathAnimation();
        else view.PlayIdleAnimation();
        return;
    }
    const glm::vec3 p = view.GetTransform().Position();
    const glm::vec3 d(p.x - target->x, 0.0f, p.z - target->z);
    view.GetTransform().SetLocalRotation(LookRotation(d));
    view.PlayWalkAnimation(RANDOM_MOVE_ANIMATION_TIME);
    const float duration = glm::length(d) * WANDER_SECONDS_PER_UNIT / RANDOM_MOVE_ANIMATION_TIME;
    const Handle<CharacterViewForBlocks> h(&view);
    view.GetScene()
        ->System<TweenManager>()
        .Move(view.Object(), *target, duration)
        .SetEase(Ease::Linear)
        .OnComplete(Guard([this, h] {
            CharacterViewForBlocks* v = h.Get();
            if (!v) return;
            if (isGameOver) v->PlayDeathAnimation();
            else MoveCharacterRandomPos(*v);
        }));
}

// Every character of the row turns to a random heading and dies, each after its own random delay
// of up to a second of real time.
void GameLogic::PlayRandomDeathAnimationOnBlocks() {
    PlaySound(SOUND_DEATH_SWEEP);
    MergeAreaHost* level = host_;
    Random& random = ServiceIn<Random>(level ? level->HostComponent().GetScene() : nullptr);
    const SceneObject* bound = level ? &level->LevelObject() : nullptr;
    for (const auto& h : charactersOnBlock) {
        if (!h) continue;
        const float delay = random.Value();
        const int heading = random.Range(0, 360);
        TweenManager& tweens = h->GetScene()->System<TweenManager>();
        tweens.DelayedCall(
            delay,
            [h, heading] {
                CharacterViewForBlocks* c = h.Get();
                if (!c) return;
                c->GetScene()->System<TweenManager>().LocalRotate(c->Object(), glm::vec3(0.0f, static_cast<float>(heading), 0.0f),
                                                                 DEATH_TURN_TIME);
                c->PlayDeathAnimation();
            },
            bound);
    }
}

void GameLogic::MoveCharacterToNearPosition(CharacterViewForBlocks& view, int index) {
    constexpr float NEAR_DEPTH = -6.87f;
    Log::Error("Moving");
    const glm::vec3 target = GetPositionForIndex(index);
    view.PlayWalkAnimation(1.0f);
    view.GetScene()->System<TweenManager>().Move(view.Object(), {target.x, target.y, NEAR_DEPTH}, MOVE_ANIMATION_TIME * 5.0f);
    const glm::vec3 p = view.GetTransform().Position();
    view.GetTransform().SetLocalRotation(LookRotation({p.x - target.x, 0.0f, p.z - NEAR_DEPTH}));
}

}  // namespace dangle
