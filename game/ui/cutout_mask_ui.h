#pragma once
// An overlay image with a hole: placed under a Mask, it is drawn everywhere in its rectangle except
// where the mask is, and it catches the pointer only there too, so a press inside the hole reaches
// what lies behind the overlay (the play field, for a tutorial's spotlight).
//
// Whenever it is asked for its material it takes the one a plain image would use, makes a new
// material from it with "_StencilComp" set to 6 (not equal; UiMaterial::StencilCompare::NotEqual),
// keeps that in `cachedMaterial` and returns it; the shared material of the template is never
// changed.
#include "engine/reflect/type_info.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_material.h"

namespace dangle {

class CutoutMaskUI : public UiImage {
    DANGLE_COMPONENT(CutoutMaskUI)
public:
    static void Reflect(FieldBuilder<CutoutMaskUI>& b) { b.Base<UiImage>(); }

    UiMaterialRef cachedMaterial;  // empty until first asked for

    UiMaterialRef MaterialForRendering() override;
};

}  // namespace dangle
