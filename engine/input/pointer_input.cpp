/*
 * Folds the events a source reports for one frame into pointer state that stays fixed until the
 * next poll. The press and release flags start afresh at each poll, while the held flag and the
 * position carry over.
 */
#include "engine/input/pointer_input.h"

#include "engine/scene/scene.h"

namespace dangle {

void PointerInput::PollInput() {
    // Taken before any event is folded in, so the difference from Position covers the whole
    // frame's movement.
    previousPosition_ = position_;
    wentDown_ = false;
    wentUp_ = false;
    events_.clear();
    if (source_) source_->Poll(scene_.Clock().time, events_);
    for (const PointerEvent& e : events_) {
        position_ = e.position;
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                wentDown_ = true;
                held_ = true;
                break;
            case PointerEvent::Kind::Up:
                if (held_) wentUp_ = true;
                held_ = false;
                break;
            case PointerEvent::Kind::Move:
                break;
        }
    }
}

PointerSource* PointerInput::SetSource(std::unique_ptr<PointerSource> source) {
    source_ = std::move(source);
    return source_.get();
}

ScriptedPointerSource& PointerInput::Scripted() {
    // Replacing a source of another type destroys it, so pointers to it from SetSource or Source
    // end here.
    if (auto* scripted = dynamic_cast<ScriptedPointerSource*>(source_.get())) return *scripted;
    SetSource(std::make_unique<ScriptedPointerSource>());
    return static_cast<ScriptedPointerSource&>(*source_);
}

}  // namespace dangle
