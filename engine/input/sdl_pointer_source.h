#pragma once
// The window's pointer: the left mouse button and touches, as one primary pointer in pixels of
// the letterboxed view.
//
// The window hands every event to HandleEvent; Poll passes on what has come since the last poll.
//   - A touch or a left-button press over the view starts a press; one over the bars is ignored.
//   - While pressed, the pointer that started the press owns it: other fingers and the mouse are
//     ignored until it lifts. Moves and the release are clamped to the view's edge.
//   - The mouse moving with no press reports moves too (hover); touches never hover.
//   - Mouse events that the system makes up from touches are ignored (the touches count).
//   - Losing the window's focus releases a press at its last position.
#include <cstdint>
#include <vector>

#include "engine/input/letterbox.h"
#include "engine/input/pointer_source.h"

union SDL_Event;

namespace dangle {

class SdlPointerSource : public PointerSource {
public:
    void SetLetterbox(const Letterbox& box) { box_ = box; }
    const Letterbox& GetLetterbox() const { return box_; }

    // Takes one window event; true when it concerned the pointer.
    bool HandleEvent(const SDL_Event& event);
    void Poll(double time, std::vector<PointerEvent>& out) override;

    bool Pressed() const { return owner_ != Owner::None; }

private:
    enum class Owner { None, Mouse, Touch };
    void Press(Owner owner, int64_t finger, glm::vec2 windowPosition);
    void Move(glm::vec2 windowPosition, bool hover);
    void Release(glm::vec2 windowPosition);

    Letterbox box_;
    std::vector<PointerEvent> pending_;
    Owner owner_ = Owner::None;
    int64_t finger_ = 0;
    glm::vec2 last_{0.0f};  // view pixels
};

}  // namespace dangle
