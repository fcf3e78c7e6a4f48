/*
 * Lays out an element by walking up to its canvas, or to the screen when there is none. FrameOf
 * keeps the unscaled rectangle and the scale map apart; CanvasRect joins them, and ScreenRect
 * converts the result to pixels. Nothing is cached, so each call repeats the walk.
 */
#include "engine/ui/rect_transform.h"

#include "engine/render/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_services.h"
#include "engine/ui/canvas.h"

namespace dangle {
namespace {

const SceneObject* LayoutParent(const SceneObject& object) {
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        if (p->Get<Canvas>() || p->Get<RectTransform>()) return p;
    return nullptr;
}

// The frame that the children of `object` are laid out in.
RectTransform::Frame FrameOf(const SceneObject& object) {
    // A canvas ends the recursion: its children start from its root rectangle, even if its object
    // also has a RectTransform.
    if (const Canvas* canvas = object.Get<Canvas>()) return {canvas->RootRect(), UiMap{}};
    RectTransform::Frame parent{{{0.0f, 0.0f}, ServiceIn<Screen>(object.GetScene()).Size()}, UiMap{}};
    if (const SceneObject* p = LayoutParent(object)) parent = FrameOf(*p);
    const RectTransform* rt = object.Get<RectTransform>();
    if (!rt) return parent;
    const UiAnchoring a = rt->Anchoring();
    const glm::vec3 s = object.GetTransform().LocalScale();
    // The scale goes into the map, not the rectangle: a parent scaled by 2 leaves its child's
    // `rect` alone and changes only `toCanvas`.
    const UiMap self = UiMap::ScaleAbout(LayoutPivot(parent.rect, a), {s.x, s.y});
    return {LayoutRect(parent.rect, a), parent.toCanvas.Then(self)};
}

}  // namespace

RectTransform::Frame RectTransform::ComputeFrame() const { return FrameOf(Object()); }

UiRect RectTransform::CanvasRect() const {
    const Frame f = ComputeFrame();
    return f.toCanvas.Apply(f.rect);
}

UiRect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return CanvasToScreen(CanvasRect(), scale, static_cast<float>(ServiceOf<Screen>(*this).Height()));
}

Canvas* RectTransform::GetCanvas() const { return Canvas::Of(Object()); }

}  // namespace dangle
