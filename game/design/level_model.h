#pragma once
// What the solver needs to know of a level, read from the level once it has set itself up in a
// headless session: the connectivity graph (bodies and the ropes and chains between them, which
// bodies are anchors), the characters with their colours and heights, the pipes with their ropes,
// the moves and the number of merge slots.
//
// The model is plain data: it holds no handle into the scene, so it outlives the session that read
// it, and the search copies nothing but bit sets.
//
// Read(...) refuses (nullopt with a one-line problem) a level that does not load, does not set
// itself up, or has more bodies than the search can index (MAX_NODES: anchors, characters and
// knots), more ropes and chains (MAX_EDGES) or more characters than MAX_CHARACTERS.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/merge/character_color_type.h"
#include "game/rope/pipe_id.h"

namespace dangle {

class LevelView;

struct LevelModel {
    static constexpr int MAX_NODES = 64;
    static constexpr int MAX_EDGES = 64;
    static constexpr int MAX_CHARACTERS = 64;

    struct Edge {
        int a = -1, b = -1;        // node indices (-1: an end that is no node)
        bool chain = false;        // chains are never cut
        std::string rope;          // the name a script cuts it by (a path from the level when ambiguous)
        PipeId pipeId = PipeId::None;
        bool armed = true;         // cuttable at the start (a pipe's hidden ropes are not)
    };
    struct Character {
        int node = -1;
        CharacterColorType colour = CharacterColorType::None;
        float x = 0.0f, y = 0.0f;  // where it hangs at the start
        bool hidden = false;
    };
    struct Pipe {
        PipeId id = PipeId::None;
        bool activated = false;     // already active at the start: the first cut releases nothing here
        int count = 0;              // characters in it at the start (counter + 1)
        std::vector<int> ropeEdge;  // edge of rope i (the rope above character i), -1 when unknown
        float mouthY = 0.0f;        // the anchor's height (released characters hang below it)
    };

    std::string file;
    int nodeCount = 0;
    std::vector<bool> anchor;  // per node
    std::vector<Edge> edges;
    std::vector<Character> characters;
    std::vector<Pipe> pipes;
    int totalMoves = 0;
    int slots = 0;

    // Reads the model of a level that has set itself up.
    static std::optional<LevelModel> FromLevel(const LevelView& level, std::string& problem);
    // Starts a headless session of the level file (a path under the content root, "levels/x.json"),
    // lets it set itself up and reads it.
    static std::optional<LevelModel> Read(const std::string& levelFile, const std::filesystem::path& contentRoot,
                                          std::string& problem);
};

}  // namespace dangle
