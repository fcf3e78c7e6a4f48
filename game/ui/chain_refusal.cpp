/*
 * Answers a swipe across a chain with a sound, a haptic warning, a swing of the links and a
 * short-lived sign. OnFrame follows the finger from its press and tests the stretch moved in each
 * frame against every chain's line on the screen; the first crossing goes to Refuse, and refused_
 * then blocks more until the next press. Refuse starts the sign by setting signAge_ to 0, and
 * AnimateSign ages it every frame until it is hidden; a negative age means no sign is showing.
 */
#include "game/ui/chain_refusal.h"

#include <algorithm>
#include <cmath>

#include "engine/input/pointer_input.h"
#include "engine/physics2d/body2d.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event_system.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/level/level_view.h"
#include "game/rope/chain.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// The chain as the player sees it: its first body, its links in order, its last body.
std::vector<Body2D*> Bodies(Chain& chain) {
    // Children that are inactive or have no body are left out, so the line runs straight from one
    // neighbour to the next. With fewer than two bodies there is no segment to cross.
    std::vector<Body2D*> out;
    if (Body2D* b = chain.rb1.Get()) out.push_back(b);
    for (const auto& child : chain.Object().Children())
        if (Body2D* b = child->Get<Body2D>(); b && child->Active()) out.push_back(b);
    if (Body2D* b = chain.rb2.Get()) out.push_back(b);
    return out;
}

}  // namespace

// Solves a + r*t = p + s*u for each segment. For a swipe from (0, 0) to (10, 0) and a segment from
// (5, -5) to (5, 5), d is 100, t and u are both 0.5, and `at` is (5, 0). The hit reported is the
// first in the line's order, not the nearest to `a`, and `at` is untouched when there is none.
bool ChainRefusal::Crosses(glm::vec2 a, glm::vec2 b, const std::vector<glm::vec2>& line, glm::vec2* at) {
    const glm::vec2 r = b - a;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const glm::vec2 p = line[i], s = line[i + 1] - line[i];
        const float d = Cross(r, s);
        if (std::abs(d) < 1e-6f) continue;  // parallel
        const float t = Cross(p - a, s) / d, u = Cross(p - a, r) / d;
        // The ends count as hits, so a swipe exactly through the joint of two segments is still
        // caught.
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) {
            if (at) *at = a + r * t;
            return true;
        }
    }
    return false;
}

void ChainRefusal::OnFrame() {
    Scene& scene = *GetScene();
    // Comes before the early returns, so that a sign already showing fades out even while input is
    // disabled.
    AnimateSign(scene.Clock().deltaTime);
    const RopeCuttingInputManager* input = RopeCuttingInputManager::In(GetScene());
    const PointerInput& pointer = scene.System<PointerInput>();
    if (!input || !input->isInputEnable) {
        // A swipe interrupted here is not resumed when input returns: tracking starts only with a
        // new press.
        tracking_ = false;
        return;
    }
    if (pointer.WentDown()) {
        // A press that lands on the UI is ignored until the finger goes down again, wherever it
        // slides.
        tracking_ = !UiEventSystem::IsPointerOverUi(scene);
        refused_ = false;
        last_ = pointer.Position();
        return;
    }
    if (!tracking_) return;
    if (!pointer.Held()) {
        tracking_ = false;
        return;
    }
    const glm::vec2 from = last_, to = pointer.Position();
    // Updated before the tests below can return, so that each stretch covers one frame's movement
    // only.
    last_ = to;
    LevelView* level = LevelView::In(GetScene());
    const Camera* camera = Camera::Main(scene);
    // The minimum length also protects Refuse, which normalizes the direction and could not do so
    // with a zero vector.
    if (refused_ || input->isAnyRopeCut || !level || !camera || glm::length(to - from) < 0.5f) return;
    for (Chain* chain : level->Object().FindAllInTree<Chain>(false)) {
        std::vector<glm::vec2> line;
        for (const Body2D* b : Bodies(*chain)) line.push_back(glm::vec2(camera->WorldToScreenPoint(b->Object().GetTransform().Position())));
        glm::vec2 at;
        if (Crosses(from, to, line, &at)) {
            Refuse(*chain, at, to - from);
            // Stops at the first chain hit, so a stretch that crosses two chains is refused once.
            return;
        }
    }
}

void ChainRefusal::Refuse(Chain& chain, glm::vec2 pixel, glm::vec2 direction) {
    refused_ = true;
    ++refusals_;
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlaySound(SoundManager::REFUSE_CLIP);
    HapticFeedbackController::TriggerHaptics(HapticKind::Warning, false);
    // The links swing a little along the swipe (the screen's y runs down, the world's up).
    const glm::vec2 push = glm::normalize(glm::vec2(direction.x, -direction.y)) * SWING_SPEED;
    // The push is added to the velocity a link already has, so its motion carries on. It goes to
    // the chain object's children, not to rb1 and rb2 as such.
    for (const auto& child : chain.Object().Children())
        if (Body2D* b = child->Get<Body2D>()) b->SetVelocity(b->Velocity() + push);
    if (RectTransform* s = sign.Get()) {
        const RectTransform* parent = s->Object().Parent() ? s->Object().Parent()->Get<RectTransform>() : nullptr;
        if (parent) {
            const UiRect screen = parent->ScreenRect(), canvas = parent->CanvasRect();
            // Converts pixels to canvas units around the parent's centre, with y turned upwards. A
            // parent 1080 pixels and 540 units wide gives 0.5, so a hit 100 pixels right of and 40
            // above the centre puts the sign at (50, 20). A width of zero falls back to 1 to avoid
            // the division.
            const float unitsPerPixel = screen.size.x > 0.0f ? canvas.size.x / screen.size.x : 1.0f;
            s->anchoredPosition = glm::vec2(pixel.x - screen.Center().x, screen.Center().y - pixel.y) * unitsPerPixel;
        }
        s->Object().SetActive(true);
        // A refusal while the sign still shows starts it over. This frame's AnimateSign has
        // already run, so the call with 0 sets the opening size and full opacity now, in place of
        // those left from the last showing.
        signAge_ = 0.0f;
        AnimateSign(0.0f);
    }
}

void ChainRefusal::AnimateSign(float dt) {
    RectTransform* s = sign.Get();
    if (!s || signAge_ < 0.0f) return;
    signAge_ += dt;
    if (signAge_ >= SIGN_SECONDS) {
        s->Object().SetActive(false);
        signAge_ = -1.0f;
        return;
    }
    // Pops up past its size in the first sixth, settles, and fades over the last third.
    const float t = signAge_ / SIGN_SECONDS;
    // Scale goes from 0.6 to 1.2 at t = 0.17, where both branches agree, then falls back to 1 at t
    // = 0.37 and is held there by the max.
    const float scale = t < 0.17f ? 0.6f + 0.6f * (t / 0.17f) : std::max(1.0f, 1.2f - (t - 0.17f));
    s->GetTransform().SetLocalScale({scale, scale, 1.0f});
    // Full opacity until t = 0.67, then a straight fall: at t = 0.835 the alpha is 0.5.
    if (UiImage* image = s->Object().Get<UiImage>()) image->color.a = t < 0.67f ? 1.0f : 1.0f - (t - 0.67f) / 0.33f;
}

}  // namespace dangle
