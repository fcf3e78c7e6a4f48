#pragma once
// A backend without a device: voices play on the game clock (a clip of length L started at t plays
// until t + L, a looping one until it is stopped or its looping is turned off and its pass ends),
// and every start is recorded for tests and traces.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace dangle {

class NullAudioBackend : public AudioBackend {
public:
    struct PlayRecord {
        AudioClipRef clip;
        double time = 0.0;
        bool loop = false;
        Voice voice = NO_VOICE;
    };

    Voice Start(const AudioClipRef& clip, bool loop, float volume, double now) override;
    void Stop(Voice voice, double now) override;
    void SetLoop(Voice voice, bool loop, double now) override;
    void SetVolume(Voice voice, float volume, double now) override;
    bool IsPlaying(Voice voice, double now) override;

    const std::vector<PlayRecord>& Plays() const { return plays_; }
    // Names of the clips of every start, in order.
    std::vector<std::string> PlayedNames() const;
    // When the voice stops sounding if nothing changes (+infinity while it loops); -1 for a voice
    // that is unknown, stopped or seen to be finished.
    double EndTime(Voice voice) const;
    int PlayingCount(double now);
    void Clear();

private:
    struct VoiceState {
        AudioClipRef clip;
        double start = 0.0;
        double end = 0.0;  // +infinity while looping
        bool loop = false;
        float volume = 1.0f;
    };
    static double PassEnd(const VoiceState& v, double now);

    Voice next_ = 1;
    std::unordered_map<Voice, VoiceState> voices_;
    std::vector<PlayRecord> plays_;
};

}  // namespace dangle
