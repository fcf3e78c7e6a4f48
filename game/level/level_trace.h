#pragma once
// What the level tells a watcher about its play, for tools that show a designer why a level ended
// as it did (dangle-play --trace). Nothing listens in the game; with no sink every call is a test
// of one pointer.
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

class LevelTrace {
public:
    using Sink = std::function<void(const std::string& kind, const nlohmann::ordered_json& data)>;

    static void SetSink(Sink sink) { SinkRef() = std::move(sink); }
    static bool Enabled() { return static_cast<bool>(SinkRef()); }
    static void Emit(const std::string& kind, const nlohmann::ordered_json& data) {
        if (SinkRef()) SinkRef()(kind, data);
    }

private:
    static Sink& SinkRef() {
        static Sink sink;
        return sink;
    }
};

}  // namespace dangle
