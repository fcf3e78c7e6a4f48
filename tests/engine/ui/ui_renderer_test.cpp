// What the UI drawing puts in the overlay: plates where the layout puts the rectangles, rounded
// unless they cover the screen, text aligned in its box, masks as clips, the cut-out's hole where
// its mask is, the blur image's strength, pressed and disabled buttons, sprites, world labels and
// the order of canvases — and that the pointer finds what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_sprites.h"

namespace dangle {
namespace {

using Mode = DrawList2D::Mode;
using Vertex = DrawList2D::Vertex;

// One quad of the list: a copy of its four vertices.
struct QuadView {
    // Held as copies, not references, so a view stays valid after its list is gone; tests pass a
    // temporary straight in, as in Quads(Draw()).
    std::array<Vertex, 4> v;
    // The mode travels to the shader as a float in params.y, so it goes through int on its way
    // back to the enum. The mode, radius, colour and half size are read from the first vertex and
    // taken to hold for the whole quad.
    Mode Kind() const { return static_cast<Mode>(static_cast<int>(v[0].params.y)); }
    float Radius() const { return v[0].params.x; }
    // Compares all four corners on each axis separately, so the result does not depend on the
    // order in which the corners were written.
    glm::vec2 Min() const { return glm::min(glm::min(v[0].position, v[1].position), glm::min(v[2].position, v[3].position)); }
    glm::vec2 Max() const { return glm::max(glm::max(v[0].position, v[1].position), glm::max(v[2].position, v[3].position)); }
    glm::vec4 Color() const { return v[0].color; }
    // The rounded box (or hole) the shader draws: its centre in untransformed pixels and half size.
    glm::vec2 BoxCentre() const { return v[0].position - v[0].local; }
    glm::vec2 HalfSize() const { return v[0].halfSize; }
};

// Cuts the vertex list into groups of four and keeps the ones of the wanted mode, or all of them
// without a mode. The order of the list is kept, and the tests rely on it: index 0 is what is
// drawn first. Clips belong to the batches and are not looked at here, so a quad that its mask
// cuts off still counts.
std::vector<QuadView> Quads(const DrawList2D& list, std::optional<Mode> only = std::nullopt) {
    std::vector<QuadView> out;
    // Written as i + 3 < size because size() is unsigned: on an empty list size() - 3 would wrap
    // round to a huge number. Fewer than four vertices at the end are left out.
    for (size_t i = 0; i + 3 < list.Vertices().size(); i += 4) {
        QuadView q{{list.Vertices()[i], list.Vertices()[i + 1], list.Vertices()[i + 2], list.Vertices()[i + 3]}};
        if (!only || q.Kind() == *only) out.push_back(q);
    }
    return out;
}

// Builds a small scene of canvases and elements, draws it into a fresh list and lets the tests
// read back the quads and the counts. Sizes and positions are given in canvas units, while
// everything read back is in pixels, half as many on this screen. The fields are destroyed in
// reverse order, so the scene goes before the screen it is laid out on.
class UiDrawing : public ::testing::Test {
protected:
    void SetUp() override { RegisterUiTypes(); }
    // Empties the scene while the screen service is still provided, before the fixture's fields
    // are destroyed.
    void TearDown() override { scene.DestroyAll(); }

    SceneObject* MakeCanvas(int order = 0) {
        SceneObject* o = scene.CreateObject("Canvas");
        o->Add<Canvas>()->sortingOrder = order;
        return o;
    }
    // With the default anchors the element has a fixed size and is placed relative to its parent's
    // centre. With anchors from 0 to 1, size adds to the parent's size instead, so a size of zero
    // fills the parent exactly.
    SceneObject* Element(SceneObject* parent, glm::vec2 size, glm::vec2 position = {0, 0},
                         glm::vec2 anchorMin = {0.5f, 0.5f}, glm::vec2 anchorMax = {0.5f, 0.5f}) {
        SceneObject* o = scene.CreateObject("Element", parent);
        auto* rt = o->Add<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }
    UiImage* Image(SceneObject* parent, glm::vec2 size, Color color, glm::vec2 position = {0, 0}) {
        UiImage* img = Element(parent, size, position)->Add<UiImage>();
        img->color = color;
        return img;
    }
    // Replaces stats on each call, so the counts a test reads belong to its latest Draw. Some
    // tests drop the returned list and call this for the counts alone.
    DrawList2D Draw() {
        DrawList2D list;
        stats = UiRenderer::Build(scene, list);
        return list;
    }

    // 540 by 960 makes the arithmetic easy to follow: an element of 300 by 200 units covers 150 by
    // 100 pixels, and the screen's centre is at (270, 480).
    Screen screen{540, 960};  // canvas scale 0.5
    ScopedService<Screen> provided{screen};
    Scene scene;
    UiRenderer::Stats stats;
};

TEST_F(UiDrawing, PlatesLieWhereTheLayoutPutsThemAndOnlySmallOnesAreRounded) {
    SceneObject* canvas = MakeCanvas();
    // Anchors at the corners and no extra size make this plate cover the whole screen, which is
    // why it is expected to keep square corners.
    UiImage* backdrop = Element(canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1})->Add<UiImage>();
    backdrop->color = Color(0, 0, 0, 0.5f);
    UiImage* panel = Image(canvas, {840, 560}, Color(0.2f, 0.3f, 0.4f, 1.0f), {0, 100});
    UiImage* pill = Image(canvas, {110, 40}, Color(1, 1, 1, 1), {0, -400});
    const DrawList2D list = Draw();
    const auto plates = Quads(list, Mode::Shape);
    ASSERT_EQ(plates.size(), 3u);
    EXPECT_EQ(stats.plates, 3);
    // Expected radii in pixels, in the order the images were made, which is also the order they
    // are drawn in. CORNER_RADIUS is in canvas units and so is halved for the panel of 420 by 280
    // pixels. The pill measures 55 by 20 pixels, too low for that radius, so its corners stop at
    // half its height.
    const struct {
        UiImage* image;
        float radius;
    } want[] = {{backdrop, 0.0f}, {panel, UiRenderer::CORNER_RADIUS * 0.5f}, {pill, 10.0f}};  // the pill: half of 20 px
    for (size_t i = 0; i < 3; ++i) {
        const UiRect r = want[i].image->GetRectTransform()->ScreenRect();
        // Plates reach one pixel further for their smoothed edge.
        EXPECT_NEAR(plates[i].Min().x, r.min.x - 1, 1e-3f) << i;
        EXPECT_NEAR(plates[i].Min().y, r.min.y - 1, 1e-3f) << i;
        EXPECT_NEAR(plates[i].Max().x, r.Max().x + 1, 1e-3f) << i;
        EXPECT_NEAR(plates[i].Max().y, r.Max().y + 1, 1e-3f) << i;
        EXPECT_NEAR(plates[i].Radius(), want[i].radius, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(plates[0].Color().w, 0.5f);
}

// Each image fails for a different reason: its object is inactive, its component is disabled, its
// alpha is zero, or its parent is inactive while the image itself is still active.
TEST_F(UiDrawing, WhatIsNotActiveEnabledOrVisibleIsNotDrawn) {
    SceneObject* canvas = MakeCanvas();
    Image(canvas, {100, 100}, Color(1, 0, 0, 1))->Object().SetActive(false);
    Image(canvas, {100, 100}, Color(0, 1, 0, 1))->SetEnabled(false);
    Image(canvas, {100, 100}, Color(0, 0, 1, 0));  // fully transparent: an input blocker
    SceneObject* hidden = Element(canvas, {100, 100});
    Image(hidden, {50, 50}, Color(1, 1, 1, 1));
    hidden->SetActive(false);
    EXPECT_TRUE(Quads(Draw()).empty());
    // A canvas switched off takes everything with it.
    Image(canvas, {10, 10}, Color(1, 1, 1, 1));
    // The image just added could be drawn by itself, so the empty list below can only come from
    // the disabled canvas.
    canvas->Get<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(Quads(Draw()).empty());
}

// Measures the box around all glyphs and compares its left edge, middle or right edge with the
// element's rectangle. The element is 400 by 100 pixels and centred, so the three targets are x =
// 70, 270 and 470. The tolerances leave room for the space a font keeps around its letters.
TEST_F(UiDrawing, TextIsAlignedInItsBoxAtItsCanvasSize) {
    SceneObject* canvas = MakeCanvas();
    struct Case {
        TextAlignment alignment;
        int side;  // -1 left edge, 0 centred, 1 right edge
    };
    for (const Case& c : {Case{TextAlignment::MiddleLeft, -1}, Case{TextAlignment::MiddleCenter, 0},
                          Case{TextAlignment::MiddleRight, 1}}) {
        SceneObject* o = Element(canvas, {800, 200});
        Text* t = o->Add<Text>();
        t->text = "Level 12";
        t->fontSize = 80;
        t->color = Color(0.1f, 0.1f, 0.1f, 1);  // dark: no shadow
        t->alignment = c.alignment;
        const DrawList2D list = Draw();
        const auto glyphs = Quads(list, Mode::Text);
        ASSERT_EQ(glyphs.size(), 7u) << "one quad per letter (the blank has none)";
        const UiRect box = o->Get<RectTransform>()->ScreenRect();
        // Starts inside out, so that the first glyph sets all four edges.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const auto& g : glyphs) {
            left = std::min(left, g.Min().x);
            right = std::max(right, g.Max().x);
            top = std::min(top, g.Min().y);
            bottom = std::max(bottom, g.Max().y);
        }
        // Allows a glyph height between 24 and 44 pixels. That is wide enough for the shapes of
        // the letters, yet text drawn at 80 pixels without the canvas scale would most likely fall
        // outside it.
        EXPECT_LT(bottom - top, 40.0f * 1.1f) << "80 canvas units are 40 pixels";
        EXPECT_GT(bottom - top, 40.0f * 0.6f);
        EXPECT_NEAR((top + bottom) * 0.5f, box.Center().y, 6.0f);
        const float want = c.side < 0 ? box.min.x : c.side > 0 ? box.Max().x : box.Center().x;
        const float got = c.side < 0 ? left : c.side > 0 ? right : (left + right) * 0.5f;
        EXPECT_NEAR(got, want, 4.0f) << "alignment " << static_cast<int>(c.alignment);
        // Removes this case's text at once; otherwise the next round would count 14 glyphs instead
        // of 7.
        scene.DestroyNow(o);
    }
}

TEST_F(UiDrawing, LightTextGetsAFaintShadowUnderIt) {
    SceneObject* canvas = MakeCanvas();
    Text* t = Element(canvas, {600, 100})->Add<Text>();
    t->text = "A";
    t->color = Color(1, 1, 1, 1);
    const auto glyphs = Quads(Draw(), Mode::Text);
    // One letter gives two quads, the shadow and the letter itself. The dark text of the alignment
    // test gets just one quad per letter.
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_LT(glyphs[0].Color().w, 0.5f) << "the shadow first";
    // Pixel y grows downwards, so the larger value is the lower one.
    EXPECT_GT(glyphs[0].Min().y, glyphs[1].Min().y) << "below the letter";
    EXPECT_FLOAT_EQ(glyphs[1].Color().w, 1.0f);
}

// Nests two masks, outer and spot, and puts a bar and a dimming overlay inside the inner one. The
// bar has to be cut to the spotlight. The overlay does the opposite: it has to cover everything
// but the spotlight, so the spotlight's mask becomes its hole and just the outer mask clips it.
TEST_F(UiDrawing, MasksClipWhatLiesBelowThemAndTheCutOutLeavesAHoleThere) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* outer = Element(canvas, {1000, 1200});
    outer->Add<Mask>();
    SceneObject* spot = Element(outer, {400, 300}, {100, 200});
    UiImage* spotImage = spot->Add<UiImage>();
    spotImage->color = Color(1, 1, 1, 1);
    // Not drawing the mask's image does not by itself take it away from the pointer. Switched off
    // here, because the raycast inside the hole below expects to hit nothing at all.
    spotImage->raycastTarget = false;
    spot->Add<Mask>()->showMaskGraphic = false;
    // The bar is 300 pixels wide in a spotlight of 200, so 50 pixels stick out on either side and
    // the clip has real work to do.
    Image(spot, {600, 100}, Color(0, 1, 0, 1));  // sticks out of the spotlight
    // At 1500 by 2500 pixels the overlay reaches past the screen on all sides, so its visible edge
    // is set by the outer mask and not by its own size.
    SceneObject* overlay = Element(spot, {3000, 5000});
    UiImage* cut = overlay->Add<UiImage>();
    cut->color = Color(0, 0, 0, 0.6f);
    cut->material = std::make_shared<UiMaterial>();
    // NotEqual is what turns an ordinary image into a cut-out: it is drawn where the mask above it
    // is not.
    cut->material->SetInt(UiMaterial::STENCIL_COMP, static_cast<int>(UiMaterial::StencilCompare::NotEqual));

    const DrawList2D list = Draw();
    const UiRect outerRect = outer->Get<RectTransform>()->ScreenRect(), spotRect = spot->Get<RectTransform>()->ScreenRect();
    const auto plates = Quads(list, Mode::Shape);
    ASSERT_EQ(plates.size(), 1u) << "the spotlight's own image is hidden; the green bar is drawn";
    const auto cutOuts = Quads(list, Mode::CutOut);
    ASSERT_EQ(cutOuts.size(), 1u);
    EXPECT_EQ(stats.cutOuts, 1);
    EXPECT_NEAR(cutOuts[0].BoxCentre().x, spotRect.Center().x, 1e-3f);
    EXPECT_NEAR(cutOuts[0].BoxCentre().y, spotRect.Center().y, 1e-3f);
    EXPECT_NEAR(cutOuts[0].HalfSize().x, spotRect.size.x * 0.5f, 1e-3f);
    EXPECT_NEAR(cutOuts[0].HalfSize().y, spotRect.size.y * 0.5f, 1e-3f);
    // The bar is clipped to the spotlight; the cut-out only to the mask further up.
    std::vector<glm::vec4> clips;
    // Batches without indices draw nothing and are skipped. The clips of the others are gathered
    // in drawing order, first the bar's and then the cut-out's.
    for (const auto& b : list.Batches())
        if (b.indexCount > 0) {
            ASSERT_TRUE(b.clipped);
            clips.push_back(b.clip);
        }
    ASSERT_EQ(clips.size(), 2u);
    // A clip holds the left, top, right and bottom edges in pixels, not a corner and a size.
    EXPECT_EQ(clips[0], glm::vec4(spotRect.min, spotRect.Max()));
    EXPECT_EQ(clips[1], glm::vec4(outerRect.min, outerRect.Max()));

    // The pointer agrees: inside the hole it reaches past the overlay, outside it lands on it.
    const UiEventSystem& ui = scene.System<UiEventSystem>();
    // The spotlight reaches 75 pixels below its centre and the bar just 25, so a point 50 pixels
    // down lies in the hole but misses the bar.
    EXPECT_EQ(ui.Raycast(spotRect.Center() + glm::vec2(0.0f, 50.0f)), nullptr) << "inside the hole, off the bar";
    // The outer mask starts at (20, 180), so this is the point (25, 185): inside the outer mask
    // and well to the left of the spotlight, which starts at x = 220.
    EXPECT_EQ(ui.Raycast(outerRect.min + glm::vec2(5.0f)), cut);
}

// An image whose material names the blur shader adds no quads; its _Size is turned into
// stats.sceneBlur, a strength in pixels. That strength grows with the height of the screen so that
// the picture looks equally soft at any resolution.
TEST_F(UiDrawing, TheBlurImageBlursTheSceneByItsSizeInsteadOfDrawing) {
    SceneObject* canvas = MakeCanvas();
    UiImage* blur = Element(canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1})->Add<UiImage>();
    blur->material = std::make_shared<UiMaterial>();
    blur->material->shader = UiRenderer::BLUR_SHADER;
    for (float size : {0.0f, 1.0f, 2.0f}) {
        blur->material->SetFloat("_Size", size);
        const DrawList2D list = Draw();
        EXPECT_TRUE(Quads(list).empty());
        EXPECT_FLOAT_EQ(stats.sceneBlur, size * UiRenderer::BLUR_PIXELS_PER_SIZE) << "at 960 pixels high";
    }
    // _Size is still 2 from the last round of the loop. Doubling the height from 960 to 1920 must
    // double the blur by itself.
    screen.SetSize(1080, 1920);
    Draw();
    EXPECT_FLOAT_EQ(stats.sceneBlur, 2.0f * UiRenderer::BLUR_PIXELS_PER_SIZE * 2.0f) << "twice as many pixels";
    // The strength is worked out anew by each Draw, so no blur is left over once the image is
    // inactive.
    blur->Object().SetActive(false);
    Draw();
    EXPECT_FLOAT_EQ(stats.sceneBlur, 0.0f);
}

// Follows one button from released to held to slid off, next to a disabled one that must stay the
// same. The index of a plate depends on the state: a shadow comes before its plate, and a held
// button has no shadow.
TEST_F(UiDrawing, AHeldButtonIsDrawnPressedAndADisabledOneFaded) {
    SceneObject* canvas = MakeCanvas();
    UiImage* plate = Image(canvas, {300, 200}, Color(0.5f, 0.5f, 1.0f, 1.0f), {0, 300});
    plate->Object().Add<Button>();
    UiImage* off = Image(canvas, {300, 200}, Color(0.5f, 0.5f, 1.0f, 1.0f), {0, -300});
    off->Object().Add<Button>()->interactable = false;
    // The layout rectangle, 150 by 100 pixels. Pressing changes the drawing alone, so this same
    // rectangle serves as the reference in all three states.
    const UiRect rect = plate->GetRectTransform()->ScreenRect();

    // Released: a shadow and the plate at full size and colour.
    auto shapes = Quads(Draw(), Mode::Shape);
    ASSERT_EQ(shapes.size(), 4u) << "each button: its shadow, then its plate";
    EXPECT_NEAR(shapes[1].Max().x - shapes[1].Min().x, rect.size.x + 2, 1e-3f);
    // Blue is the channel to check because the plate's blue is 1: once the button is held, the
    // value read is the shade factor itself.
    EXPECT_FLOAT_EQ(shapes[1].Color().z, 1.0f);
    EXPECT_NEAR(shapes[3].Color().w, UiRenderer::DISABLED_ALPHA, 1e-6f) << "the disabled button";

    // Held: shaded, smaller about its centre, without its shadow.
    PointerInput& pointer = scene.System<PointerInput>();
    // The scripted press is just queued here; the frame below hands it to the event system, which
    // then knows the pressed button.
    pointer.Scripted().Down(0.0, rect.Center());
    FrameLoop loop(scene);
    loop.RunFrame(1.0f / 60.0f);
    ASSERT_EQ(scene.System<UiEventSystem>().PressedButton(), plate->Object().Get<Button>());
    shapes = Quads(Draw(), Mode::Shape);
    // The held plate without its shadow, then the disabled button's shadow and plate. The held
    // plate therefore moves from index 1 to index 0.
    ASSERT_EQ(shapes.size(), 3u);
    const QuadView& pressed = shapes[0];
    EXPECT_NEAR(pressed.Color().z, UiRenderer::PRESSED_SHADE, 1e-5f);
    // The smoothed edge shrinks along with the plate: the full 152 pixels, edge included, are
    // scaled.
    EXPECT_NEAR(pressed.Max().x - pressed.Min().x, (rect.size.x + 2) * UiRenderer::PRESSED_SCALE, 1e-2f);
    EXPECT_NEAR((pressed.Min().x + pressed.Max().x) * 0.5f, rect.Center().x, 1e-2f);

    // Slid off the button, the press no longer shows.
    pointer.Scripted().Move(1.0 / 60.0, {5, 5});
    loop.RunFrame(1.0f / 60.0f);
    shapes = Quads(Draw(), Mode::Shape);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_FLOAT_EQ(shapes[1].Color().z, 1.0f);
}

TEST_F(UiDrawing, SpritesAreTintedOrShownOnAPlate) {
    // Needs the full name because inside the fixture Image means the helper that makes a UiImage.
    auto picture = std::make_shared<const ::dangle::Image>(8, 8, Color(1, 1, 1, 1));
    // The flag chooses between the two ways of drawing: false tints the picture with the image's
    // colour, true leaves the picture as it is and gives the colour to a plate behind it. The
    // third value is the plate's corner radius as a share of its width, here 0.25 of 100 pixels,
    // or 25.
    UiSprites::Register("test_tinted", {picture, false});
    UiSprites::Register("test_icon", {picture, true, 0.25f});
    SceneObject* canvas = MakeCanvas();
    UiImage* tinted = Image(canvas, {200, 200}, Color(1, 0, 0, 1), {-300, 0});
    tinted->sprite = "test_tinted";
    UiImage* icon = Image(canvas, {200, 200}, Color(0, 0, 1, 1), {0, 0});
    icon->sprite = "test_icon";
    UiImage* unknown = Image(canvas, {200, 200}, Color(0, 1, 0, 1), {300, 0});
    // A name that is not registered falls back to the plain plate, so the element still shows up
    // in its own colour.
    unknown->sprite = "no such sprite";

    const DrawList2D list = Draw();
    const auto images = Quads(list, Mode::Image);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].Color(), glm::vec4(1, 0, 0, 1)) << "tinted by its image's colour";
    EXPECT_EQ(images[1].Color(), glm::vec4(1, 1, 1, 1)) << "an icon keeps its own colours";
    const UiRect iconRect = icon->GetRectTransform()->ScreenRect();
    EXPECT_GT(images[1].Min().x, iconRect.min.x + 1) << "inset on its plate";
    const auto plates = Quads(list, Mode::Shape);
    ASSERT_EQ(plates.size(), 2u) << "the icon's plate and the unknown sprite's plain plate";
    EXPECT_EQ(plates[0].Color(), glm::vec4(0, 0, 1, 1));
    EXPECT_NEAR(plates[0].Radius(), 0.25f * iconRect.size.x, 1e-3f);
    EXPECT_EQ(plates[1].Color(), glm::vec4(0, 1, 0, 1));
    // The registry is shared by the whole program and not part of the fixture, so the test sprites
    // have to be taken out again.
    UiSprites::Clear();
}

// The canvases are made in the order 5, -1, 0, so neither the order of creation nor its reverse
// would pass for the sorted one.
TEST_F(UiDrawing, CanvasesAreDrawnBottomFirst) {
    SceneObject* top = MakeCanvas(5);
    Image(top, {100, 100}, Color(1, 0, 0, 1));
    SceneObject* bottom = MakeCanvas(-1);
    Image(bottom, {100, 100}, Color(0, 1, 0, 1));
    SceneObject* middle = MakeCanvas(0);
    Image(middle, {100, 100}, Color(0, 0, 1, 1));
    const auto plates = Quads(Draw(), Mode::Shape);
    ASSERT_EQ(plates.size(), 3u);
    EXPECT_EQ(plates[0].Color(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(plates[1].Color(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(plates[2].Color(), glm::vec4(1, 0, 0, 1));
    // The pointer finds the one drawn last.
    EXPECT_EQ(scene.System<UiEventSystem>().Raycast({270, 480})->Object().Parent(), top);
}

// A Text without a canvas above it is placed by its world position: projected through the main
// camera and drawn on a small badge.
TEST_F(UiDrawing, ATextInTheWorldIsALabelWhereTheCameraSeesIt) {
    // The fixture registers the UI types alone.
    RegisterCameraTypes();
    SceneObject* cam = scene.CreateObject("Main Camera");
    // The drawing is given no camera; the tag is what marks this one as the main camera.
    cam->SetTag(Camera::MAIN_CAMERA_TAG);
    cam->GetTransform().SetPosition({0, 0, -10});
    Camera* camera = cam->Add<Camera>();
    SceneObject* label = scene.CreateObject("Count");
    label->GetTransform().SetPosition({2, 1, 0});
    Text* t = label->Add<Text>();
    t->text = "3";
    t->fontSize = 36;
    SceneObject* behind = scene.CreateObject("Behind");
    // The camera stands at z = -10 and looks towards larger z, so the label at 0 is 10 units ahead
    // and this text is 10 units behind.
    behind->GetTransform().SetPosition({0, 0, -20});
    behind->Add<Text>()->text = "9";

    const DrawList2D list = Draw();
    EXPECT_EQ(stats.worldLabels, 1) << "a text behind the camera is not drawn";
    const auto glyphs = Quads(list, Mode::Text);
    ASSERT_EQ(glyphs.size(), 1u);
    const glm::vec3 at = camera->WorldToScreenPoint({2, 1, 0});
    EXPECT_NEAR((glyphs[0].Min().x + glyphs[0].Max().x) * 0.5f, at.x, 3.0f);
    EXPECT_NEAR((glyphs[0].Min().y + glyphs[0].Max().y) * 0.5f, at.y, 6.0f);
    const auto badges = Quads(list, Mode::Shape);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_GT(badges[0].Color().x, 0.9f) << "a light badge under dark letters";
    // Clearing the text must take away the badge too, not just the letters.
    t->text.clear();
    Draw();
    EXPECT_EQ(stats.worldLabels, 0) << "an empty counter shows nothing";
}

}  // namespace
}  // namespace dangle
