#pragma once
// A pointer that follows a script: a timeline of events at game times, and events pushed for the
// next frame.
//
//   auto& pointer = scene.System<PointerInput>().Scripted();
//   pointer.Down(0.5, {270, 480});   // the frame that begins at 0.5 s sees the press
//   pointer.Up(0.6, {300, 480});
//   pointer.Push({PointerEvent::Kind::Move, {10, 10}});  // the next frame, whatever its time
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/input/pointer_source.h"

namespace dangle {

class ScriptedPointerSource : public PointerSource {
public:
    // A timeline entry is delivered by the first poll whose time reaches `time` (within a
    // microsecond, so that times written as sums of frame times land on the intended frame); entries
    // of equal time keep the order in which they were added, and entries may be added in any order.
    // A time that is not finite, or a position that is not InRange, throws std::invalid_argument
    // (callers that build points from outside input check InRange first).
    void At(double time, PointerEvent event);
    void Down(double time, glm::vec2 pixel) { At(time, {PointerEvent::Kind::Down, pixel}); }
    void Move(double time, glm::vec2 pixel) { At(time, {PointerEvent::Kind::Move, pixel}); }
    void Up(double time, glm::vec2 pixel) { At(time, {PointerEvent::Kind::Up, pixel}); }

    // Delivered by the next poll, after the timeline entries due then.
    void Push(PointerEvent event);

    // Events not delivered yet (timeline and pushed).
    std::size_t Pending() const { return timeline_.size() - next_ + pushed_.size(); }
    void Clear();

    void Poll(double time, std::vector<PointerEvent>& out) override;

    static constexpr double TIME_TOLERANCE = 1e-6;
    // A pointer position is finite and within this many pixels of the origin either way (a screen
    // is a few thousand pixels across).
    static constexpr float MAX_COORDINATE = 1e7f;
    static bool InRange(glm::vec2 pixel) {
        return std::fabs(pixel.x) <= MAX_COORDINATE && std::fabs(pixel.y) <= MAX_COORDINATE;  // false for NaN
    }

private:
    struct Entry {
        double time;
        PointerEvent event;
    };
    std::vector<Entry> timeline_;  // sorted by time; entries before next_ are delivered
    std::size_t next_ = 0;
    std::vector<PointerEvent> pushed_;
};

}  // namespace dangle
