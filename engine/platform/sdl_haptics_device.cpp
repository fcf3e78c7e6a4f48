/*
 * Plays haptic kinds as rumble on one SDL game controller and falls back to log_ when that is not
 * possible. The constructor and both device events lead to OpenFirst, which does the searching.
 * controller_ and instance_ are set and cleared together, so a null controller_ means that none is
 * held.
 */
#include "engine/platform/sdl_haptics_device.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/services/log.h"

namespace dangle {

SdlHapticsDevice::SdlHapticsDevice() { OpenFirst(); }

SdlHapticsDevice::~SdlHapticsDevice() {
    if (controller_) SDL_GameControllerClose(controller_);
}

SdlHapticsDevice::Rumble SdlHapticsDevice::RumbleFor(int kind) {
    switch (static_cast<HapticKind>(kind)) {
        case HapticKind::None: return {};
        case HapticKind::Selection:
        case HapticKind::LightImpact: return {0x2800, 0x4000, 35};
        case HapticKind::HeavyImpact: return {0xC000, 0xFFFF, 140};
        case HapticKind::Success:
        case HapticKind::Warning:
        case HapticKind::Failure:
        case HapticKind::MediumImpact:
        default: return {0x6000, 0x9000, 60};
    }
}

void SdlHapticsDevice::OpenFirst() {
    // A controller already held is kept, so the arrival of a second one changes nothing.
    if (controller_ || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (!SDL_GameControllerHasRumble(c)) {
            SDL_GameControllerClose(c);
            continue;
        }
        controller_ = c;
        // Removal events carry the instance id, not the index i, so HandleEvent needs the id to
        // compare.
        instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        Log::Info(std::string("Haptics: rumble on ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a controller"));
        return;
    }
}

void SdlHapticsDevice::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        OpenFirst();
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ && e.cdevice.which == instance_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        instance_ = -1;
        OpenFirst();
    }
}

void SdlHapticsDevice::Play(int kind) {
    plays_.push_back(kind);
    const Rumble r = RumbleFor(kind);
    // SDL returns 0 on success; a refused rumble, or None with its 0 ms, goes on to the log.
    if (controller_ && r.milliseconds > 0 && SDL_GameControllerRumble(controller_, r.low, r.high, r.milliseconds) == 0)
        return;
    log_.Play(kind);
}

}  // namespace dangle
