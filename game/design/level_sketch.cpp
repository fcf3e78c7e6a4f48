/*
 * Collects the things and links of a level in two lists and turns them into one JSON document. The
 * adding methods append an entry and return its index, and links and pipe ties name their ends by
 * the index of a thing. Json() shifts those indices by FIRST_THING, because fixed template
 * children come before the things. An entry must therefore not be removed or moved once its index
 * is in use.
 */
#include "game/design/level_sketch.h"

#include <cmath>

namespace dangle {

namespace {

// Must equal the number of fixed children Json() pushes first. Thing 0 is written as /children/4,
// so another fixed child without a change here would shift the references onto the wrong objects.
constexpr int FIRST_THING = 4;  // after the slots, the scatter points, the triggers, the rope template

// Widens to double before scaling, so 0.1f is written as 0.1 and not with the digits a float picks
// up when widened.
double Round(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

nlohmann::ordered_json Position(glm::vec2 p) { return nlohmann::ordered_json::array({Round(p.x), Round(p.y), 0}); }

// nlohmann reads a braced list of pairs that start with a string as an object, so this is an
// object with one key.
nlohmann::ordered_json Ref(int child) { return {{"ref", "/children/" + std::to_string(child)}}; }

LevelSketch::Thing Make(LevelSketch::Kind kind, std::string name, glm::vec2 at) {
    LevelSketch::Thing t;
    t.kind = kind;
    t.name = std::move(name);
    t.at = at;
    return t;
}

}  // namespace

// counts_ holds the next number to hand out for each stem, so a new stem stores 1 while returning
// 0: "Anchor 0", then "Anchor 1".
std::string LevelSketch::NextName(const std::string& stem) {
    for (auto& [s, n] : counts_)
        if (s == stem) return stem + " " + std::to_string(n++);
    counts_.emplace_back(stem, 1);
    return stem + " 0";
}

int LevelSketch::Anchor(glm::vec2 at) {
    things.push_back(Make(Kind::Anchor, NextName("Anchor"), at));
    return static_cast<int>(things.size()) - 1;
}

int LevelSketch::Knot(glm::vec2 at) {
    things.push_back(Make(Kind::Knot, NextName("Knot"), at));
    return static_cast<int>(things.size()) - 1;
}

int LevelSketch::Character(CharacterColorType colour, glm::vec2 at, bool hidden) {
    // Hidden characters share one stem whatever their colour; the colour is still stored and
    // written by Json().
    Thing t = Make(Kind::Character, NextName(hidden ? "Hidden" : ColorName(colour)), at);
    t.colour = colour;
    t.hidden = hidden;
    things.push_back(t);
    return static_cast<int>(things.size()) - 1;
}

int LevelSketch::Pipe(glm::vec2 at, PipeId id, std::vector<CharacterColorType> colours, float distance) {
    Thing t = Make(Kind::Pipe, NextName("Pipe"), at);
    t.pipeId = id;
    t.pipeColours = std::move(colours);
    t.distance = distance;
    things.push_back(t);
    return static_cast<int>(things.size()) - 1;
}

void LevelSketch::TiePipe(int pipe, int thing, bool byRope) {
    // Both arguments are indices from the adding methods, and a second call replaces the first
    // tie. Json() reads the tie for pipes only.
    things[static_cast<size_t>(pipe)].lastEnd = thing;
    things[static_cast<size_t>(pipe)].tieByRope = byRope;
}

int LevelSketch::Rope(int a, int b) {
    // The ends are indices into things, while the returned number is an index into links; the two
    // must not be mixed.
    links.push_back({a, b, NextName("Rope"), Link::Kind::Rope});
    return static_cast<int>(links.size()) - 1;
}

int LevelSketch::RuntimeRope(int a, int b) {
    // The name stays empty because Json() lists this link in the view and makes no child of it.
    links.push_back({a, b, "", Link::Kind::RuntimeRope});
    return static_cast<int>(links.size()) - 1;
}

int LevelSketch::Chain(int a, int b) {
    links.push_back({a, b, NextName("Chain"), Link::Kind::Chain});
    return static_cast<int>(links.size()) - 1;
}

int LevelSketch::CharacterCount() const {
    int n = 0;
    // Anchors and knots have no pipe colours and add zero; two characters and a pipe of three
    // colours make 5.
    for (const Thing& t : things) n += t.kind == Kind::Character ? 1 : static_cast<int>(t.pipeColours.size());
    return n;
}

nlohmann::ordered_json LevelSketch::Json() const {
    using J = nlohmann::ordered_json;
    J level;
    level["name"] = name;
    if (!comment.empty()) level["comment"] = comment;
    J view = {{"type", "LevelView"},
              {"characterToEnumMapping", "assets/character_mapping.json"},
              {"defaultRopeSettings", "assets/default_rope_settings.json"},
              {"totalMoves", totalMoves},
              {"ropeTemplate", Ref(3)}};
    J pipes = J::array(), runtime = J::array();
    J children = J::array();
    // The order of these four pushes is fixed: ropeTemplate above refers to index 3. A slots value
    // other than 5 gets the seven-slot template.
    children.push_back({{"template", slots == 5 ? "templates/slots_5.json" : "templates/slots_7.json"}});
    children.push_back({{"template", "templates/random_points.json"}});
    children.push_back({{"template", "templates/triggers.json"}});
    children.push_back({{"template", "templates/rope_template.json"}});
    for (size_t i = 0; i < things.size(); ++i) {
        const Thing& t = things[i];
        J c;
        switch (t.kind) {
            case Kind::Anchor: c["template"] = "templates/anchor.json"; break;
            case Kind::Knot: c["template"] = "templates/joint.json"; break;
            case Kind::Character: c["template"] = "templates/level_character.json"; break;
            case Kind::Pipe: c["template"] = "templates/pipe.json"; break;
        }
        c["name"] = t.name;
        c["position"] = Position(t.at);
        if (t.kind == Kind::Character) {
            J set = {{"characterColorType", ColorName(t.colour)}};
            if (t.hidden) set["isBlack"] = true;
            c["set"]["CharacterColorView"] = set;
        } else if (t.kind == Kind::Pipe) {
            J datas = J::array();
            for (CharacterColorType colour : t.pipeColours)
                datas.push_back({{"characterColorType", ColorName(colour)}, {"distance", Round(t.distance)}});
            J gen = {{"pipeId", "Pipe_" + std::to_string(static_cast<int>(t.pipeId))}, {"datas", datas}};
            // A lastEnd of -1 leaves both keys out. A tie to thing 2 becomes /children/6.
            if (t.lastEnd >= 0) {
                gen["lastEndPoint"] = Ref(FIRST_THING + t.lastEnd);
                gen["setRuntimeRopeForLastPoint"] = t.tieByRope;
            }
            c["set"]["RuntimeRopeCharacterGenerator"] = gen;
            pipes.push_back(Ref(FIRST_THING + static_cast<int>(i)));
        }
        children.push_back(std::move(c));
    }
    // Ropes and chains are appended after the things, so they do not disturb the indices already
    // written.
    for (const Link& l : links) {
        const int a = FIRST_THING + l.a, b = FIRST_THING + l.b;
        if (l.kind == Link::Kind::Rope) {
            children.push_back({{"template", "templates/rope.json"},
                                {"name", l.name},
                                {"set", {{"Rope", {{"startObject", Ref(a)}, {"endObject", Ref(b)}}}}}});
        } else if (l.kind == Link::Kind::Chain) {
            children.push_back({{"name", l.name},
                                {"components", J::array({{{"type", "Chain"},
                                                          {"rb1", Ref(a)},
                                                          {"rb2", Ref(b)},
                                                          {"linkTemplate", {{"template", "templates/chain_link.json"}}}}})}});
        } else {
            runtime.push_back({{"go1", Ref(a)}, {"go2", Ref(b)}, {"pipeId", "None"}});
        }
    }
    if (!pipes.empty()) view["runtimeRopeCharacterGenerator"] = pipes;
    if (!runtime.empty()) view["ropeRuntimes"] = runtime;
    level["components"] = J::array({view});
    level["children"] = children;
    return level;
}

}  // namespace dangle
