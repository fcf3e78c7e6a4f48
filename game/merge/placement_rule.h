#pragma once
// The placement rule of the merge area, as pure functions over the colours of the row's live
// characters (oldest first). GameLogic::GetMatchingIndex applies it to the row it keeps; tests and
// the level-design model can call it without a scene.
//
//   PlaceInRow({Red, Blue, Red, Green}, Red, false)  -> index 3, movesOthers (behind the last Red)
//   PlaceInRow({Red, Red}, Red, false)               -> index 2 (all of its colour: at the end)
//   PlaceInRow({Red, Blue}, Green, false)            -> index 2 (none of its colour: at the end)
//   PlaceInRow({Red, Blue}, Red, true)               -> index 2 (a hidden character: at the end)
//   MergingColour({Red, Red, Blue, Red})             -> Red
//
// 1. A hidden character, a character entering an empty row, one whose colour the row lacks and one
//    whose colour is the only one in the row take the end of the row.
// 2. Any other takes the place right behind the last character of its colour; the characters
//    after it move one place on (`movesOthers`, also set when the last of its colour is the row's
//    last).
// 3. The row merges when a colour counts three or more; the colour that merges is the first such in
//    order of first appearance.
#include <optional>
#include <vector>

#include "game/merge/character_color_type.h"

namespace dangle {

struct RowPlace {
    int index = 0;             // where the character enters, 0 the row's start
    bool movesOthers = false;  // rule 2 applied
    bool operator==(const RowPlace&) const = default;
};

RowPlace PlaceInRow(const std::vector<CharacterColorType>& row, CharacterColorType colour, bool hidden);
std::optional<CharacterColorType> MergingColour(const std::vector<CharacterColorType>& row);

}  // namespace dangle
