// The placement rule's pure functions as a table: a row of colour initials (oldest first), the
// entering colour, hidden or not, and where it goes; and which colour, if any, merges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/merge/placement_rule.h"

namespace dangle {
namespace {

CharacterColorType Colour(char c) {
    switch (c) {
        case 'O': return CharacterColorType::Orange;
        case 'B': return CharacterColorType::Blue;
        case 'G': return CharacterColorType::Green;
        case 'P': return CharacterColorType::Pink;
        case 'U': return CharacterColorType::Purple;
        case 'R': return CharacterColorType::Red;
        case 'Y': return CharacterColorType::Yellow;
        default: return CharacterColorType::None;
    }
}
std::vector<CharacterColorType> Row(const std::string& initials) {
    std::vector<CharacterColorType> row;
    for (char c : initials) row.push_back(Colour(c));
    return row;
}

struct PlaceCase {
    const char* row;
    char entering;
    bool hidden;
    int index;
    bool movesOthers;
};

class PlaceInRowTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceInRowTable, GivesThePlace) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceInRow(Row(c.row), Colour(c.entering), c.hidden), (RowPlace{c.index, c.movesOthers}))
        << c.row << " + " << c.entering << (c.hidden ? " (hidden)" : "");
}

INSTANTIATE_TEST_SUITE_P(Table, PlaceInRowTable,
                         ::testing::Values(PlaceCase{"", 'R', false, 0, false},       // empty row
                                           PlaceCase{"BG", 'R', false, 2, false},     // colour not in the row
                                           PlaceCase{"RR", 'R', false, 2, false},     // only its colour
                                           PlaceCase{"RBG", 'R', false, 1, true},     // behind the last Red
                                           PlaceCase{"RBRG", 'R', false, 3, true},    // the last Red, not the first
                                           PlaceCase{"BGR", 'R', false, 3, true},     // its colour last: at the end, flagged
                                           PlaceCase{"RBG", 'R', true, 3, false},     // hidden: at the end
                                           PlaceCase{"", 'B', true, 0, false}));

struct MergeCase {
    const char* row;
    char merges;  // 0: none
};

class MergingColourTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergingColourTable, NamesTheColourThatMerges) {
    const MergeCase& c = GetParam();
    const std::optional<CharacterColorType> got = MergingColour(Row(c.row));
    if (c.merges == 0) EXPECT_FALSE(got.has_value()) << c.row;
    else EXPECT_EQ(got, Colour(c.merges)) << c.row;
}

INSTANTIATE_TEST_SUITE_P(Table, MergingColourTable,
                         ::testing::Values(MergeCase{"", 0}, MergeCase{"RR", 0}, MergeCase{"RRBB", 0},
                                           MergeCase{"RRR", 'R'}, MergeCase{"RBRGR", 'R'},    // anywhere in the row
                                           MergeCase{"BBRRRB", 'B'},                          // first by first appearance
                                           MergeCase{"RRRR", 'R'}));

}  // namespace
}  // namespace dangle
