/*
 * Supplies a default haptics device that records each kind in call order and logs it, needing no
 * hardware.
 */
#include "engine/services/haptics_device.h"

#include <string>

#include "engine/services/log.h"

namespace dangle {

HapticsDevice& ServiceDefault<HapticsDevice>::Get() {
    static HapticsDevice* instance = new LogHapticsDevice();
    return *instance;
}

void LogHapticsDevice::Play(int kind) {
    plays_.push_back(kind);
    Log::Info("Haptic impulse " + std::to_string(kind));
}

}  // namespace dangle
