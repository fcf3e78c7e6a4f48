#pragma once
// What lies under the primary pointer in the screen-space user interface, and the clicks it makes
// (a scene system: `scene.System<UiEventSystem>()`, made by the first canvas that is enabled).
//
// Ray cast: every graphic that catches the pointer (Graphic::CatchesPointer) under a registered
// canvas, whose screen rectangle holds the point and which no Mask above it clips away there (a
// graphic whose material cuts out the mask is reached only outside the nearest mask; graphic.h).
// Topmost first: canvases by descending sortingOrder (equal orders: the one enabled last on top),
// and inside a canvas the later in hierarchy order (depth first, child order) on top, as they are
// drawn. A canvas nested in another is cast as a canvas of its own.
//
// Clicks, at the start of every frame right after the pointer is polled: when the pointer goes down
// the button under it (Button.h) is remembered; when it goes up over that same button, and the
// button is interactable then, the button's click runs. A press and release within one frame counts.
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/pointer_input.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Button;
class Canvas;
class Graphic;
class Scene;

class UiEventSystem : public SceneSystem {
public:
    static constexpr int ORDER = PointerInput::ORDER + 10;

    explicit UiEventSystem(Scene& scene) : scene_(scene) {}

    int Order() const override { return ORDER; }
    void PollInput() override;

    // Graphics under the screen point (pixels, origin top-left), topmost first.
    std::vector<Graphic*> RaycastAll(glm::vec2 pixel) const;
    // The topmost graphic under the point, or nullptr.
    Graphic* Raycast(glm::vec2 pixel) const;
    // The button that a press at the point would press, or nullptr.
    Button* ButtonAt(glm::vec2 pixel) const;
    // Whether the primary pointer's current position is over the user interface.
    bool IsPointerOverUi() const;
    // The same for `scene` (false when it has no canvas or no pointer yet).
    static bool IsPointerOverUi(Scene& scene);

    // The button the current press went down on, while the pointer is held.
    Button* PressedButton() const;
    // Registered canvases, in the order they were enabled.
    std::vector<Canvas*> Canvases() const;

private:
    friend class Canvas;
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    Scene& scene_;
    std::vector<Handle<Canvas>> canvases_;
    Handle<Button> pressed_;
};

// Registers the component types of this module with the content loader (safe to call again).
void RegisterUiTypes();

}  // namespace dangle
