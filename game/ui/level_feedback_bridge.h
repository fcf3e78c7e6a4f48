#pragma once
// The level's feedback (game/level/level_feedback.h) over the scene's SoundManager and
// HapticFeedbackController. The program that composes the game scene installs it once for the
// process; a game session also gives its scene one bound to that scene's sound manager.
#include <memory>

namespace dangle {

class LevelFeedback;
class Scene;

// A bridge to the sound manager of `scene` (silent while it has none); provide it as the scene's
// LevelFeedback. The scene must outlive it.
std::unique_ptr<LevelFeedback> MakeLevelFeedbackBridge(const Scene& scene);

// Makes the bridge the level's feedback. Idempotent. While the scene has no sound manager, its
// sounds and effect templates are silent and empty; haptics always go through the controller.
void InstallLevelFeedbackBridge();

}  // namespace dangle
