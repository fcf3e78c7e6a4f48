/*
 * Reacts to objects entering two kinds of trigger area: one reports balls to the enclosing level,
 * the other removes whatever comes in.
 */
#include "game/level/final_trigger.h"

#include "engine/scene/scene.h"
#include "game/level/level_view.h"

namespace dangle {

void FinalTriggerForFallObjects::OnTriggerEnter2D(Collider2D& other) {
    if (&other.Object() == &Object()) return;  // our own collider, told about what it met
    SceneObject& go = other.Object();
    if (!go.CompareTag(BALL_TAG)) return;
    // The search starts at the trigger, wherever the ball itself hangs in the scene.
    if (LevelView* level = Object().FindInAncestors<LevelView>()) level->OnObjectDrop(&go);
}

void FinalTriggerForDestroy::OnTriggerEnter2D(Collider2D& other) {
    if (&other.Object() == &Object()) return;
    if (Scene* scene = other.GetScene()) scene->Destroy(&other.Object());
}

}  // namespace dangle
