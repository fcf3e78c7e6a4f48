/*
 * Gives a hanging character its coloured model and keeps its falling pose in step with its body.
 * The template comes from the mapping held by the enclosing merge area host, so the character must
 * sit under one when PrepareInit or Init runs. Init fills animator and myBody, which the frame
 * callback then reads.
 */
#include "game/merge/character_color_view.h"

#include "engine/physics2d/collider2d.h"
#include "engine/physics3d/hinge_3d.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/merge_area_host.h"

namespace dangle {

const int CharacterColorView::Fall = Animator::StringToHash("Fall");

const CharacterToEnumMapping* CharacterColorView::Mapping() const {
    MergeAreaHost* level = Object().FindInAncestors<MergeAreaHost>();
    return level ? level->GetCharacterToEnumMapping() : nullptr;
}

void CharacterColorView::PrepareInit() {
    const CharacterToEnumMapping* mapping = Mapping();
    const SceneObject* tpl = mapping ? mapping->GetTemplate(characterColorType, isBlack) : nullptr;
    // Without a holder Init would stop anyway, so no copy is made.
    if (tpl && characterParent.Get()) preparedModel_ = Scene::PrepareCopy(*tpl);
}

void CharacterColorView::Init() {
    const LogContext where{Object().Name(), Object().Id()};
    // The prepared copy is taken out first, so every exit below drops it and a second Init starts
    // without one.
    PreparedCopy prepared = std::move(preparedModel_);
    preparedModel_ = PreparedCopy();
    const CharacterToEnumMapping* mapping = Mapping();
    if (!mapping) {
        Log::Error("CharacterColorView.Init: the level has no character mapping", where);
        return;
    }
    const SceneObject* tpl = mapping->GetTemplate(characterColorType, isBlack);
    SceneObject* holder = characterParent.Get();
    if (!tpl || !holder) {
        // Only the missing holder is logged here, because GetTemplate reports a colour without a
        // row itself.
        if (!holder) Log::Error("CharacterColorView.Init: no model holder", where);
        return;
    }
    SceneObject* model = GetScene()->Copy(*tpl, prepared, holder);
    model->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    animator = model->FindInTree<Animator>(true);
    myBody = Object().Get<Body2D>();
}

void CharacterColorView::EnableCharacterCollider(bool enable) {
    SceneObject* holder = characterParent.Get();
    if (!holder) return;
    // Only colliders found on the holder itself are switched; a collider on the character's own
    // object keeps its state.
    for (Collider2D* c : holder->GetAll<Collider2D>()) c->SetEnabled(enable);
}

void CharacterColorView::PrepareForTheMerge() {
    Scene* scene = GetScene();
    if (Hinge3D* hinge = Object().Get<Hinge3D>()) scene->Destroy(hinge);
    if (Body2D* body = Object().Get<Body2D>()) {
        body->SetBodyType(BodyType2D::Kinematic);
        body->SetSimulated(false);
    }
    if (Collider2D* collider = Object().Get<Collider2D>()) scene->Destroy(collider);
}

void CharacterColorView::UpdateFallFlag() {
    const Body2D* body = myBody.Get();
    Animator* a = animator.Get();
    if (!body || !a) return;
    // Downward velocity is negative and the limit is inclusive: -4 sets the flag, -3.9 clears it.
    a->SetBool(Fall, body->Velocity().y <= -FALL_SPEED);
}

void CharacterColorView::OnFrame() { UpdateFallFlag(); }

CharacterColorView::DesignGizmo CharacterColorView::GetDesignGizmo() const {
    DesignGizmo g;
    g.cube = isBlack;
    // An edge of 1.2 and a radius of 0.6 make both shapes equally wide.
    g.size = isBlack ? 1.2f : 0.6f;
    g.color = DebugColor(characterColorType);
    g.position = GetTransform().Position();
    return g;
}

}  // namespace dangle
