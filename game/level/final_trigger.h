#pragma once
// The two trigger areas of a level.
//   FinalTriggerForFallObjects  the catch area at the bottom: an entering object tagged "Ball" is
//                               handed to the level the trigger stands in (the nearest LevelView on
//                               its object or above it: LevelView::OnObjectDrop, which lands it in
//                               that level's merge area); others are ignored, and so is everything
//                               when the trigger stands in no level.
//   FinalTriggerForDestroy      destroys whatever enters it.
#include "engine/physics2d/collider2d.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class FinalTriggerForFallObjects : public Component, public TriggerListener2D {
    DANGLE_COMPONENT(FinalTriggerForFallObjects)
public:
    static constexpr const char* BALL_TAG = "Ball";
    void OnTriggerEnter2D(Collider2D& other) override;
};

class FinalTriggerForDestroy : public Component, public TriggerListener2D {
    DANGLE_COMPONENT(FinalTriggerForDestroy)
public:
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace dangle
