/*
 * Turns SDL mouse, touch and focus events into one stream of pointer events in view pixels.
 * HandleEvent filters each event by device and by who owns the current press, then Press, Move and
 * Release convert the position and queue the result until Poll hands it over. The owner is the
 * shared state that ties them together: Press takes it, and Release or a loss of focus gives it
 * up.
 */
#include "engine/input/sdl_pointer_source.h"

#include <SDL2/SDL.h>

namespace dangle {

void SdlPointerSource::Press(Owner owner, int64_t finger, glm::vec2 windowPosition) {
    if (owner_ != Owner::None) return;
    const std::optional<glm::vec2> p = box_.ToView(windowPosition);
    if (!p) return;  // over a bar
    // Ownership is taken only after the position proved to be inside the view. A mouse press on a
    // bar therefore leaves no owner, and dragging it into the view reports hover moves without a
    // Down.
    owner_ = owner;
    finger_ = finger;
    last_ = *p;
    pending_.push_back({PointerEvent::Kind::Down, *p});
}

void SdlPointerSource::Move(glm::vec2 windowPosition, bool hover) {
    if (hover) {
        const std::optional<glm::vec2> p = box_.ToView(windowPosition);
        if (!p) return;
        last_ = *p;
        pending_.push_back({PointerEvent::Kind::Move, *p});
        return;
    }
    // A drag may leave the view, so its position is clamped rather than dropped as a hover is.
    last_ = box_.ToViewClamped(windowPosition);
    pending_.push_back({PointerEvent::Kind::Move, last_});
}

void SdlPointerSource::Release(glm::vec2 windowPosition) {
    last_ = box_.ToViewClamped(windowPosition);
    owner_ = Owner::None;
    pending_.push_back({PointerEvent::Kind::Up, last_});
}

bool SdlPointerSource::HandleEvent(const SDL_Event& e) {
    const glm::vec2 windowSize(box_.windowSize);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            Press(Owner::Mouse, 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            if (owner_ == Owner::Mouse) Release({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            // While a finger owns the press neither branch runs: the motion is swallowed, yet
            // still reported as handled.
            if (owner_ == Owner::Mouse) Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, false);
            else if (owner_ == Owner::None) Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, true);
            return true;
        case SDL_FINGERDOWN:
            // SDL gives finger positions as fractions of the window, so they are scaled to window
            // units first: (0.5, 0.25) in a 540x960 window becomes (270, 240).
            Press(Owner::Touch, static_cast<int64_t>(e.tfinger.fingerId), glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize);
            return true;
        case SDL_FINGERMOTION:
            if (owner_ == Owner::Touch && static_cast<int64_t>(e.tfinger.fingerId) == finger_)
                Move(glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize, false);
            return true;
        case SDL_FINGERUP:
            if (owner_ == Owner::Touch && static_cast<int64_t>(e.tfinger.fingerId) == finger_)
                Release(glm::vec2(e.tfinger.x, e.tfinger.y) * windowSize);
            return true;
        case SDL_WINDOWEVENT:
            // Clearing the owner here means that a button or finger lifted later matches no press,
            // so the Down gets a single Up.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && owner_ != Owner::None) {
                owner_ = Owner::None;
                pending_.push_back({PointerEvent::Kind::Up, last_});
                return true;
            }
            return false;
        default:
            return false;
    }
}

void SdlPointerSource::Poll(double, std::vector<PointerEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace dangle
