#pragma once
// The merge-area face of a character: added by the merge-area logic to the model holder of a
// character that has landed. It carries the colour, the hidden flag and the animator of the current
// model, plays the character's animation states, and sinks the character slowly while `slowFall`.
#include "engine/anim/animator.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "game/merge/character_color_type.h"

namespace dangle {

class CharacterViewForBlocks : public Component {
    DANGLE_COMPONENT(CharacterViewForBlocks)
public:
    static constexpr float SLOW_FALL_SPEED = 2.0f;     // units per second
    static constexpr float SLOW_FALL_FLOOR = 0.5f;     // the sink stops below this world height
    static const int Fall;                             // the animator's id of "Fall"

    bool isBlack = false;
    CharacterColorType characterColorType = CharacterColorType::None;
    Handle<Animator> animator;
    bool slowFall = false;
    // Set when the character's reveal in the merge area starts; a revealed character makes no
    // placement sound when it is placed again.
    bool isBlackRevialed = false;

    static void Reflect(FieldBuilder<CharacterViewForBlocks>& b) {
        b.Field("isBlack", &CharacterViewForBlocks::isBlack)
            .Field("characterColorType", &CharacterViewForBlocks::characterColorType)
            .Field("animator", &CharacterViewForBlocks::animator)
            .Field("slowFall", &CharacterViewForBlocks::slowFall)
            .Field("isBlackRevialed", &CharacterViewForBlocks::isBlackRevialed);
    }

    void PlayFallAnimation(bool play);
    void PlayWalkAnimation(float speed);
    void PlayDeathAnimation();
    void PlayIdleAnimation();
    void DoMergeAnimation();

    // One step of the slow sink over `dt` seconds (the frame callback does this every frame).
    void SlowSink(float dt);

protected:
    void OnFrame() override;

private:
    void PlayState(const char* state, float speed);
};

}  // namespace dangle
