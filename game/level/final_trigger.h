#pragma once
// The two trigger areas of a level.
//   FinalTriggerForFallObjects  the catch area at the bottom: an entering object tagged "Ball" is
//                               handed to the level (LevelView::OnObjectDrop); others are ignored.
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
