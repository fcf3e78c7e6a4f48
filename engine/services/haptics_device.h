#pragma once
// The device that plays one haptic impulse of a kind.
#include <vector>

#include "engine/services/service_locator.h"

namespace dangle {

enum class HapticKind {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    // Plays one impulse; `kind` is a HapticKind value (others are passed on as they are).
    virtual void Play(int kind) = 0;
    // Derived classes override Play(int) and add `using HapticsDevice::Play;` to keep this one.
    void Play(HapticKind kind) { Play(static_cast<int>(kind)); }
};

// For machines without a rumble device and for tests: writes "Haptic impulse <kind>" on the
// information log and records every kind played.
class LogHapticsDevice : public HapticsDevice {
public:
    using HapticsDevice::Play;
    void Play(int kind) override;
    const std::vector<int>& Plays() const { return plays_; }
    void Clear() { plays_.clear(); }

private:
    std::vector<int> plays_;
};

template <>
struct ServiceDefault<HapticsDevice> {
    static HapticsDevice& Get();
};

}  // namespace dangle
