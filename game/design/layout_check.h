#pragma once
// The layout of a level at its start, as the player sees it on a portrait screen of 540 x 960: the
// level is set up in a headless session and left to settle for SETTLE_SECONDS, then every thing
// that hangs (characters, anchors, free joint bodies, the visible ropes, pipe mouths) is projected
// through the game's camera. One problem per line, as dangle-check prints them:
//
//   "<what> lies outside the camera's view"          not wholly on the screen
//   "<what> lies behind the <UI element>"            overlaps the top band (level label, moves
//                                                    caption and counter, retry, settings, map
//                                                    and undo buttons) or a pipe's counter badge
//   "<what> lies in the slot row"                    reaches down to the merge slots
//   "hidden character is caught 0.31 s after it is cut (its reveal takes 0.4 s)"
//                                                    a free fall at drop gravity from where it
//                                                    hangs to the catch area takes less than
//                                                    REVEAL_SECONDS
// A pipe's badge behind the top band is reported as "pipe badge lies behind the <UI element>".
#include <filesystem>
#include <string>
#include <vector>

#include "game/level/level_check.h"

namespace dangle {

class LevelView;
class GameSession;

struct LayoutCheck {
    static constexpr double SETTLE_SECONDS = 1.0;
    static constexpr double REVEAL_SECONDS = 0.4;
    static constexpr float CHARACTER_RADIUS = 0.6f;  // world units: the model's outline
    static constexpr float ANCHOR_RADIUS = 0.3f;
    static constexpr float BADGE_RADIUS = 0.45f;
    static constexpr float ROPE_RADIUS = 0.08f;
    static constexpr float SLOT_HALF_HEIGHT = 0.5f;
    // The top band, by object name in the gameplay panel.
    static constexpr const char* TOP_BAND[] = {"Level Label", "Moves Caption", "Moves Counter", "Retry Button",
                                               "Settings Button", "Map Button", "Undo Button"};

    // The problems of a level file (a path inside the content root); a level that cannot be played
    // is one problem naming why.
    static std::vector<LevelProblem> Check(const std::string& levelFile, const std::filesystem::path& contentRoot);
    // The problems of a level that has set itself up and settled in `session`.
    static std::vector<LevelProblem> CheckRunning(GameSession& session, const std::string& levelFile);
};

}  // namespace dangle
