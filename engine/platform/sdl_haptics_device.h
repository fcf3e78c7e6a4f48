#pragma once
// Haptic impulses as game-controller rumble: the first controller that can rumble plays every
// impulse; without one each impulse is a log line, as on LogHapticsDevice. Every impulse is
// recorded either way.
//
// Strengths: light impacts and selections short and soft, heavy impacts long and strong, the
// others in between; "none" plays nothing. SDL's game-controller subsystem must be started; the
// window hands it the controller arrival and removal events.
#include "engine/services/haptics_device.h"

union SDL_Event;
struct _SDL_GameController;

namespace dangle {

class SdlHapticsDevice : public HapticsDevice {
public:
    struct Rumble {
        uint16_t low = 0, high = 0;  // motor strengths
        uint32_t milliseconds = 0;   // 0: nothing to play
    };

    SdlHapticsDevice();
    ~SdlHapticsDevice() override;
    SdlHapticsDevice(const SdlHapticsDevice&) = delete;
    SdlHapticsDevice& operator=(const SdlHapticsDevice&) = delete;

    using HapticsDevice::Play;
    void Play(int kind) override;

    // Opens a controller that arrives, lets go of one that leaves.
    void HandleEvent(const SDL_Event& event);
    bool HasController() const { return controller_ != nullptr; }
    // Every kind asked for, in order.
    const std::vector<int>& Plays() const { return plays_; }

    static Rumble RumbleFor(int kind);

private:
    void OpenFirst();

    _SDL_GameController* controller_ = nullptr;
    int instance_ = -1;
    LogHapticsDevice log_;
    std::vector<int> plays_;
};

}  // namespace dangle
