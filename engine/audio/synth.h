#pragma once
// Sounds made in code: a small synthesiser that writes notes into a buffer of samples, and the
// game's set of clips made with it at start-up, so that no sound file is shipped.
//
//   SynthBuffer b(0.5f);                                       // half a second, mono, 44.1 kHz
//   b.Tone({.start = 0.0f, .duration = 0.3f, .frequency = 660.0f, .amplitude = 0.6f});
//   AudioClipRef clip = b.ToClip("ping", 0.5f);                // loudest sample at half full scale
//
// A looping buffer wraps what runs past its end round to its start (reverb tails included), so its
// last sample leads into its first without a click. Notes rise and fall smoothly: every note
// starts and ends at silence. Everything is deterministic: the same calls give the same samples.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace dangle {

class SynthBuffer {
public:
    static constexpr int SAMPLE_RATE = 44100;

    enum class Wave {
        Sine,
        Triangle,  // soft, hollow
        Square,    // odd harmonics, band-limited
        Saw,       // all harmonics, band-limited
        Bell,      // inharmonic partials that die out at different rates
    };
    struct Note {
        float start = 0.0f;         // seconds
        float duration = 0.2f;      // seconds, release included
        float frequency = 440.0f;   // Hz at the start
        float endFrequency = 0.0f;  // Hz at the end (a glide, exponential); 0 for none
        float amplitude = 0.5f;
        Wave wave = Wave::Sine;
        float attack = 0.005f;      // seconds to full level
        float decay = 0.0f;         // time constant of an exponential fall, seconds; 0 for none
        float release = 0.03f;      // seconds of fade to silence at the end
        float vibrato = 0.0f;       // depth in semitones
        float vibratoRate = 5.5f;   // Hz
    };
    struct Noise {
        float start = 0.0f;
        float duration = 0.1f;
        float amplitude = 0.3f;
        float lowPass = 8000.0f;   // Hz; cut above
        float highPass = 100.0f;   // Hz; cut below
        float attack = 0.002f;
        float decay = 0.0f;
        float release = 0.02f;
        uint32_t seed = 1;
    };

    explicit SynthBuffer(float seconds, bool loop = false);

    void Tone(const Note& note);
    void AddNoise(const Noise& noise);
    // A plucked string (Karplus-Strong) of `frequency`, dying out over about `decay` seconds.
    void Pluck(float start, float frequency, float amplitude, float decay, uint32_t seed = 7);
    // Echoes: each `delay` seconds later at `feedback` times the level, mixed in by `mix`.
    void Echo(float delay, float feedback, float mix);
    // Multiplies everything by a level that goes from 1 down to `floor` and back once over the
    // buffer (a swell), for loops that breathe.
    void Swell(float floor);

    size_t Size() const { return samples_.size(); }
    float Seconds() const { return static_cast<float>(samples_.size()) / SAMPLE_RATE; }
    bool Looping() const { return loop_; }
    const std::vector<float>& Samples() const { return samples_; }
    float Peak() const;

    // The clip, scaled so that its loudest sample is `peak` of full scale (16-bit, mono).
    std::shared_ptr<AudioClip> ToClip(std::string name, float peak) const;

    // Frequency of a note by its MIDI number (69 is A4, 440 Hz).
    static float Midi(float note);

private:
    class Cursor;
    float Envelope(float t, float duration, float attack, float decay, float release) const;

    std::vector<float> samples_;
    bool loop_;
};

// The sounds of the game, made once. The clip table follows the sound manager's numbering: entries
// 4 (merge), 5 (drop), 8 (settle in a slot), 13 (reveal), 16 (taken into the row) and 17 (game
// over) are set, and the game's own additions: 1, 2 and 3 (the stars of a win, rising) and 6 (the
// refusing "no"); the others are empty.
struct SynthesizedSounds {
    static constexpr size_t CLIP_TABLE_SIZE = 18;
    static constexpr int STAR_CLIP_FIRST = 1;
    static constexpr size_t REFUSE_CLIP = 6;
    // Levels: the loudest sample of any clip stays at or under MAX_PEAK of full scale, and each
    // clip's average level (RMS) lies between MIN_RMS_DB and MAX_RMS_DB decibels of full scale, so
    // that short snips and long tones sound about as loud, under the effects the music.
    static constexpr float EFFECT_PEAK = 0.5f;  // most effects; long tones lower, snips higher
    static constexpr float MUSIC_PEAK = 0.28f;
    static constexpr float SWIPE_PEAK = 0.30f;
    static constexpr float MAX_PEAK = 0.6f;
    static constexpr float MIN_RMS_DB = -26.0f, MAX_RMS_DB = -16.0f;

    std::vector<AudioClipRef> clips;
    AudioClipRef ropeCutSound1, ropeCutSound2;
    AudioClipRef winSound, failSound, buttonTapSound;
    AudioClipRef swipeSound;       // loops
    AudioClipRef backgroundMusic;  // loops

    // Every clip that is set: the table entries, then the named ones.
    std::vector<AudioClipRef> All() const;

    static SynthesizedSounds Make();
    // Made on first use and kept.
    static const SynthesizedSounds& Get();
};

}  // namespace dangle
