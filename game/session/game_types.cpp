/*
 * A single call runs the registration functions of the game's modules and the engine's, so a new
 * group of component types is hooked in here.
 */
#include "game/session/game_types.h"

#include "engine/audio/audio_source.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_event_system.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/level/level_types.h"
#include "game/ui/feedback_types.h"
#include "game/ui/tutorial_script.h"
#include "game/ui/ui_manager.h"

namespace dangle {

void RegisterGameTypes() {
    RegisterLevelTypes();
    RegisterFeedbackTypes();
    RegisterUiManagerTypes();
    RegisterInputTypes();
    // TutorialScript is registered directly, not through a group function.
    TypeRegistry::Register<TutorialScript>();
    RegisterCameraTypes();
    RegisterAudioTypes();
    RegisterUiTypes();
}

}  // namespace dangle
