#pragma once
// Draws the screen-space user interface over the scene, through the renderer's 2D overlay, exactly
// where the pointer finds it (UiEventSystem): the same rectangles, masks, cut-outs and order.
//
// A scene system (`scene.AddSystem<UiRenderer>(scene)`) that fills the overlay in the drawing step,
// just before the renderer draws. Canvases are drawn bottom first (ascending sortingOrder, equal
// orders in the order they were enabled), each depth first in child order, so later elements lie
// on top, as the pointer sees them.
//
// How elements look:
//   - UiImage without a sprite: a plate of its colour; plates smaller than the canvas get rounded
//     corners of CORNER_RADIUS canvas units (at most half the shorter side), a soft shadow when
//     they carry a Button, and full-screen ones stay square (backdrops);
//   - UiImage with a sprite (ui_sprites.h): the picture tinted by the colour, or the icon on a
//     plate of the colour; an unknown sprite draws the plain plate;
//   - an image whose material's shader is "Blur" draws nothing itself: it blurs the scene drawn
//     under the overlay, by BLUR_PIXELS_PER_SIZE view pixels (at a view 960 high) per unit of its
//     "_Size" (the strongest blur image wins; none leaves the scene sharp);
//   - an image whose material cuts out the mask (UiMaterial::CutsOutMask) fills its rectangle
//     except for a rounded hole where the nearest Mask above it is;
//   - Text: the font's letters at fontSize canvas units, aligned in its rectangle, with a faint
//     shadow under light letters; a Text on an object without a RectTransform and outside every
//     canvas is a label in the world: centred on its object's position as the main camera sees it,
//     on a small rounded badge;
//   - a Mask clips everything below it to its rectangle; its own graphic is hidden when
//     showMaskGraphic is false;
//   - the button under a held press (UiEventSystem::PressedButton, with the pointer still over it)
//     is drawn shaded and slightly smaller; a button that is not interactable is drawn faded.
#include <glm/glm.hpp>

#include "engine/render/draw_list_2d.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;

class UiRenderer : public SceneSystem {
public:
    static constexpr int ORDER = 900;  // before the renderer (1000) draws the overlay
    static constexpr float CORNER_RADIUS = 36.0f;
    static constexpr float BLUR_PIXELS_PER_SIZE = 4.0f;
    static constexpr float PRESSED_SCALE = 0.94f;
    static constexpr float PRESSED_SHADE = 0.78f;
    static constexpr float DISABLED_ALPHA = 0.45f;
    static constexpr float WORLD_LABEL_PADDING = 0.35f;  // of the letter height, around a world label
    static constexpr const char* BLUR_SHADER = "Blur";

    struct Stats {
        int plates = 0;
        int sprites = 0;
        int texts = 0;
        int cutOuts = 0;
        int worldLabels = 0;
        float sceneBlur = 0.0f;  // view pixels
    };

    explicit UiRenderer(Scene& scene) : scene_(scene) {}
    int Order() const override { return ORDER; }
    // Fills the renderer's overlay and sets its scene blur (nothing without a renderer).
    void Draw() override;

    // What Draw puts in the overlay, into `out`, for the screen of Service<Screen>.
    static Stats Build(Scene& scene, DrawList2D& out);

    const Stats& LastStats() const { return stats_; }

private:
    Scene& scene_;
    Stats stats_;
};

}  // namespace dangle
