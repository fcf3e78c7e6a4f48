#pragma once
// The level's feedback (game/level/level_feedback.h) over the scene's SoundManager and
// HapticFeedbackController. The program that composes the game scene installs it once.
namespace dangle {

// Makes the bridge the level's feedback. Idempotent. While the scene has no sound manager, its
// sounds and effect templates are silent and empty; haptics always go through the controller.
void InstallLevelFeedbackBridge();

}  // namespace dangle
