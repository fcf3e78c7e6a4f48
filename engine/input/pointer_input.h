#pragma once
// The primary pointer (a touch, or the left mouse button) as the game sees it in one frame: whether
// it went down, is held or went up in this frame, and where it is, in screen pixels (origin at the
// top-left corner, y growing downwards).
//
// A scene system (`scene.System<PointerInput>()`): at the start of every frame it takes the events
// that its source reports and folds them into the frame's state. Without a source nothing ever
// happens. Within one frame:
//   - every Down sets WentDown (a Down while already held is a new press);
//   - an Up sets WentUp only while the pointer is held (an Up without a press is ignored);
//   - Held is whether the pointer is down after the frame's last event, so a press and release
//     inside one frame gives WentDown and WentUp, but not Held;
//   - Position is the position of the frame's last event, or the previous one when none came.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/pointer_source.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;

class PointerInput : public SceneSystem {
public:
    // Before every other system, so that what runs later in the frame sees this frame's pointer.
    static constexpr int ORDER = -1000;

    explicit PointerInput(Scene& scene) : scene_(scene) {}

    int Order() const override { return ORDER; }
    void PollInput() override;

    // Takes over `source` (nullptr: none). The pointer's state carries over to the new source.
    PointerSource* SetSource(std::unique_ptr<PointerSource> source);
    PointerSource* Source() const { return source_.get(); }
    // Hands the source back to the caller (none is left); the pointer's state stays.
    std::unique_ptr<PointerSource> TakeSource() { return std::move(source_); }
    // The scripted source, installed in place of any other source on first use.
    ScriptedPointerSource& Scripted();

    bool WentDown() const { return wentDown_; }
    bool Held() const { return held_; }
    bool WentUp() const { return wentUp_; }
    glm::vec2 Position() const { return position_; }
    // The position at the end of the previous frame's poll.
    glm::vec2 PreviousPosition() const { return previousPosition_; }
    // This frame's events, in order.
    const std::vector<PointerEvent>& Events() const { return events_; }

private:
    Scene& scene_;
    std::unique_ptr<PointerSource> source_;
    std::vector<PointerEvent> events_;
    bool wentDown_ = false;
    bool held_ = false;
    bool wentUp_ = false;
    glm::vec2 position_{0.0f};
    glm::vec2 previousPosition_{0.0f};
};

}  // namespace dangle
