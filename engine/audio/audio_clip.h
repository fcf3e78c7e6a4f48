#pragma once
// A sound: interleaved 16-bit PCM samples and its length. A data asset in content files, where a
// clip names its sound file (decoded by the device backend) and states its length, so that runs
// without a sound device time it the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"

namespace dangle {

struct AudioClip {
    static constexpr const char* TYPE_NAME = "AudioClip";

    std::string name;
    std::string file;      // sound file inside the content root; empty for generated clips
    float length = 0.0f;   // seconds; used when no samples are loaded
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> pcm;  // interleaved samples; filled by code, never by content files

    static void Reflect(FieldBuilder<AudioClip>& b) {
        b.Field("name", &AudioClip::name)
            .Field("file", &AudioClip::file)
            .Field("length", &AudioClip::length)
            .Field("sampleRate", &AudioClip::sampleRate)
            .Field("channels", &AudioClip::channels);
    }

    // Seconds of sound: from the samples when there are any, otherwise `length`.
    float Length() const;
    size_t FrameCount() const { return channels > 0 ? pcm.size() / static_cast<size_t>(channels) : 0; }

    static std::shared_ptr<AudioClip> FromPcm(std::string name, std::vector<int16_t> samples, int sampleRate,
                                              int channels = 1);
    // A clip of `seconds` of silence at 44.1 kHz mono (no samples are stored).
    static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace dangle
