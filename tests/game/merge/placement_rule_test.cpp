// The placement rule as a table: every row shape the merge area meets, with the decision it gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/merge/game_logic.h"

namespace dangle {
namespace {

// Rows are written as colour initials; a lower-case letter is a hidden character of that colour.
CharacterColorType ColorFromInitial(char c) {
    // Both letter cases give the same colour; whether the character is hidden is kept elsewhere.
    // The cast is needed because `toupper` is undefined for a negative `char`.
    switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'O': return CharacterColorType::Orange;
        case 'B': return CharacterColorType::Blue;
        case 'G': return CharacterColorType::Green;
        case 'P': return CharacterColorType::Pink;
        // P is taken by Pink, so Purple is written U. `InitialOf` makes the same exception, which
        // keeps a row string and its printed form equal.
        case 'U': return CharacterColorType::Purple;
        case 'R': return CharacterColorType::Red;
        case 'Y': return CharacterColorType::Yellow;
        default: return CharacterColorType::None;
    }
}

char InitialOf(const CharacterViewForBlocks& c) {
    const std::string name = ColorName(c.characterColorType);
    char initial = c.characterColorType == CharacterColorType::Purple ? 'U' : name[0];
    return c.isBlack ? static_cast<char>(std::tolower(initial)) : initial;
}

// An empty handle prints as '?', so the text has one letter per entry and a dead entry shows up in
// a comparison instead of being dropped.
std::string Initials(const GameLogic::CharacterList& list) {
    std::string s;
    for (const auto& h : list) s += h ? InitialOf(*h) : '?';
    return s;
}

// A scene with a line of slots and the logic under test. The scene is declared before the logic,
// so the logic is destroyed first, while the objects its handles refer to still exist.
class RuleFixture {
public:
    explicit RuleFixture(int slots) {
        for (int i = 0; i < slots; ++i) {
            SceneObject* o = scene.CreateObject("Slot " + std::to_string(i));
            o->GetTransform().SetPosition({-3.0f + i, -4.0f, 0.0f});
            // Pushed from left to right, so the position in `blocks` is the slot number, and the
            // size of `blocks` is the number of characters at which the row counts as full.
            logic.blocks.push_back(o->Add<Blocks>());
        }
    }
    // The new character stands in no row yet. A hidden one keeps its true colour: 'r' gives Red
    // with `isBlack` set, which is how it can count towards a red group later.
    CharacterViewForBlocks* Make(char initial) {
        SceneObject* o = scene.CreateObject(std::string("Character ") + initial + std::to_string(count++));
        auto* c = o->Add<CharacterViewForBlocks>();
        c->characterColorType = ColorFromInitial(initial);
        c->isBlack = std::islower(static_cast<unsigned char>(initial));
        return c;
    }
    // Every call makes new characters, so two rows built from the same string are never equal as
    // lists. `logic.charactersOnBlock` is left alone; the caller decides where the row goes.
    GameLogic::CharacterList Row(const std::string& initials) {
        GameLogic::CharacterList row;
        for (char ch : initials)
            if (ch != ' ') row.push_back(Make(ch));
        return row;
    }

    Scene scene;
    GameLogic logic;
    int count = 0;
};

struct RuleCase {
    const char* name;
    int slots;
    const char* row;
    char added;
    int index;
    bool hasMovedOthers;
    const char* afterAdd;
    const char* merged;  // "" when nothing merges
    const char* finalRow;
    bool isGameOver;
};

// For example, B added to RBBGGY goes behind the last B, at index 3. That gives seven entries in
// seven slots, but BBB merges and RGGY remains, so the game goes on. `hasMovedOthers` tells which
// case was taken, not whether anything stood behind: BR plus R gives true at the very end of the
// row, while RR plus R gives false.
const RuleCase RULE_CASES[] = {
    {"EmptyRow", 7, "", 'R', 0, false, "R", "", "R", false},
    {"FirstCharacterNeverEndsTheGame", 1, "", 'R', 0, false, "R", "", "R", false},
    {"MixedInsertsBehindLastOfColour", 7, "RB", 'R', 1, true, "RRB", "", "RRB", false},
    {"MixedMergeLeavesTheRest", 7, "RRB", 'R', 2, true, "RRRB", "RRR", "B", false},
    {"UniformRowMergesToEmpty", 7, "RR", 'R', 2, false, "RRR", "RRR", "", false},
    {"NoneOfItsColourAppends", 7, "BG", 'R', 2, false, "BGR", "", "BGR", false},
    {"MixedWithLastOfColourAtEnd", 7, "BR", 'R', 2, true, "BRR", "", "BRR", false},
    {"SevenWithoutMergeIsGameOver", 7, "RBBGGY", 'R', 1, true, "RRBBGGY", "", "RRBBGGY", true},
    {"SevenWithMergeIsNotGameOver", 7, "RBBGGY", 'B', 3, true, "RBBBGGY", "BBB", "RGGY", false},
    {"MergeAnywhereInTheRow", 7, "BRGR", 'R', 4, true, "BRGRR", "RRR", "BG", false},
    {"UniformFullRowIsGameOver", 3, "BG", 'Y', 2, false, "BGY", "", "BGY", true},
    {"HiddenIsAppendedWithoutMergeTest", 7, "RR", 'r', 2, false, "RRr", "", "RRr", false},
    {"HiddenFillingTheRowIsGameOver", 7, "BBGGYY", 'r', 6, false, "BBGGYYr", "", "BBGGYYr", true},
    {"HiddenOneShortOfFullIsNotGameOver", 7, "BBGGY", 'r', 5, false, "BBGGYr", "", "BBGGYr", false},
    {"HiddenFillingTheRowWithThreeOfItsColourIsStillGameOver", 4, "RRB", 'r', 3, false, "RRBr", "", "RRBr", true},
    {"HiddenCountsWithItsTrueColour", 7, "RrB", 'R', 2, true, "RrRB", "RrR", "B", false},
    {"EveryMemberOfTheColourMerges", 7, "RRrB", 'R', 3, true, "RRrRB", "RRrR", "B", false},
    {"FirstGroupInRowOrderMerges", 7, "GGgRR", 'R', 5, true, "GGgRRR", "GGg", "RRR", false},
};

class PlacementRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PlacementRule, DecidesIndexMergeAndLoss) {
    const RuleCase& k = GetParam();
    RuleFixture f(k.slots);
    const GameLogic::CharacterList row = f.Row(k.row);
    // A copy taken before the call. The lists hold handles, so comparing them checks that the same
    // characters are there, not just the same colours.
    const GameLogic::CharacterList rowBefore = row;
    CharacterViewForBlocks* c = f.Make(k.added);

    const GameLogic::Output o = f.logic.GetMatchingIndex(row, *c);

    EXPECT_EQ(row, rowBefore) << "the argument row is not changed";
    EXPECT_EQ(o.addedItem.Get(), c);
    EXPECT_EQ(o.index, k.index);
    EXPECT_EQ(o.hasMovedOthers, k.hasMovedOthers);
    EXPECT_EQ(o.isBlackObject, static_cast<bool>(std::islower(static_cast<unsigned char>(k.added))));
    EXPECT_FALSE(o.isBlackRevealed);
    // A bare decision is not numbered; `ProcessForData` hands out the counter, starting at 1.
    EXPECT_EQ(o.counter, 0);
    // The conversion to `std::string` makes this a comparison of text; two `const char*` would be
    // compared by address.
    EXPECT_EQ(o.isMatchingColors, std::string(k.merged) != "");
    EXPECT_EQ(o.isGameOver, k.isGameOver);
    EXPECT_EQ(o.beforeAddList, row);
    EXPECT_EQ(Initials(o.afterAddList), k.afterAdd);
    EXPECT_EQ(Initials(o.mergedItems), k.merged);
    EXPECT_EQ(Initials(o.finalList), k.finalRow);

    // The row after the insertion is the row with the added character at `index`, and the merged
    // and remaining characters split it in row order.
    GameLogic::CharacterList expectedAfter = row;
    // The index may equal the size of the row, as for R added to BG at 2; inserting at `end()` is
    // valid and appends.
    expectedAfter.insert(expectedAfter.begin() + k.index, c);
    EXPECT_EQ(o.afterAddList, expectedAfter);
    GameLogic::CharacterList merged, rest;
    // Sorts by identity, not colour, and keeps row order. For BRGRR the entries 1, 3 and 4 go to
    // `merged`, and B and G to `rest`, so the two checks below also catch a wrong order.
    for (const auto& h : o.afterAddList)
        (std::find(o.mergedItems.begin(), o.mergedItems.end(), h) != o.mergedItems.end() ? merged : rest).push_back(h);
    EXPECT_EQ(merged, o.mergedItems);
    EXPECT_EQ(rest, o.finalList);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlacementRule, ::testing::ValuesIn(RULE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlacementRule, MergeColourWithoutAGroupOfThreeIsInvalidData) {
    RuleFixture f(7);
    // Two reds, two blues and one green: the groups come in order of first appearance and none
    // reaches three.
    auto [merge, groups] = GameLogic::IsMerge(f.Row("RRBBG"));
    EXPECT_FALSE(merge);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, CharacterColorType::Red);
    EXPECT_EQ(groups[2].first, CharacterColorType::Green);
    try {
        // Callers must have a true result from `IsMerge` first, because without a group of three
        // this throws instead of returning `None`.
        GameLogic::GetMergeColorType(groups);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid Data");
    }
}

TEST(PlacementRule, SlotPositionsStandAtTheSlotDepth) {
    RuleFixture f(3);
    const glm::vec3 p = f.logic.GetPositionForIndex(2);
    EXPECT_FLOAT_EQ(p.x, -1.0f);
    EXPECT_FLOAT_EQ(p.y, -4.0f);
    // x and y are the slot's own (-3 + 2 = -1), but the depth is not: the slots were placed at z =
    // 0.
    EXPECT_FLOAT_EQ(p.z, -8.87f);
    EXPECT_TRUE(f.logic.IsGameOver(3));
    EXPECT_FALSE(f.logic.IsGameOver(2));
}

TEST(Journal, CountsLandingsAndPredictsFromItsOwnRow) {
    RuleFixture f(7);
    CharacterViewForBlocks* r1 = f.Make('R');
    CharacterViewForBlocks* r2 = f.Make('R');
    CharacterViewForBlocks* r3 = f.Make('R');

    const auto o1 = f.logic.ProcessForData(*r1);
    // The real row differs from the journal's by now: the journal does not look at it.
    f.logic.charactersOnBlock = f.Row("BGY");
    // The journal's row holds only r1, so the index is 1. Judged by the real row BGY, r2 would
    // have been appended at 3.
    const auto o2 = f.logic.ProcessForData(*r2);
    const auto o3 = f.logic.ProcessForData(*r3);

    EXPECT_EQ(o1.counter, 1);
    EXPECT_EQ(o2.counter, 2);
    EXPECT_EQ(o3.counter, 3);
    ASSERT_EQ(f.logic.Journal().size(), 3u);
    EXPECT_EQ(f.logic.Journal()[2].counter, 3);
    EXPECT_EQ(o2.index, 1);
    EXPECT_TRUE(o3.isMatchingColors);
    EXPECT_EQ(Initials(o3.mergedItems), "RRR");
    EXPECT_TRUE(o3.finalList.empty());
    EXPECT_TRUE(f.logic.charactersOnBlock.size() == 3) << "the journal leaves the real row alone";

    EXPECT_TRUE(f.logic.AddOutput(*r1, o1));
    EXPECT_FALSE(f.logic.AddOutput(*r1, o2)) << "a character is journalled once";
    // The refused second call must not overwrite the first record: `o2` carries counter 2.
    EXPECT_EQ(f.logic.Outputs().at(r1->Id()).counter, 1);
}

TEST(Journal, TextFormIsTheRecordAsJsonWithObjectIds) {
    RuleFixture f(7);
    const auto row = f.Row("RRB");
    CharacterViewForBlocks* c = f.Make('R');
    // The journal's row is R R B after journalling the three (no merge among them).
    for (const auto& h : row) f.logic.ProcessForData(*h);
    ASSERT_EQ(f.logic.Journal().size(), 3u);
    // The fourth landing: R goes in at index 2 of R R B, the three reds merge, and only `row[2]`
    // is left.
    const GameLogic::Output o = f.logic.ProcessForData(*c);

    // The text form uses the id of the scene object, whereas `Outputs()` is keyed by the id of the
    // character component.
    const auto id = [](const Handle<CharacterViewForBlocks>& h) { return h->Object().Id(); };
    const nlohmann::json j = nlohmann::json::parse(o.ToString());
    const std::vector<std::string> keys = {"index", "counter", "isBlackObject", "isBlackRevealed", "hasMovedOthers",
                                           "isMatchingColors", "isGameOver", "addedItem", "beforeAddList",
                                           "afterAddList", "finalList", "mergedItems"};
    std::vector<std::string> order;
    // Plain `nlohmann::json` sorts its keys, so the field order can only be seen through
    // `ordered_json`.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(o.ToString());
    for (const auto& [k, v] : ordered.items()) order.push_back(k);
    EXPECT_EQ(order, keys) << "fields in declaration order";
    EXPECT_EQ(j["index"], 2);
    EXPECT_EQ(j["counter"], 4);
    EXPECT_EQ(j["hasMovedOthers"], true);
    EXPECT_EQ(j["isMatchingColors"], true);
    EXPECT_EQ(j["addedItem"], c->Object().Id());
    EXPECT_EQ(j["beforeAddList"], nlohmann::json::array({id(row[0]), id(row[1]), id(row[2])}));
    EXPECT_EQ(j["mergedItems"], nlohmann::json::array({id(row[0]), id(row[1]), c->Object().Id()}));
    EXPECT_EQ(j["finalList"], nlohmann::json::array({id(row[2])}));

    // The record holds handles and looks them up when the text is made, so the same `o` now prints
    // null in that place and the list keeps its length.
    f.scene.DestroyNow(&row[2]->Object());
    EXPECT_TRUE(nlohmann::json::parse(o.ToString())["finalList"][0].is_null()) << "a destroyed character is null";
}

}  // namespace
}  // namespace dangle
