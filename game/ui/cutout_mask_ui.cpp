/*
 * Derives the overlay's material from the plain image's on each request.
 */
#include "game/ui/cutout_mask_ui.h"

namespace dangle {

UiMaterialRef CutoutMaskUI::MaterialForRendering() {
    const UiMaterialRef plain = UiImage::MaterialForRendering();
    // A null plain material still yields a default-built one, so the stencil test is set either
    // way.
    auto made = plain ? std::make_shared<UiMaterial>(*plain) : std::make_shared<UiMaterial>();
    made->SetInt(UiMaterial::STENCIL_COMP, static_cast<int>(UiMaterial::StencilCompare::NotEqual));
    cachedMaterial = made;
    return made;
}

}  // namespace dangle
