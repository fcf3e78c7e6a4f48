#pragma once
// The hanging face of a character: a 2D body tied to ropes, whose model holder (`characterParent`,
// the body's first child) carries the model of its colour, or the hidden model while `isBlack`.
// Every frame the animator's "Fall" flag shows whether the body drops faster than 4 units/s.
#include "engine/anim/animator.h"
#include "engine/physics2d/body2d.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/merge/character_color_type.h"

namespace dangle {

struct CharacterToEnumMapping;

class CharacterColorView : public Component {
    DANGLE_COMPONENT(CharacterColorView)
public:
    static constexpr float FALL_SPEED = 4.0f;  // downward speed from which the falling pose shows
    static const int Fall;                     // the animator's id of "Fall"

    bool isBlack = false;
    CharacterColorType characterColorType = CharacterColorType::None;
    Handle<Body2D> myBody;
    Handle<SceneObject> characterParent;
    Handle<Animator> animator;

    static void Reflect(FieldBuilder<CharacterColorView>& b) {
        b.Field("isBlack", &CharacterColorView::isBlack)
            .Field("characterColorType", &CharacterColorView::characterColorType)
            .Field("myBody", &CharacterColorView::myBody)
            .Field("characterParent", &CharacterColorView::characterParent)
            .Field("animator", &CharacterColorView::animator);
    }

    // Dresses the character: a copy of its template (the hidden one while `isBlack`) under the model
    // holder at (0, 0, 0), its animator, and the body. Without a template (no level, no mapping, or
    // no row for the colour) the error log says so and the character stays undressed.
    void Init();
    // Makes the copy of the template Init would take now, for an Init that comes later (a pipe's
    // character dressed when the pipe releases it): Init then places it instead of copying, with
    // the same result. If the template Init finds then is another one, it copies that one.
    void PrepareInit();
    // Switches the 2D colliders on the model holder's own object (not its children).
    void EnableCharacterCollider(bool enable);
    // Not used by the game's flow: takes the character out of the physics for a merge.
    void PrepareForTheMerge();
    // Sets the animator's "Fall" from the body's vertical velocity (the frame callback does this).
    void UpdateFallFlag();

    // What the design view draws for a hanging character: a cube of edge 1.2 for a hidden one,
    // otherwise a sphere of radius 0.6, in the colour's debug colour (out_of_range outside 0 to 7).
    struct DesignGizmo {
        bool cube = false;
        float size = 0.0f;  // edge of the cube or radius of the sphere
        Color color;
        glm::vec3 position{0.0f};
    };
    DesignGizmo GetDesignGizmo() const;

protected:
    void OnFrame() override;

private:
    const CharacterToEnumMapping* Mapping() const;
    PreparedCopy preparedModel_;
};

}  // namespace dangle
