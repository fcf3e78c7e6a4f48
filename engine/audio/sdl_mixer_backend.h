#pragma once
// Sounds on the machine's sound device through SDL_mixer: every voice on a mixer channel of its
// own (VOICES at once; a start beyond that takes the channel of the oldest voice).
//
// Clips are turned once into the device's format (16-bit stereo at 44.1 kHz) and kept for the
// life of the backend. Turning looping off lets the pass in progress finish (the channel expires
// at the end of the pass); turning it back on before then keeps the voice going. A voice started
// without looping that is asked to loop plays on from the start of its next pass, which Update()
// (once a frame) begins.
//
// SDL's audio subsystem must be initialised before Open. After Close (or when Open failed) the
// backend stays usable and silent: starts return no voice and nothing plays.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace dangle {

class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    static constexpr int VOICES = 32;

    // Opens the default sound device; nullptr and `problem` when none opens.
    static std::unique_ptr<SdlMixerBackend> Open(std::string& problem);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    Voice Start(const AudioClipRef& clip, bool loop, float volume, double now) override;
    void Stop(Voice voice, double now) override;
    void SetLoop(Voice voice, bool loop, double now) override;
    void SetVolume(Voice voice, float volume, double now) override;
    bool IsPlaying(Voice voice, double now) override;

    // Restarts the voices that were asked to loop after their single pass ended.
    void Update();
    // Holds every voice where it is (true) or lets them all go on (false).
    void SetPaused(bool paused);
    // Silences everything and closes the device.
    void Close();
    bool IsOpen() const { return open_; }

    // The clip as 16-bit stereo samples at SAMPLE_RATE (resampled and spread as needed).
    static std::vector<int16_t> ToDeviceFormat(const AudioClip& clip);

private:
    SdlMixerBackend() = default;
    struct ChunkEntry {
        AudioClipRef clip;  // kept so that the address stays this clip's
        std::vector<int16_t> samples;
        Mix_Chunk* chunk = nullptr;
        uint32_t lengthMs = 0;
    };
    struct VoiceState {
        int channel = -1;
        ChunkEntry* chunk = nullptr;
        bool loopStarted = false;  // started with endless looping
        bool loop = false;         // wanted now
        uint32_t startTicks = 0;
        float volume = 1.0f;
    };
    ChunkEntry* ChunkFor(const AudioClipRef& clip);
    VoiceState* Find(Voice voice);  // nullptr when unknown or its channel went to another voice
    int FreeChannel();
    void Begin(Voice voice, VoiceState& v, bool loop);

    bool open_ = false;
    Voice next_ = 1;
    std::unordered_map<const AudioClip*, std::unique_ptr<ChunkEntry>> chunks_;
    std::unordered_map<Voice, VoiceState> voices_;
    std::vector<Voice> channelVoice_ = std::vector<Voice>(VOICES, NO_VOICE);
};

}  // namespace dangle
