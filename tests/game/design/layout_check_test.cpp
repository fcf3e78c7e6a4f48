// The layout check on levels that each break one rule, and on one that breaks none.
#include "game/design/layout_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/services/log.h"
#include "game/design/level_sketch.h"
#include "tests/game/design/fixture_content.h"

namespace dangle {
namespace {

using C = CharacterColorType;

// Three greens on three ropes, well inside the view; `change` breaks it.
LevelSketch Base(const std::function<void(LevelSketch&)>& change) {
    LevelSketch s;
    s.name = "Fixture";
    s.totalMoves = 5;
    // Each rope hangs 4 units, from an anchor at y 6.5 to a character at y 2.5. These use up
    // anchors and ropes 0 to 2, so whatever a row adds is reported as Anchor 3 and Rope 3, while
    // its first red is still Red 0.
    for (float x : {-3.0f, 0.0f, 3.0f}) s.Rope(s.Anchor({x, 6.5f}), s.Character(C::Green, {x, 2.5f}));
    // The Clean row passes nullptr; calling an empty std::function would throw.
    if (change) change(s);
    return s;
}

// One row of the table. `name` becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
struct Broken {
    const char* name;
    std::function<void(LevelSketch&)> change;
    std::vector<std::string> problems;  // "object: problem", in order
};

class LayoutCheckTable : public ::testing::TestWithParam<Broken> {};

TEST_P(LayoutCheckTable, NamesWhatLiesWhereItMustNot) {
    Log::SetConsoleEnabled(false);
    test::FixtureContent content;
    // The check reads a level file under a content root, not a sketch, so the sketch is written
    // out as JSON first. Every problem must carry this same file name back.
    const std::string file = content.Level("fixture", Base(GetParam().change).Json());
    std::vector<std::string> got;
    for (const LevelProblem& p : LayoutCheck::Check(file, content.root)) {
        EXPECT_EQ(p.file, file);
        got.push_back(p.object + ": " + p.problem);
    }
    // The lists are compared whole, so a missing, additional or reordered problem fails the row,
    // and the Clean row fails on any problem.
    EXPECT_EQ(got, GetParam().problems);
}

// One misplaced rope can give several problems, listed with the character first, then the anchor,
// then the rope. The right edge differs: with both ends at x 5.9 only the character is reported. A
// hidden character is named Hidden, not by its colour.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LayoutCheckTable,
    ::testing::Values(
        Broken{"Clean", nullptr, {}},
        Broken{"AnchorBehindTheMovesCounter",
               [](LevelSketch& s) { s.Rope(s.Anchor({0.2f, 9.4f}), s.Character(C::Red, {0.2f, 5.0f})); },
               {"Anchor 3: anchor lies behind the moves counter", "Rope 3: rope lies behind the moves counter"}},
        Broken{"CharacterBehindTheRetryButton",
               [](LevelSketch& s) { s.Rope(s.Anchor({-5.2f, 12.0f}), s.Character(C::Red, {-5.2f, 10.9f})); },
               {"Red 0: character lies behind the retry button", "Anchor 3: anchor lies behind the retry button",
                "Rope 3: rope lies behind the retry button"}},
        Broken{"CharacterOffTheRightEdge",
               [](LevelSketch& s) { s.Rope(s.Anchor({5.9f, 6.5f}), s.Character(C::Red, {5.9f, 2.0f})); },
               {"Red 0: character lies outside the camera's view"}},
        Broken{"HiddenCharacterJustAboveTheCatch",
               [](LevelSketch& s) { s.Rope(s.Anchor({-1.5f, 6.5f}), s.Character(C::Red, {-1.5f, -2.6f}, true)); },
               {"Hidden 0: hidden character is caught 0.29 s after it is cut (its reveal takes 0.4 s)"}},
        Broken{"PipeBehindTheMovesCounter",
               [](LevelSketch& s) { s.Pipe({0.0f, 7.4f}, PipeId::Pipe_1, {C::Blue, C::Blue, C::Blue}); },
               {"Pipe 0: pipe lies behind the moves counter"}},
        Broken{"CharacterBehindAPipeBadge",
               [](LevelSketch& s) {
                   // The pipe itself draws no problem here; its badge is what the rope added next
                   // runs into, 1.7 units to the right of the pipe's position.
                   s.Pipe({3.5f, 6.0f}, PipeId::Pipe_1, {C::Blue, C::Blue, C::Blue});
                   s.Rope(s.Anchor({5.2f, 7.0f}), s.Character(C::Red, {5.2f, 5.6f}));
               },
               {"Red 0: character lies behind the pipe badge of Pipe 0", "Anchor 3: anchor lies behind the pipe badge of Pipe 0",
                "Rope 3: rope lies behind the pipe badge of Pipe 0"}}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dangle
