/*
 * Finds what lies under the pointer and turns a press and release into a button click. RaycastAll
 * walks the active canvases, collects the graphics the point reaches and sorts them topmost first;
 * Raycast takes the first, ButtonAt climbs from it to a button, and PollInput compares the buttons
 * at press and release. `canvases_` keeps the order of enabling, which decides ties, and
 * `pressed_` holds the button between the two events.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>

#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace dangle {
namespace {

struct Hit {
    Graphic* graphic;
    int sortingOrder;
    size_t canvasIndex;
    size_t drawIndex;
};

// Where the point lies with respect to the masks above the element being walked.
struct MaskState {
    bool underMask = false;       // some enabled mask lies above
    bool outsideNearest = false;  // the point is outside the nearest of them
    bool clipped = false;         // the point is outside one further up: nothing below is reached
};

// Depth first, in child order: the order in which the canvas draws, so later hits lie on top.
void Walk(const SceneObject& object, bool isCanvasRoot, glm::vec2 canvasPoint, const Canvas& canvas,
          size_t canvasIndex, size_t& drawIndex, MaskState masks, std::vector<Hit>& hits) {
    // An enabled nested canvas registers itself and gets its own walk, so descending here would
    // hit its graphics twice. A disabled one is passed through like a plain object.
    if (!isCanvasRoot)
        if (const Canvas* nested = object.Get<Canvas>(); nested && nested->Enabled()) return;
    const RectTransform* rt = object.Get<RectTransform>();
    if (const Mask* mask = object.Get<Mask>(); mask && mask->Enabled() && rt) {
        // Must come before `outsideNearest` is overwritten. With the point outside an outer mask
        // and a second mask below it, `clipped` becomes true at the second, and nothing from there
        // down is reached.
        masks.clipped = masks.clipped || masks.outsideNearest;
        masks.outsideNearest = !rt->CanvasRect().Contains(canvasPoint);
        masks.underMask = true;
    }
    if (masks.clipped) return;
    const bool inRect = rt && rt->CanvasRect().Contains(canvasPoint);
    for (Graphic* g : object.GetAll<Graphic>()) {
        ++drawIndex;
        if (!inRect || !g->CatchesPointer()) continue;
        const UiMaterialRef material = g->MaterialForRendering();
        // Outside a single mask an ordinary graphic is missed and one that cuts out the mask is
        // reached, which is why the walk goes on when only `outsideNearest` is set.
        const bool reached = UiMaterial::CutsOutMask(material.get()) ? (masks.outsideNearest || !masks.underMask)
                                                                      : !masks.outsideNearest;
        if (reached) hits.push_back({g, canvas.sortingOrder, canvasIndex, drawIndex});
    }
    for (const auto& child : object.Children())
        if (!child->IsDestroyed() && child->Active())
            Walk(*child, false, canvasPoint, canvas, canvasIndex, drawIndex, masks, hits);
}

}  // namespace

void UiEventSystem::Add(Canvas& canvas) {
    // Taking it out first avoids a duplicate and moves a canvas enabled again to the end, on top
    // of others with an equal sortingOrder.
    Remove(canvas);
    canvases_.emplace_back(&canvas);
}

void UiEventSystem::Remove(Canvas& canvas) {
    std::erase_if(canvases_, [&canvas](const Handle<Canvas>& h) { return h.Get() == &canvas || !h; });
}

Button* UiEventSystem::PressedButton() const { return pressed_.Get(); }

std::vector<Canvas*> UiEventSystem::Canvases() const {
    std::vector<Canvas*> out;
    for (const auto& h : canvases_)
        if (Canvas* c = h.Get()) out.push_back(c);
    return out;
}

std::vector<Graphic*> UiEventSystem::RaycastAll(glm::vec2 pixel) const {
    std::vector<Hit> hits;
    const float screenHeight = static_cast<float>(ServiceIn<Screen>(&scene_).Height());
    for (size_t i = 0; i < canvases_.size(); ++i) {
        const Canvas* canvas = canvases_[i].Get();
        if (!canvas || !canvas->IsActiveAndEnabled()) continue;
        const glm::vec2 canvasPoint = ScreenToCanvas(pixel, canvas->ScaleFactor(), screenHeight);
        size_t drawIndex = 0;
        Walk(canvas->Object(), true, canvasPoint, *canvas, i, drawIndex, MaskState{}, hits);
    }
    // Sorting order 1 comes before 0 whatever the draw index; within one canvas draw index 7 comes
    // before 3.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
        return a.drawIndex > b.drawIndex;
    });
    std::vector<Graphic*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.graphic);
    return out;
}

Graphic* UiEventSystem::Raycast(glm::vec2 pixel) const {
    std::vector<Graphic*> all = RaycastAll(pixel);
    return all.empty() ? nullptr : all.front();
}

Button* UiEventSystem::ButtonAt(glm::vec2 pixel) const {
    // Only the topmost graphic counts: one without a button on it or above it blocks a button it
    // covers. `interactable` is not asked here, so a button with it off still takes the pointer
    // from a button further up.
    Graphic* top = Raycast(pixel);
    if (!top) return nullptr;
    for (const SceneObject* o = &top->Object(); o; o = o->Parent())
        for (Button* b : o->GetAll<Button>())
            if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}

bool UiEventSystem::IsPointerOverUi() const {
    const PointerInput* pointer = scene_.GetSystem<PointerInput>();
    return pointer && Raycast(pointer->Position()) != nullptr;
}

bool UiEventSystem::IsPointerOverUi(Scene& scene) {
    const UiEventSystem* ui = scene.GetSystem<UiEventSystem>();
    return ui && ui->IsPointerOverUi();
}

void UiEventSystem::PollInput() {
    const PointerInput* pointer = scene_.GetSystem<PointerInput>();
    if (!pointer) return;
    // The press is handled before the release, so both in one poll still make a click.
    if (pointer->WentDown()) pressed_ = Handle<Button>(ButtonAt(pointer->Position()));
    if (pointer->WentUp()) {
        Button* pressed = pressed_.Get();
        // Cleared before the click runs, so that a release ends the press whether or not it
        // clicks, and no member is touched after the callbacks.
        pressed_.Reset();
        if (pressed && ButtonAt(pointer->Position()) == pressed && pressed->IsInteractable()) pressed->InvokeClick();
    }
}

// Graphic is not registered itself, being only the base of UiImage and Text.
void RegisterUiTypes() {
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<UiImage>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<Mask>();
    TypeRegistry::Register<Button>();
}

}  // namespace dangle
