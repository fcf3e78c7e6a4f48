#pragma once
// The root of a screen-space user interface. Everything below it with a RectTransform is laid out
// in canvas units, the units of `referenceResolution`, which the canvas scales to the screen
// (Service<Screen>) as ui_layout.h describes; the canvas's own rectangle is the whole screen.
//
// Canvases that are enabled and active in the tree register with the scene's UiEventSystem, which
// answers what lies under the pointer and dispatches clicks. Of overlapping canvases the one with
// the higher `sortingOrder` is on top; equal orders stack in the order they were enabled.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_layout.h"

namespace dangle {

class Canvas : public Component {
    DANGLE_COMPONENT(Canvas)
public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;

    static void Reflect(FieldBuilder<Canvas>& b) {
        b.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("sortingOrder", &Canvas::sortingOrder);
    }

    glm::vec2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    float matchWidthOrHeight = 0.5f;  // 0: follow the width, 1: the height
    int sortingOrder = 0;

    // Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // The screen in canvas units: origin at the bottom-left corner, size screen / scale.
    UiRect RootRect() const;

    // The nearest canvas on `object` or above it, or nullptr.
    static Canvas* Of(const SceneObject& object);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace dangle
