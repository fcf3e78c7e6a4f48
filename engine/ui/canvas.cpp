/*
 * Derives a canvas's scale and size from the current screen and keeps the canvas listed with the
 * scene's UiEventSystem while it is enabled.
 */
#include "engine/ui/canvas.h"

#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/ui/ui_event_system.h"

namespace dangle {

float Canvas::ScaleFactor() const {
    return CanvasScaleFor(ServiceOf<Screen>(*this).Size(), referenceResolution, matchWidthOrHeight);
}

UiRect Canvas::RootRect() const {
    // At a scale of 0.5 a 540 x 960 screen is 1080 x 1920 canvas units.
    return {{0.0f, 0.0f}, ServiceOf<Screen>(*this).Size() / ScaleFactor()};
}

Canvas* Canvas::Of(const SceneObject& object) { return object.FindInAncestors<Canvas>(); }

void Canvas::OnEnable() {
    if (Scene* scene = GetScene()) scene->System<UiEventSystem>().Add(*this);
}

void Canvas::OnDisable() {
    if (Scene* scene = GetScene())
        if (UiEventSystem* ui = scene->GetSystem<UiEventSystem>()) ui->Remove(*this);
}

}  // namespace dangle
