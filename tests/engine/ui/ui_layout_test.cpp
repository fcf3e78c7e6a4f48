// Layout of anchored rectangles on a canvas at different screen sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"

namespace dangle {
namespace {

// Builds small canvases on a given screen and compares the rectangles computed for their elements
// with numbers worked out by hand. Canvas rectangles have their origin at the bottom left and are
// measured in canvas units; screen rectangles have theirs at the top left and are measured in
// pixels. The canvas scale links the two, and the scale tests check it both alone and through a
// laid-out element. The screen has to be provided as a service before a rectangle is read.
void ExpectRect(const UiRect& got, const UiRect& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.min.x, want.min.x, tolerance);
    EXPECT_NEAR(got.min.y, want.min.y, tolerance);
    EXPECT_NEAR(got.size.x, want.size.x, tolerance);
    EXPECT_NEAR(got.size.y, want.size.y, tolerance);
}

// In the cases below, the anchoring lists the lower anchor, upper anchor, pivot, size delta and
// anchored position, in that order.
struct LayoutCase {
    const char* name;
    UiAnchoring anchoring;
    UiRect canvasRect;   // in a 1080 x 1920 canvas
    UiRect screenSmall;  // on a 540 x 960 screen (scale 0.5), pixels, origin top-left
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AnchoredLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    // Creates a canvas of its own, so a test calls it once.
    RectTransform* Element(const UiAnchoring& a) {
        SceneObject* root = scene.CreateObject("Canvas");
        root->Add<Canvas>();
        SceneObject* o = scene.CreateObject("Element", root);
        auto* rt = o->Add<RectTransform>();
        rt->anchorMin = a.anchorMin;
        rt->anchorMax = a.anchorMax;
        rt->pivot = a.pivot;
        rt->sizeDelta = a.sizeDelta;
        rt->anchoredPosition = a.anchoredPosition;
        return rt;
    }
    Screen screen{1080, 1920};
    ScopedService<Screen> provided{screen};
    Scene scene;
};

TEST_P(AnchoredLayout, AtReferenceAndHalfSize) {
    const LayoutCase& c = GetParam();
    RectTransform* rt = Element(c.anchoring);
    ExpectRect(rt->CanvasRect(), c.canvasRect);
    // At the reference size canvas units are pixels; only y is flipped.
    ExpectRect(rt->ScreenRect(), {{c.canvasRect.min.x, 1920 - c.canvasRect.Max().y}, c.canvasRect.size});
    // The rectangles are read again without stepping a frame, so layout has to follow the current
    // screen size.
    screen.SetSize(540, 960);
    ExpectRect(rt->CanvasRect(), c.canvasRect);  // same aspect: the layout in canvas units stays
    ExpectRect(rt->ScreenRect(), c.screenSmall);
}

// For the top right case the pivot is at (1080 - 20, 1920 - 20) = (1060, 1900), so the lower
// corner is (760, 1750). On the half-size screen its top edge is (1920 - 1900) / 2 = 10 pixels
// down. With stretched anchors the size delta is added to the anchored span: 1080 - 100 = 980 wide
// and 1920 - 200 = 1720 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchoredLayout,
    ::testing::Values(
        LayoutCase{"Centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}},
                   {{440, 910}, {200, 100}}, {{220, 455}, {100, 50}}},
        LayoutCase{"TopRightCornerWithMargin", {{1, 1}, {1, 1}, {1, 1}, {300, 150}, {-20, -20}},
                   {{760, 1750}, {300, 150}}, {{380, 10}, {150, 75}}},
        LayoutCase{"BottomLeftPivotOffset", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {30, 40}},
                   {{30, 40}, {100, 50}}, {{15, 915}, {50, 25}}},
        LayoutCase{"StretchedWithInset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}},
                   {{50, 100}, {980, 1720}}, {{25, 50}, {490, 860}}},
        LayoutCase{"TopBarStretchedAcross", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 200}, {0, 0}},
                   {{0, 1720}, {1080, 200}}, {{0, 0}, {540, 100}}}));

// At 1080 x 2160 the width ratio is 1 and the height ratio 1.125. Blending the logarithms equally
// gives their geometric mean, about 1.0607, where a plain average would give 1.0625.
TEST(CanvasScale, BlendsWidthAndHeightRatiosInLogSpace) {
    const glm::vec2 ref{1080, 1920};
    EXPECT_FLOAT_EQ(CanvasScaleFor({540, 960}, ref, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 2160}, ref, 0.0f), 1.0f);      // width only
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 2160}, ref, 1.0f), 1.125f);    // height only
    EXPECT_NEAR(CanvasScaleFor({1080, 2160}, ref, 0.5f), std::sqrt(1.125f), 1e-6f);
    EXPECT_FLOAT_EQ(CanvasScaleFor({1080, 1920}, ref, 7.0f), 1.0f);      // match clamped
    EXPECT_FLOAT_EQ(CanvasScaleFor({0, 0}, ref, 0.5f), CanvasScaleFor({1, 1}, ref, 0.5f));  // no NaN
}

TEST(CanvasLayout, CornerElementKeepsItsScaledMarginOnATallerScreen) {
    Screen screen{1080, 2340};
    ScopedService<Screen> provided{screen};
    Scene scene;
    SceneObject* root = scene.CreateObject("Canvas");
    Canvas* canvas = root->Add<Canvas>();
    auto* rt = scene.CreateObject("Corner", root)->Add<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
    rt->sizeDelta = {300, 150};
    rt->anchoredPosition = {-20, -20};
    const float s = canvas->ScaleFactor();
    // The width ratio is 1 and the height ratio 1.21875, so the scale is about 1.104. The canvas
    // is then about 978 x 2120 units, and the 20 unit margin becomes about 22 pixels.
    EXPECT_NEAR(s, std::sqrt(2340.0f / 1920.0f), 1e-5f);
    ExpectRect(canvas->RootRect(), {{0, 0}, {1080 / s, 2340 / s}});
    const UiRect px = rt->ScreenRect();
    EXPECT_NEAR(px.Max().x, 1080 - 20 * s, 1e-2f);
    EXPECT_NEAR(px.min.y, 20 * s, 1e-2f);
    EXPECT_NEAR(px.size.x, 300 * s, 1e-2f);
}

// The panel keeps its default centred anchors and pivot, so it starts at (340, 760) and doubles
// about (540, 960) to start at (140, 560). The child's pivot is the panel's bottom-left corner, so
// it moves with that corner and doubles as well.
TEST(CanvasLayout, ScaleOfAnElementAndItsParentApplyAboutTheirPivots) {
    Screen screen{1080, 1920};
    ScopedService<Screen> provided{screen};
    Scene scene;
    SceneObject* root = scene.CreateObject("Canvas");
    root->Add<Canvas>();
    SceneObject* panel = scene.CreateObject("Panel", root);
    auto* prt = panel->Add<RectTransform>();
    prt->sizeDelta = {400, 400};
    SceneObject* child = scene.CreateObject("Child", panel);
    auto* crt = child->Add<RectTransform>();
    crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0};
    crt->sizeDelta = {100, 100};
    ExpectRect(crt->CanvasRect(), {{340, 760}, {100, 100}});
    panel->GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(prt->CanvasRect(), {{140, 560}, {800, 800}});
    ExpectRect(crt->CanvasRect(), {{140, 560}, {200, 200}});
    child->GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // about its own bottom-left pivot
    ExpectRect(crt->CanvasRect(), {{140, 560}, {100, 100}});
    // A negative scale mirrors the rectangle about the pivot; it stays well formed.
    child->GetTransform().SetLocalScale({-1, 1, 1});
    // The pivot stays at x = 140 and the doubled width of 200 now runs to the left, from -60 to
    // 140. The size is still positive.
    ExpectRect(crt->CanvasRect(), {{-60, 560}, {200, 200}});
}

TEST(CanvasLayout, ElementWithoutCanvasIsLaidOutOnTheScreenInPixels) {
    Screen screen{540, 960};
    ScopedService<Screen> provided{screen};
    Scene scene;
    auto* rt = scene.CreateObject("Loose")->Add<RectTransform>();
    rt->sizeDelta = {100, 100};
    // Centred on the screen: 270 - 50 = 220 and 480 - 50 = 430. A centred rectangle has equal gaps
    // above and below, so flipping y gives the same numbers.
    ExpectRect(rt->CanvasRect(), {{220, 430}, {100, 100}});
    ExpectRect(rt->ScreenRect(), {{220, 430}, {100, 100}});
}

}  // namespace
}  // namespace dangle
