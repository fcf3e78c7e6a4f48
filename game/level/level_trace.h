#pragma once
// What the level tells a watcher about its play, for tools that show a designer why a level ended
// as it did (dangle-play --trace). A scene has its trace among its services (the game session
// gives it one, with the sink of its options); the level's parts emit into the trace of their own
// scene, so two levels in one process are told apart. Nothing listens in the game; a scene
// without a trace, or a trace without a sink, costs one test per event.
//
// Kinds and their data:
//   "cut"        {"rope": name}
//   "caught"     {"object": name, "colour": colour name}
//   "placement"  {"object", "index", "row": [colour names, hidden ones as "Hidden(<colour>)"],
//                 "merged": colour name or null, "gameOver": bool}  (as the merge area decides it)
//   "reveal"     {"object", "colour", "where": "falling" | "slot"}
//   "merge"      {"object", "colour"}
//   "drop"       {"object"}  (a character that no longer hangs from an anchor)
//   "release"    {"pipe", "object", "colour", "left"}  (a pipe lets a character out; `left` inside)
//   "gameOver"   {"reason": "full" | "moves"}
//   "ending"     {"result": "won" | "lost_full" | "lost_moves"}
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace dangle {

class Scene;

class LevelTrace {
public:
    using Sink = std::function<void(const std::string& kind, const nlohmann::ordered_json& data)>;

    LevelTrace() = default;
    explicit LevelTrace(Sink sink) : sink_(std::move(sink)) {}

    bool Enabled() const { return static_cast<bool>(sink_); }
    void Emit(const std::string& kind, const nlohmann::ordered_json& data) const {
        if (sink_) sink_(kind, data);
    }

    // The trace of `scene` (SceneServices), or one that tells nobody.
    static const LevelTrace& Of(const Scene* scene);

private:
    Sink sink_;
};

}  // namespace dangle
