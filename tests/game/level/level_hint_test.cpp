// Level hints as authored: the field list loads and refuses an unknown mechanic, and in the shipped
// list the first level that brings in each mechanic carries the hint for it, with its text and a
// spotlight target inside the level.
#include <gtest/gtest.h>

#include <map>

#include "game/level/fixed_point_view.h"
#include "game/level/level_hint.h"
#include "game/level/level_index.h"
#include "game/level/rope_pipe_view.h"
#include "game/merge/blocks.h"
#include "game/rope/chain.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

class LevelHintTest : public LevelWorld {};

// The mechanics a level template brings, as the player meets them.
std::vector<LevelMechanic> MechanicsOf(const LevelView& level) {
    const SceneObject& o = level.Object();
    std::vector<LevelMechanic> out;
    if (!o.FindAllInTree<Chain>(true).empty()) out.push_back(LevelMechanic::Chains);
    if (!o.FindAllInTree<DynamicJointView>(true).empty()) out.push_back(LevelMechanic::FreeJoints);
    bool hidden = false;
    for (const CharacterColorView* c : o.FindAllInTree<CharacterColorView>(true)) hidden = hidden || c->isBlack;
    if (hidden) out.push_back(LevelMechanic::HiddenCharacters);
    if (!o.FindAllInTree<RopePipeView>(true).empty()) out.push_back(LevelMechanic::Pipes);
    // (A pipe's own generator builds ropes at run time too, but the player meets those as the pipe.)
    if (!level.ropeRuntimes.empty()) out.push_back(LevelMechanic::RuntimeRopes);
    if (o.FindAllInTree<Blocks>(true).size() == 5) out.push_back(LevelMechanic::FiveSlots);
    return out;
}

TEST_F(LevelHintTest, TheFirstShippedLevelOfEachMechanicCarriesItsHint) {
    ContentLibrary shipped(DANGLE_CONTENT_DIR);
    std::string problem;
    const auto index = LevelIndex::Load(shipped, problem);
    ASSERT_TRUE(index) << problem;
    std::map<LevelMechanic, std::string> firstLevel;
    for (const std::string& path : index->levels) {
        const LevelView* level = LoadLevel(path);
        ASSERT_NE(level, nullptr) << path;
        std::map<LevelMechanic, const LevelHint*> hints;
        for (const LevelHint* h : level->Object().GetAll<LevelHint>()) hints[h->mechanic] = h;
        for (LevelMechanic m : MechanicsOf(*level)) {
            if (firstLevel.count(m)) continue;
            firstLevel[m] = path;
            SCOPED_TRACE(path + " brings in " + EnumName(m));
            ASSERT_EQ(hints.count(m), 1u) << "the level that brings a mechanic in explains it";
            const LevelHint& h = *hints[m];
            EXPECT_FALSE(h.text.empty());
            EXPECT_LE(h.text.size(), 50u) << "one short line: " << h.text;
            ASSERT_TRUE(h.target) << "a spotlight target";
            EXPECT_TRUE(h.target->IsDescendantOf(&level->Object()) || h.target.Get() == &level->Object());
        }
    }
    EXPECT_EQ(firstLevel.size(), 6u) << "the shipped levels bring in every mechanic";
}

TEST_F(LevelHintTest, AnUnknownMechanicIsNamedWithItsPlace) {
    WriteFile("levels/bad_hint.json", R"({"name": "Bad", "components": [
        {"type": "LevelView"},
        {"type": "LevelHint", "mechanic": "Ladders", "text": "Climb"}]})");
    std::vector<ContentError> errors;
    EXPECT_EQ(library->LoadTemplate("levels/bad_hint.json", &errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().file, "levels/bad_hint.json");
    EXPECT_EQ(errors.front().pointer, "/components/1/mechanic");
    EXPECT_NE(errors.front().problem.find("Ladders"), std::string::npos) << errors.front().ToString();
    EXPECT_EQ(LevelHint::SeenKey(LevelMechanic::HiddenCharacters), "Hint:HiddenCharacters");
}

}  // namespace
}  // namespace dangle::testing_level
