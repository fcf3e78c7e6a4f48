/*
 * Turns the scene's user interface into an ordered list of 2D drawing commands, where later
 * commands cover earlier ones. Draw runs a short-lived Builder, which puts down the world labels
 * first and then walks each canvas tree from the lowest sortingOrder up. Walk passes its state by
 * value, so what an object changes reaches its descendants but not its siblings. The scale and
 * root rectangle of the current canvas are members that must be set before Walk, because every
 * conversion to pixels reads them. Counts and the strongest blur gather on the way and are
 * returned at the end.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_sprites.h"

namespace dangle {
namespace {

constexpr float OPAQUE_ENOUGH = 0.002f;  // alpha below which nothing is drawn

struct Box {
    glm::vec2 min{0.0f}, max{0.0f};  // screen pixels
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Centre() const { return (min + max) * 0.5f; }
};

// Boxes that don't overlap give an empty box, not a negative one: x ranges 0..10 and 20..30 first
// give min 20 and max 10, and max is then raised to 20.
Box Intersect(const Box& a, const Box& b) {
    Box c{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    c.max = glm::max(c.max, c.min);
    return c;
}

float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Color WithAlpha(Color c, float alphaFactor) {
    c.a *= alphaFactor;
    return c;
}

Color Shaded(Color c, float shade) { return Color(c.r * shade, c.g * shade, c.b * shade, c.a); }

// The state handed down the hierarchy: the layout frame children are placed in, the masks above
// and how buttons above change what is drawn.
struct WalkState {
    // The rectangle stays in unscaled layout units; the scales of the objects above are kept apart
    // in the frame's map and applied only when a box is needed.
    RectTransform::Frame frame;
    std::vector<Box> masks;  // outermost first
    float alpha = 1.0f;
    float shade = 1.0f;
    bool pressed = false;
    // In screen pixels. Everything below a pressed button shrinks about this one point, so the
    // parts keep their places relative to each other.
    glm::vec2 pressCentre{0.0f};
};

class Builder {
public:
    Builder(Scene& scene, DrawList2D& out) : scene_(scene), out_(out), font_(Font::Default()) {
        const Screen& screen = ServiceIn<Screen>(&scene);
        screenSize_ = screen.Size();
        const UiEventSystem* ui = scene.GetSystem<UiEventSystem>();
        const PointerInput* pointer = scene.GetSystem<PointerInput>();
        // The pressed look needs the held pointer to be over the button still: sliding off it
        // draws the button normally, although the press is remembered.
        if (ui && pointer && pointer->Held())
            if (Button* b = ui->PressedButton(); b && ui->ButtonAt(pointer->Position()) == b) pressed_ = b;
    }

    UiRenderer::Stats Run() {
        WorldLabels();
        std::vector<Canvas*> canvases;
        if (const UiEventSystem* ui = scene_.GetSystem<UiEventSystem>()) canvases = ui->Canvases();
        // The list comes in the order of enabling, and a stable sort keeps that order among equal
        // sortingOrders, so the canvas enabled last lies on top.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        for (Canvas* canvas : canvases) {
            if (!canvas->IsActiveAndEnabled()) continue;
            canvas_ = canvas;
            scale_ = canvas->ScaleFactor();
            root_ = canvas->RootRect();
            WalkState state;
            state.frame = {root_, UiMap{}};
            Walk(canvas->Object(), true, state);
        }
        // The last object walked may have left the press transform set.
        out_.ResetTransform();
        return stats_;
    }

private:
    // The y axis flips on the way, so min is the top left corner in the result.
    Box ToScreen(const UiRect& canvasRect) const {
        const UiRect s = CanvasToScreen(canvasRect, scale_, screenSize_.y);
        return {s.min, s.Max()};
    }

    void Walk(const SceneObject& object, bool isRoot, WalkState state) {
        // An enabled nested canvas gets its own turn in Run, so going on here would draw it twice.
        // It starts there with a fresh state, without the masks or fading from above.
        if (!isRoot)
            if (const Canvas* nested = object.Get<Canvas>(); nested && nested->Enabled()) return;
        const RectTransform* rt = isRoot ? nullptr : object.Get<RectTransform>();
        // An object without a RectTransform takes the whole canvas as its box and hands its
        // parent's frame on unchanged. The canvas root is treated the same way, so it draws no
        // graphic of its own.
        Box box = ToScreen(root_);
        float unitScale = 1.0f;  // canvas units per layout unit here (the scales above)
        if (rt) {
            const UiAnchoring a = rt->Anchoring();
            const glm::vec3 s = object.GetTransform().LocalScale();
            const UiRect parentRect = state.frame.rect;
            // Local scale works about the pivot point and is applied before the scales above. With
            // the pivot at x = 100 and scale 0.5 the offset is 50, so x = 140 lands on 120.
            const UiMap self = UiMap::ScaleAbout(LayoutPivot(parentRect, a), {s.x, s.y});
            state.frame = {LayoutRect(parentRect, a), state.frame.toCanvas.Then(self)};
            box = ToScreen(state.frame.toCanvas.Apply(state.frame.rect));
            // A mirroring scale is negative, but letter heights and corner radii need a positive
            // factor.
            unitScale = std::abs(state.frame.toCanvas.scale.y);
        }

        // Buttons come before the graphics, so that fading and shading reach the object's own
        // plate as well as its children. Fading multiplies: two nested disabled buttons leave 0.45
        // * 0.45 = 0.2025 of the alpha.
        for (const Button* b : object.GetAll<Button>()) {
            if (!b->IsActiveAndEnabled()) continue;
            if (!b->interactable) state.alpha *= UiRenderer::DISABLED_ALPHA;
            if (b == pressed_ && !state.pressed) {
                state.pressed = true;
                state.pressCentre = box.Centre();
                state.shade *= UiRenderer::PRESSED_SHADE;
            }
        }
        const Mask* mask = object.Get<Mask>();
        const bool masking = mask && mask->Enabled() && rt;
        if (masking) state.masks.push_back(box);
        const bool hideOwnGraphic = masking && !mask->showMaskGraphic;
        const bool isButton = object.Get<Button>() != nullptr;

        if (rt && !hideOwnGraphic) {
            // Set anew for each object that draws, since the list may still hold the transform of
            // a branch walked before.
            SetPressTransform(state);
            bool first = true;
            for (Graphic* g : object.GetAll<Graphic>()) {
                if (!g->IsActiveAndEnabled()) continue;
                DrawGraphic(*g, box, unitScale, state, isButton && first);
                first = false;
            }
        }
        for (const auto& child : object.Children())
            if (!child->IsDestroyed() && child->Active()) Walk(*child, false, state);
    }

    void SetPressTransform(const WalkState& state) {
        if (!state.pressed) {
            out_.ResetTransform();
            return;
        }
        const float s = UiRenderer::PRESSED_SCALE;
        // Columns come first in glm, so m[2] is the translation. It holds the centre still: at
        // scale 0.94 and centre x = 200 the shift is 12, so 200 stays at 200 and 300 moves to 294.
        glm::mat3 m(1.0f);
        m[0][0] = s;
        m[1][1] = s;
        m[2][0] = state.pressCentre.x * (1.0f - s);
        m[2][1] = state.pressCentre.y * (1.0f - s);
        out_.SetTransform(m);
    }

    // Pushes the clip of the masks (all of them, or all but the nearest); returns whether it did.
    bool PushMasks(const std::vector<Box>& masks, size_t count) {
        // A true result obliges the caller to one PopClip after drawing; false means there is
        // nothing to pop.
        if (count == 0) return false;
        Box c = masks[0];
        for (size_t i = 1; i < count; ++i) c = Intersect(c, masks[i]);
        out_.PushClip(c.min, c.max);
        return true;
    }

    // A box within one canvas unit of the full canvas on both axes counts as a backdrop and stays
    // square. Otherwise, at canvas scale 0.5, the radius is 36 * 0.5 = 18 pixels, but a plate 30
    // pixels high is held to 15.
    float PlateRadius(const Box& box, float unitScale) const {
        const UiRect full = root_;
        const glm::vec2 size = box.Size() / scale_;
        if (size.x >= full.size.x - 1.0f && size.y >= full.size.y - 1.0f) return 0.0f;
        return std::min(UiRenderer::CORNER_RADIUS * scale_ * unitScale, 0.5f * std::min(box.Size().x, box.Size().y));
    }

    void DrawGraphic(Graphic& g, const Box& box, float unitScale, const WalkState& state, bool buttonPlate) {
        const UiMaterialRef material = g.MaterialForRendering();
        const float alpha = state.alpha;
        // Tested before the kind of graphic, so a blur material suppresses the drawing of whatever
        // carries it. A _Size of 2 on a screen 1920 high asks for 2 * 4 * 2 = 16 pixels.
        if (material && material->shader == UiRenderer::BLUR_SHADER) {
            const float size = material->GetFloat("_Size", 0.0f);
            stats_.sceneBlur = std::max(stats_.sceneBlur, size * UiRenderer::BLUR_PIXELS_PER_SIZE * screenSize_.y / 960.0f);
            return;
        }
        if (auto* text = dynamic_cast<Text*>(&g)) {
            const bool clipped = PushMasks(state.masks, state.masks.size());
            DrawText(*text, box, unitScale, state);
            if (clipped) out_.PopClip();
            return;
        }
        auto* image = dynamic_cast<UiImage*>(&g);
        if (!image) return;
        const Color color = Shaded(WithAlpha(image->color, alpha), state.shade);
        if (UiMaterial::CutsOutMask(material.get()) && !state.masks.empty()) {
            if (color.a < OPAQUE_ENOUGH) return;
            const Box& hole = state.masks.back();
            // The nearest mask is left out of the clip because it is the hole: clipping to it
            // would leave only the part that is cut away. Without a mask the image falls through
            // to the normal drawing below.
            const bool clipped = PushMasks(state.masks, state.masks.size() - 1);
            out_.CutOut(box.min, box.max, hole.min, hole.max, color, PlateRadius(hole, 1.0f));
            if (clipped) out_.PopClip();
            ++stats_.cutOuts;
            return;
        }
        const bool clipped = PushMasks(state.masks, state.masks.size());
        const UiSprite* sprite = image->sprite.empty() ? nullptr : UiSprites::Find(image->sprite);
        if (sprite && sprite->image && !sprite->onPlate) {
            if (color.a >= OPAQUE_ENOUGH) out_.DrawImage(box.min, box.max, sprite->image, color);
            ++stats_.sprites;
        } else if (color.a >= OPAQUE_ENOUGH || sprite) {
            const float radius = sprite ? sprite->plateRadius * std::min(box.Size().x, box.Size().y)
                                        : PlateRadius(box, unitScale);
            if (color.a >= OPAQUE_ENOUGH) {
                if (buttonPlate && !state.pressed) {
                    // Screen y grows downwards, so the shadow falls below the plate, and it is
                    // drawn first so that the plate covers it. A plate 100 pixels high drops it by
                    // 4.5, one 40 high by the minimum of 2.
                    const glm::vec2 drop(0.0f, std::max(2.0f, box.Size().y * 0.045f));
                    out_.RoundedRect(box.min + drop, box.max + drop, Color(0, 0, 0, 0.22f * color.a), radius);
                }
                out_.RoundedRect(box.min, box.max, color, radius);
                ++stats_.plates;
            }
            // The icon takes only the inherited alpha and shade, not the image's colour, so it
            // still shows on a plate that is fully transparent.
            if (sprite && sprite->image) {
                const glm::vec2 inset = box.Size() * 0.14f;
                out_.DrawImage(box.min + inset, box.max - inset, sprite->image,
                               Shaded(Color(1, 1, 1, alpha), state.shade));
                ++stats_.sprites;
            }
        }
        if (clipped) out_.PopClip();
    }

    void DrawText(const Text& text, const Box& box, float unitScale, const WalkState& state) {
        if (!font_ || text.text.empty()) return;
        const Color color = Shaded(WithAlpha(text.color, state.alpha), state.shade);
        if (color.a < OPAQUE_ENOUGH) return;
        const float px = static_cast<float>(text.fontSize) * scale_ * unitScale;
        // Written as a negation so that a size that is not a number is refused too.
        if (!(px > 0.5f)) return;
        const glm::vec2 size = font_->Measure(text.text, px);
        Font::Align align = Font::Align::Center;
        float vertical = 0.5f;  // share of the free height above the text
        switch (text.alignment) {
            case TextAlignment::UpperLeft: align = Font::Align::Left; vertical = 0.0f; break;
            case TextAlignment::UpperCenter: vertical = 0.0f; break;
            case TextAlignment::UpperRight: align = Font::Align::Right; vertical = 0.0f; break;
            case TextAlignment::MiddleLeft: align = Font::Align::Left; break;
            case TextAlignment::MiddleCenter: break;
            case TextAlignment::MiddleRight: align = Font::Align::Right; break;
            case TextAlignment::LowerLeft: align = Font::Align::Left; vertical = 1.0f; break;
            case TextAlignment::LowerCenter: vertical = 1.0f; break;
            case TextAlignment::LowerRight: align = Font::Align::Right; vertical = 1.0f; break;
        }
        // Text taller than its box makes the free height negative and sticks out: 60 pixels of
        // text centred in 40 start 10 above the box.
        const float top = box.min.y + (box.Size().y - size.y) * vertical;
        auto emit = [&](glm::vec2 offset, Color c) {
            const glm::vec2 min(box.min.x + offset.x, top + offset.y);
            const glm::vec2 max(box.max.x + offset.x, top + size.y + offset.y);
            out_.TextInBox(*font_, text.text, min, max, px, c, align);
        };
        // Emitted before the letters so that it lies under them.
        if (Luma(color) > 0.6f) emit({0.0f, std::max(1.0f, px * 0.05f)}, Color(0, 0, 0, 0.3f * color.a));
        emit({0.0f, 0.0f}, color);
        ++stats_.texts;
    }

    // Texts placed in the world (no RectTransform, no canvas above): pipe counters and the like.
    void WorldLabels() {
        const Camera* camera = Camera::Main(scene_);
        if (!camera || !font_) return;
        out_.ResetTransform();
        for (const Text* text : scene_.FindAll<Text>()) {
            if (!text->IsActiveAndEnabled() || text->text.empty()) continue;
            const SceneObject& o = text->Object();
            // Texts with a RectTransform or under a canvas are not world labels; those on a canvas
            // are left to Walk.
            if (o.Get<RectTransform>() || Canvas::Of(o)) continue;
            const glm::vec3 p = camera->WorldToScreenPoint(o.GetTransform().Position());
            // A point behind the camera has no meaningful place on the screen; the negated test
            // also drops a depth that is not a number.
            if (!(p.z > 0.0f) || !std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            // The size follows the screen height alone, so a label keeps its size however far its
            // object is from the camera.
            const float px = static_cast<float>(text->fontSize) * screenSize_.y / Canvas::REFERENCE_HEIGHT;
            const glm::vec2 size = font_->Measure(text->text, px);
            const float pad = px * UiRenderer::WORLD_LABEL_PADDING;
            const glm::vec2 half = size * 0.5f + glm::vec2(pad * 1.4f, pad);
            const glm::vec2 c(p.x, p.y);
            const bool darkLetters = Luma(text->color) < 0.5f;
            const Color badge = darkLetters ? Color(1, 1, 1, 0.88f) : Color(0.08f, 0.1f, 0.16f, 0.7f);
            // Half the shorter side as radius gives the badge fully round ends.
            out_.RoundedRect(c - half, c + half, badge, std::min(half.x, half.y));
            out_.TextInBox(*font_, text->text, c - size * 0.5f, c + size * 0.5f, px, text->color);
            ++stats_.worldLabels;
        }
    }

    Scene& scene_;
    DrawList2D& out_;
    std::shared_ptr<Font> font_;
    glm::vec2 screenSize_{1.0f};
    const Button* pressed_ = nullptr;
    const Canvas* canvas_ = nullptr;
    float scale_ = 1.0f;
    UiRect root_;
    UiRenderer::Stats stats_;
};

}  // namespace

UiRenderer::Stats UiRenderer::Build(Scene& scene, DrawList2D& out) { return Builder(scene, out).Run(); }

void UiRenderer::Draw() {
    Renderer* renderer = scene_.GetSystem<Renderer>();
    // A frame that is not drawn needs no drawing list.
    if (!renderer || !renderer->drawing) return;
    stats_ = Build(scene_, renderer->Overlay());
    // Written on every drawn frame, zero included, so the scene turns sharp again once no blur
    // image is left.
    renderer->settings.sceneBlur = stats_.sceneBlur;
}

}  // namespace dangle
