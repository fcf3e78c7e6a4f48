#pragma once
// A level written as a designer thinks of it (anchors, knots, characters, ropes, chains, pipes at
// points of the plane) and turned into a level file of content/levels/: the slot row, the scatter
// points, the catch triggers and the rope template come from content/templates/, every thing else
// is one child placed from its template, every rope a child that names its two ends.
//
// Nothing is checked here; dangle-check and the solver judge what it writes.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/merge/character_color_type.h"
#include "game/rope/pipe_id.h"

namespace dangle {

struct LevelSketch {
    enum class Kind { Anchor, Knot, Character, Pipe };
    struct Thing {
        Kind kind = Kind::Anchor;
        std::string name;
        glm::vec2 at{0.0f};
        CharacterColorType colour = CharacterColorType::None;
        bool hidden = false;
        // Pipes: colours in release order, the rope growth, the tie.
        PipeId pipeId = PipeId::None;
        std::vector<CharacterColorType> pipeColours;
        float distance = 4.0f;
        int lastEnd = -1;
        bool tieByRope = true;
    };
    struct Link {
        int a = -1, b = -1;
        std::string name;
        enum class Kind { Rope, RuntimeRope, Chain } kind = Kind::Rope;
    };

    std::string name;
    std::string comment;
    int slots = 7;  // 5 or 7
    int totalMoves = 10;
    std::vector<Thing> things;
    std::vector<Link> links;

    int Anchor(glm::vec2 at);
    int Knot(glm::vec2 at);
    int Character(CharacterColorType colour, glm::vec2 at, bool hidden = false);
    // A pipe whose mouth is at `at`; colours in the order they come out.
    int Pipe(glm::vec2 at, PipeId id, std::vector<CharacterColorType> colours, float distance = 4.0f);
    // Ties the pipe's last character to `thing` by a rope (true) or by the thing's own hinge.
    void TiePipe(int pipe, int thing, bool byRope);
    int Rope(int a, int b);
    int RuntimeRope(int a, int b);
    int Chain(int a, int b);

    int CharacterCount() const;  // pipes included
    nlohmann::ordered_json Json() const;

private:
    std::string NextName(const std::string& stem);
    std::vector<std::pair<std::string, int>> counts_;
};

}  // namespace dangle
