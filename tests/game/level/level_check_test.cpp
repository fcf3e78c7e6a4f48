// The level checker: a table of broken fixtures, one authoring mistake each, and the line it gives.
#include <gtest/gtest.h>

#include "game/level/level_check.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// One row of the table: the pieces given to FixtureLevel and the full list of problems expected.
// The two template names come last with defaults, so only rows that need another merge area or
// other scatter points spell them out.
struct Broken {
    // Serves both as the level's file name and as the test's name, so it has to be unique and made
    // of letters and digits.
    const char* name;
    std::string levelFields;
    std::string children;
    std::vector<std::string> problems;  // "<object path>: <problem>"
    std::string slots = "slots_7";
    std::string points = "random_points";
};

// Building on LevelWorld gives each row a fresh temporary content root, so the files one row
// writes are not seen by the next.
class LevelCheckTest : public LevelWorld, public ::testing::WithParamInterface<Broken> {
public:
    // Loads the level's template and runs the checker on it directly, without placing a copy in
    // the scene. Each problem becomes "object path: problem", the form used in the table.
    std::vector<std::string> Check(const std::string& path) {
        std::vector<ContentError> errors;
        const SceneObject* tpl = library->LoadTemplate(path, &errors);
        // Load errors fail the test here, because the empty list returned for a missing template
        // would otherwise equal the expected result of a row without problems.
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        std::vector<std::string> out;
        if (!tpl) return out;
        for (const auto& p : LevelCheck::CheckLevel(*tpl, path)) {
            EXPECT_EQ(p.file, path);
            out.push_back(p.object + ": " + p.problem);
        }
        return out;
    }
};

// A bare field without outer braces, so that a row can add more fields after a comma before
// PipeNode closes the object.
const std::string PIPE_DATA = R"("datas": [{"characterColorType": "Red", "distance": 2}])";
// The fields go inside the braces of the component's overrides, so they must be given without a
// leading or trailing comma.
std::string PipeNode(const std::string& name, const std::string& fields) {
    return R"({"template": "templates/pipe.json", "name": ")" + name +
           R"(", "position": [3, 9, 0], "set": {"RuntimeRopeCharacterGenerator": {)" + fields + "}}}";
}
// 4 anchor, 5 character, 6 rope: a sound level to start from.
const std::string SOUND = Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5)});

TEST_P(LevelCheckTest, NamesTheMistake) {
    const Broken& b = GetParam();
    // Written for each row but named only by ColourWithoutRow. It has a row for Red alone, so a
    // Blue character is the one left without a template.
    WriteFile("assets/partial_mapping.json", R"({"type": "CharacterToEnumMapping",
        "char2EnumMap": [{"characterColorType": "Red", "template": {"template": "templates/characters/red.json"}}],
        "hiddenChacacter": {"template": "templates/characters/hidden.json"}})");
    const std::string path = WriteLevel(b.name, FixtureLevel(b.levelFields, b.children, b.slots, b.points));
    // The whole list is compared, order included, so a fixture that holds a second, unintended
    // mistake fails as well.
    EXPECT_EQ(Check(path), b.problems);
}

// Rows with an empty list must pass the check: Sound shows that the shared base adds no problem of
// its own, and the two AtTheBound rows show that 500 itself is allowed. The rope from y 500 to y
// -400 spans 900 units and needs 1800 segments, two per unit, so 250 units give exactly 500.
// Chains count alike: 400 units need 800 links and 250 need 500. NoScatterPoint puts another
// template in the scatter points' place instead of dropping the child, which keeps the later child
// indices unchanged.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LevelCheckTest,
    ::testing::Values(
        Broken{"Sound", "", SOUND, {}},
        Broken{"RopeEndMissing", "",
               Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4),
                      R"({"template": "templates/rope.json", "name": "Rope", "set": {"Rope": {"startObject": {"ref": "/children/4"}}}})"}),
               {"Fixture/Rope: rope end missing (endObject)"}},
        Broken{"RopeWithoutSegmentTemplate", "",
               Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5, R"("segmentTemplate": null)")}),
               {"Fixture/Rope: rope segment template missing (segmentTemplate)"}},
        Broken{"RopeWithoutTubeRenderer", "",
               Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5, R"("ropeRenderer1": null)")}),
               {"Fixture/Rope: rope tube renderer missing (ropeRenderer1)"}},
        Broken{"RopeWithoutStartObject", "",
               Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5, R"("startObject": null)")}),
               {"Fixture/Rope: rope end missing (startObject)"}},
        Broken{"ChainEndMissing", "",
               Nodes({SOUND, R"({"name": "Chain", "components": [{"type": "Chain", "rb1": {"ref": "/children/5"},
                                  "linkTemplate": {"template": "templates/chain_link.json"}}]})"}),
               {"Fixture/Chain: chain end missing (rb2)"}},
        Broken{"RuntimeRopeEndMissing", R"("ropeRuntimes": [{"go1": {"ref": "/children/4"}}])", SOUND,
               {"Fixture: run-time rope 0: run-time rope end missing (go2)"}},
        Broken{"EndBodyWithoutHinge", "",
               Nodes({Anchor("Anchor", 0, 8),
                      R"({"template": "templates/character.json", "name": "Red", "position": [0, 4, 0]})",
                      RopeNode("Rope", 4, 5)}),
               {"Fixture/Rope: built rope's end body Fixture/Red has no hinge joint"}},
        Broken{"NodeTwice", "",
               Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4, R"(, "components": [{"type": "DynamicJointView"}])"),
                      RopeNode("Rope", 4, 5)}),
               {"Fixture/Red: body enters the graph's node list twice"}},
        Broken{"ChainToAStranger", "",
               Nodes({SOUND, R"({"name": "Stone", "position": [2, 2, 0], "components": [{"type": "Body2D"}]})",
                      ChainNode("Chain", 5, 7)}),
               {"Fixture/Chain: chain end Fixture/Stone is neither a character, a free joint body nor a rope end"}},
        Broken{"PipeAnchorNotFixed", R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
               Nodes({SOUND, PipeNode("Pipe", PIPE_DATA + R"(, "fixedPoint": {"ref": "/children/8"})"),
                      R"({"name": "Loose", "position": [3, 9, 0], "components": [{"type": "Body2D", "bodyType": "Static"}]})"}),
               {"Fixture/Pipe: pipe anchor is not a fixed point"}},
        Broken{"PipeWithoutEntriesButLastEndPoint", R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}])",
               Nodes({SOUND, PipeNode("Pipe", R"("datas": [], "lastEndPoint": {"ref": "/children/4"})")}),
               {"Fixture/Pipe: pipe has no entries but a lastEndPoint"}},
        Broken{"ColourWithoutRow", R"("characterToEnumMapping": "assets/partial_mapping.json")",
               Nodes({SOUND, Character("Blue", "Blue", 2, 4), RopeNode("Blue Rope", 4, 7)}),
               {"Fixture/Blue: colour Blue has no row in the character mapping"}},
        Broken{"NoScatterPoint", "",
               Nodes({SOUND, Character("Blue", "Blue", 2, 4), RopeNode("Blue Rope", 4, 7)}),
               {"Fixture: characters can wait but the level has no scatter point"}, "slots_7", "effects/win_fx"},
        Broken{"OneSlot", "", SOUND, {"Fixture: fewer than two merge slots"}, "slot"},
        Broken{"PipeNotListed", "", Nodes({SOUND, PipeNode("Pipe", PIPE_DATA)}),
               {"Fixture/Pipe: pipe is not in the level's runtimeRopeCharacterGenerator list, so it never builds"}},
        Broken{"LooseJointBody", "",
               Nodes({SOUND, Joint("Joint", 2, 3), RopeNode("Down", 7, 5)}),
               {"Fixture/Joint: free joint body's own hinge joint ties nothing (no rope ends at it), so it pins the body in place"}},
        // Ropes and chains are built with at most 500 segments or links; a longer one is named.
        Broken{"RopeNeedsTooManySegments", "",
               Nodes({Anchor("Anchor", 0, 500), Character("Red", "Red", 0, -400), RopeNode("Rope", 4, 5)}),
               {"Fixture/Rope: rope needs 1800 segments, more than 500"}},
        Broken{"RopeAtTheBound", "",
               Nodes({Anchor("Anchor", 0, 250), Character("Red", "Red", 0, 0), RopeNode("Rope", 4, 5)}), {}},
        Broken{"ChainNeedsTooManyLinks", "",
               Nodes({SOUND, Character("Blue", "Blue", 400, 4), ChainNode("Chain", 5, 7)}),
               {"Fixture/Chain: chain needs 800 links, more than 500"}},
        Broken{"ChainAtTheBound", "",
               Nodes({SOUND, Character("Blue", "Blue", 250, 4), ChainNode("Chain", 5, 7)}), {}}),
    [](const ::testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

// CheckIndex takes the number of levels, not the file's content, so no index file has to be
// written. Two is the smallest count it accepts.
TEST(LevelCheckIndex, NeedsTwoLevels) {
    EXPECT_EQ(LevelCheck::CheckIndex(1, "levels/index.json").size(), 1u);
    // The printed form joins the file, the place within it and the problem with colons; here the
    // place is the index's levels entry.
    EXPECT_EQ(LevelCheck::CheckIndex(1, "levels/index.json")[0].ToString(),
              "levels/index.json: /levels: the index lists fewer than two levels");
    EXPECT_TRUE(LevelCheck::CheckIndex(2, "levels/index.json").empty());
}

}  // namespace
}  // namespace dangle::testing_level
