/*
 * Times a clip by its samples when it has them, and by its stated length otherwise.
 */
#include "engine/audio/audio_clip.h"

namespace dangle {

float AudioClip::Length() const {
    // Without this guard a zero rate would reach the division. 22050 frames at 44100 Hz give 0.5
    // s.
    if (!pcm.empty() && sampleRate > 0 && channels > 0)
        return static_cast<float>(static_cast<double>(FrameCount()) / sampleRate);
    return length;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, std::vector<int16_t> samples, int sampleRate,
                                              int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->pcm = std::move(samples);
    // Has to follow the fields above, which Length() reads.
    clip->length = clip->Length();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds;
    return clip;
}

}  // namespace dangle
