#pragma once
// The visible elements of a user interface: images (UiImage, not to be confused with the renderer's
// pixel Image) and text labels. Both need a RectTransform on
// their object to have a place. A graphic whose `raycastTarget` is set, that is enabled and active
// in the tree under an active canvas, catches the pointer over its rectangle: the pointer is then
// "over the user interface" and a button on it or above it can be clicked. Text labels do not catch
// the pointer unless told to, so labels laid over the play field never block a swipe.
//
// A graphic may carry a material (ui_material.h): a shader and the properties it reads. Its
// stencil comparison decides how the graphic meets the masks above it, for drawing and for the
// pointer alike.
//
// Only the data lives here; drawing them is the renderer's business.
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_material.h"

namespace dangle {

class RectTransform;

class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    UiMaterialRef material;  // nullptr: the default material

    // The material to draw with, asked for every time the graphic is drawn or ray-cast: `material`
    // unless a type changes it (nullptr: the default).
    virtual UiMaterialRef MaterialForRendering() { return material; }

    RectTransform* GetRectTransform() const;
    // Whether the pointer can land on it now: a raycast target, enabled, active in the tree.
    bool CatchesPointer() const { return raycastTarget && IsActiveAndEnabled(); }
};

class UiImage : public Graphic {
    DANGLE_COMPONENT(UiImage)
public:
    static void Reflect(FieldBuilder<UiImage>& b) {
        b.Field<Color>("color", &UiImage::color)
            .Field<bool>("raycastTarget", &UiImage::raycastTarget)
            .Field("sprite", &UiImage::sprite)
            .Field<UiMaterialRef>("material", &UiImage::material);
    }

    std::string sprite;  // the name of the sprite asset; empty draws a plain rectangle of `color`
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
DANGLE_ENUM_INFO(TextAlignment, "text alignment", {TextAlignment::UpperLeft, "UpperLeft"},
                 {TextAlignment::UpperCenter, "UpperCenter"}, {TextAlignment::UpperRight, "UpperRight"},
                 {TextAlignment::MiddleLeft, "MiddleLeft"}, {TextAlignment::MiddleCenter, "MiddleCenter"},
                 {TextAlignment::MiddleRight, "MiddleRight"}, {TextAlignment::LowerLeft, "LowerLeft"},
                 {TextAlignment::LowerCenter, "LowerCenter"}, {TextAlignment::LowerRight, "LowerRight"})

class Text : public Graphic {
    DANGLE_COMPONENT(Text)
public:
    static void Reflect(FieldBuilder<Text>& b) {
        b.Field("text", &Text::text)
            .Field<Color>("color", &Text::color)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field<bool>("raycastTarget", &Text::raycastTarget);
    }

    Text() {
        color = Color(0.196f, 0.196f, 0.196f, 1.0f);
        raycastTarget = false;
    }

    std::string text;
    int fontSize = 40;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
};

// Clips what lies below it to its own rectangle: the pointer does not reach the graphics of its
// descendants outside that rectangle (and drawing will clip them too). A descendant whose material
// cuts out the mask (UiMaterial::CutsOutMask) is the other way round: it is drawn and reached only
// outside the rectangle. `showMaskGraphic` false hides the graphic on the mask's own object while
// it keeps clipping.
class Mask : public Component {
    DANGLE_COMPONENT(Mask)
public:
    static void Reflect(FieldBuilder<Mask>& b) { b.Field("showMaskGraphic", &Mask::showMaskGraphic); }

    bool showMaskGraphic = true;
};

}  // namespace dangle
