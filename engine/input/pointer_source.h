#pragma once
// Where the primary pointer's events come from: a touch screen or a mouse (the window's source), or
// a script (headless runs, tests and tools).
//
// Positions are in screen pixels, origin at the top-left corner, y growing downwards.
#include <vector>

#include <glm/glm.hpp>

namespace dangle {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    glm::vec2 position{0.0f};

    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    // Appends to `out`, in the order they happened, the events of the primary pointer since the
    // previous call. `time` is the game time at the start of the frame being polled; a source fed
    // by the platform ignores it, a scripted one delivers what is due by then.
    virtual void Poll(double time, std::vector<PointerEvent>& out) = 0;
};

}  // namespace dangle
