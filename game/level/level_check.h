#pragma once
// The authored preconditions that level play trusts and does not guard, checked on a level as it
// is authored (the loaded template, not a running copy). One problem per line: the file, the path of
// the object from the level's root, the problem.
//
//   "rope end missing (startObject)" / "(endObject)"          a rope whose end is empty
//   "rope segment template missing (segmentTemplate)"         a built rope (also the level's
//                                                             ropeTemplate when it is used)
//   "rope tube renderer missing (ropeRenderer1)"              any rope (also ropeTemplate and a
//                                                             pipe's rope_template)
//   "run-time rope end missing (go1)" / "(go2)"               a ropeRuntimes record whose end is empty
//   "chain end missing (rb1)" / "(rb2)"                       a chain whose end is empty
//   "rope needs N segments, more than 500"                    the rope is built with 500
//   "chain needs N links, more than 500"                      the chain is built with 500
//   "built rope's end body <path> has no hinge joint"         the end body must carry one (also
//                                                             run-time ropes and the pipe's tie)
//   "body enters the graph's node list twice"                 e.g. a free-joint marker on a character
//   "chain end <path> is neither a character, a free joint body nor a rope end"
//   "pipe anchor is not a fixed point"                        fixedPoint empty or without FixedPointView
//   "pipe has no entries but a lastEndPoint"
//   "colour <name> has no row in the character mapping"       hanging characters and pipe entries
//   "characters can wait but the level has no scatter point"  two or more characters, no points
//   "fewer than two merge slots"
//   "the index lists fewer than two levels"                   (CheckIndex)
// A few more that break a level the same way: a level without a LevelView or without a character
// mapping, a pipe without its templates, a pipe character template without a hinge joint, a free
// joint body whose own hinge would tie nothing (and so pin it in place).
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"

namespace dangle {

struct LevelProblem {
    std::string file;
    std::string object;  // path of names from the level's root; the file's own problems use "/"
    std::string problem;
    std::string ToString() const { return file + ": " + object + ": " + problem; }
    friend bool operator==(const LevelProblem&, const LevelProblem&) = default;
};

class LevelCheck {
public:
    // The problems of one level template (its root object, as loaded).
    static std::vector<LevelProblem> CheckLevel(const SceneObject& root, const std::string& file);
    // The problems of the level list itself.
    static std::vector<LevelProblem> CheckIndex(size_t levelCount, const std::string& file);
};

}  // namespace dangle
