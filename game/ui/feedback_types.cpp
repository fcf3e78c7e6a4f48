/*
 * Registers the engine's audio types first, then the two game components that give sound and
 * vibration.
 */
#include "game/ui/feedback_types.h"

#include "engine/audio/audio_source.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {

void RegisterFeedbackTypes() {
    RegisterAudioTypes();
    TypeRegistry::Register<SoundManager>();
    TypeRegistry::Register<HapticFeedbackController>();
}

}  // namespace dangle
