// The cut-out image: its material, made anew from the plain one with the not-equal stencil
// comparison whenever it is asked for, and the hole it leaves for the pointer under a mask.
#include <gtest/gtest.h>

#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/ui/cutout_mask_ui.h"

namespace dangle {
namespace {

// Each request builds a new material and stores it in cachedMaterial, so the cache holds the
// latest result and does not serve later requests. Holding first alive also keeps its address from
// being reused, which the comparison with second relies on.
TEST(CutoutMaskUI, MaterialIsAFreshNotEqualCopyOfThePlainOne) {
    Scene scene;
    CutoutMaskUI* cut = scene.CreateObject("Overlay")->Add<CutoutMaskUI>();
    EXPECT_FALSE(cut->cachedMaterial) << "empty until first asked for";
    const UiMaterialRef first = cut->MaterialForRendering();
    ASSERT_TRUE(first);
    EXPECT_EQ(cut->cachedMaterial, first);
    EXPECT_EQ(first->GetInt("_StencilComp"), 6);
    EXPECT_TRUE(UiMaterial::CutsOutMask(first.get()));

    cut->material = std::make_shared<UiMaterial>();
    cut->material->shader = "Soft";
    cut->material->SetFloat("_Size", 0.5f);
    const UiMaterialRef second = cut->MaterialForRendering();
    EXPECT_NE(second, first);
    EXPECT_NE(second, cut->material) << "the shared material is never changed";
    EXPECT_EQ(second->shader, "Soft");
    EXPECT_FLOAT_EQ(second->GetFloat("_Size"), 0.5f);
    // The plain material has no stencil value of its own, so the comparison was set on the copy.
    EXPECT_FALSE(cut->material->HasInt("_StencilComp"));
    EXPECT_EQ(cut->cachedMaterial, second);
}

TEST(CutoutMaskUI, UnderAMaskItCoversAllButTheMasksShape) {
    Screen screen{1080, 1920};
    ScopedService<Screen> provided{screen};
    Scene scene;
    SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->Add<Canvas>();
    SceneObject* hole = scene.CreateObject("Spotlight", canvas);
    hole->Add<RectTransform>()->sizeDelta = {400, 200};  // centred: canvas (340, 860) to (740, 1060)
    // The hole's own image must not take hits, or a point inside it would return non-null and hide
    // what the overlay does.
    hole->Add<UiImage>()->raycastTarget = false;
    hole->Add<Mask>()->showMaskGraphic = false;
    SceneObject* overlay = scene.CreateObject("Overlay", hole);
    overlay->Add<RectTransform>()->sizeDelta = {1080, 1920};
    overlay->Add<CutoutMaskUI>();
    const UiEventSystem& ui = scene.System<UiEventSystem>();
    // Takes y measured up from the bottom and flips it for Raycast: canvas y 1070 becomes 850.
    auto over = [&](float x, float y) { return ui.Raycast({x, 1920.0f - y}) != nullptr; };
    EXPECT_FALSE(over(540, 960));
    // 5 units inside the lower left corner; of the next two points, 335 lies 5 outside the left
    // edge at 340 and 1070 lies 10 above the top at 1060.
    EXPECT_FALSE(over(345, 865));
    EXPECT_TRUE(over(335, 960));
    EXPECT_TRUE(over(540, 1070));
    EXPECT_TRUE(over(5, 5));
    EXPECT_TRUE(over(1075, 1915));
}

}  // namespace
}  // namespace dangle
