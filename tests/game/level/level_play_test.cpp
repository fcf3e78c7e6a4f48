// Cuts, catches, merges and the three endings of a level.
#include <gtest/gtest.h>

#include "game/level/level_manager.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

class LevelPlay : public LevelWorld {};

TEST_F(LevelPlay, TheTutorialIsWonByCuttingItsThreeRopes) {
    ASSERT_NE(PlaceLevel("levels/001_first_cut.json"), nullptr);
    EXPECT_TRUE(level->IsSetUp());
    EXPECT_EQ(level->totalCharacters, 3);
    Seconds(1.0f);
    for (const char* r : {"Rope 0", "Rope 1", "Rope 2"}) {
        ASSERT_TRUE(Cut(r));
        Seconds(0.5f);
    }
    const bool ended = driver.RunUntil([&] { return level->EndingPlayedOut(); }, 10.0f);
    EXPECT_TRUE(ended);
    EXPECT_EQ(level->GetResult(), LevelView::Result::Won);
}

}  // namespace
}  // namespace dangle::testing_level
