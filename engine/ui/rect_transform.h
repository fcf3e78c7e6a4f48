#pragma once
// The rectangle of a user-interface element, laid out inside its parent's rectangle (the nearest
// ancestor with a RectTransform or a Canvas) by anchors, pivot, size and anchored position, as
// ui_layout.h describes. The x and y of the object's local scale scale the rectangle about its pivot,
// and every ancestor's scale applies in turn; rotation is not taken into account.
//
// An element without a canvas above it is laid out on the screen at one pixel per unit.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_layout.h"

namespace dangle {

class Canvas;

class RectTransform : public Component {
    DANGLE_COMPONENT(RectTransform)
public:
    static void Reflect(FieldBuilder<RectTransform>& b) {
        b.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("sizeDelta", &RectTransform::sizeDelta)
            .Field("anchoredPosition", &RectTransform::anchoredPosition);
    }

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    glm::vec2 anchoredPosition{0.0f};

    UiAnchoring Anchoring() const { return {anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition}; }

    // The laid-out rectangle before any scale, in the parent's unscaled layout space, and the map
    // from that space to canvas space (the scales of this object and its ancestors).
    struct Frame {
        UiRect rect;
        UiMap toCanvas;
    };
    Frame ComputeFrame() const;
    // The rectangle in canvas units, scales applied.
    UiRect CanvasRect() const;
    // The rectangle in screen pixels (origin top-left, y down).
    UiRect ScreenRect() const;
    bool ContainsScreenPoint(glm::vec2 pixel) const { return ScreenRect().Contains(pixel); }

    // The canvas this element belongs to, or nullptr.
    Canvas* GetCanvas() const;
};

}  // namespace dangle
