/*
 * Supplies one shared player that ignores both kinds of request, so callers need not check for
 * one.
 */
#include "engine/audio/sound_effects.h"

namespace dangle {
namespace {

class SilentEffects : public SoundEffects {
public:
    void PlaySound(const AudioClipRef&) override {}
    void PlaySound(int) override {}
};

}  // namespace

SoundEffects& ServiceDefault<SoundEffects>::Get() {
    static SilentEffects silent;
    return silent;
}

}  // namespace dangle
