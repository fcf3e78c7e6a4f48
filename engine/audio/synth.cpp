/*
 * Renders the game's sounds into float sample buffers and turns them into 16-bit mono clips. A
 * recipe function in the second half creates a SynthBuffer, adds notes, noise bursts and plucked
 * strings, then may apply Echo or Swell, and ends with ToClip. The generators sum into the same
 * samples through Cursor, which is also where a looping buffer wraps. Echo and Swell rework what
 * the buffer already holds, so they come after the last note. Levels inside a buffer matter only
 * relative to one another, because ToClip rescales to the requested peak. SynthesizedSounds::Make
 * runs the recipes and Get keeps one shared set.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dangle {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// One sine component of a note. The ratio multiplies the note's frequency; a negative level flips
// the phase, which the triangle wave needs.
struct Partial {
    float ratio;
    float level;
    float decayScale;  // the partial's decay time as a share of the note's (bells)
};

// Band-limited waves as sums of harmonics, kept below a fifth of the sample rate.
void Partials(SynthBuffer::Wave wave, float frequency, std::vector<Partial>& out) {
    out.clear();
    // The cap is 8820 Hz. Tone passes the higher end of a glide as `frequency`, so a rising note
    // is capped by where it ends. A square at 2000 Hz gets harmonics 1 and 3 (6000 Hz) but not 5
    // (10000 Hz). A sine is not tested; the other waves come out empty, and so silent, when the
    // fundamental itself reaches the cap.
    const float limit = SynthBuffer::SAMPLE_RATE * 0.2f;
    switch (wave) {
        case SynthBuffer::Wave::Sine: out.push_back({1.0f, 1.0f, 1.0f}); break;
        case SynthBuffer::Wave::Triangle:
            // Odd harmonics fall as 1/n² with alternating sign: 1, -1/9, 1/25, -1/49, 1/81. The
            // integer division n / 2 picks the sign: 3 gives 1 (negative), 5 gives 2 (positive).
            for (int n = 1; n <= 9 && n * frequency < limit; n += 2)
                out.push_back({static_cast<float>(n), ((n / 2) % 2 ? -1.0f : 1.0f) / static_cast<float>(n * n), 1.0f});
            break;
        case SynthBuffer::Wave::Square:
            for (int n = 1; n <= 9 && n * frequency < limit; n += 2)
                out.push_back({static_cast<float>(n), 1.0f / static_cast<float>(n), 1.0f});
            break;
        case SynthBuffer::Wave::Saw:
            for (int n = 1; n <= 8 && n * frequency < limit; ++n)
                out.push_back({static_cast<float>(n), 1.0f / static_cast<float>(n), 1.0f});
            break;
        case SynthBuffer::Wave::Bell:
            for (const Partial& p : {Partial{1.0f, 1.0f, 1.0f}, Partial{2.0f, 0.5f, 0.6f}, Partial{2.76f, 0.35f, 0.45f},
                                     Partial{5.40f, 0.18f, 0.25f}, Partial{8.93f, 0.08f, 0.15f}})
                if (p.ratio * frequency < limit) out.push_back(p);
            break;
    }
    // Dividing by the sum of absolute levels keeps the mix within [-1, 1] whatever the phases, so
    // an amplitude is comparable between waves. A full bell sums to 2.11, which leaves its
    // fundamental at about 0.47.
    float sum = 0.0f;
    for (const Partial& p : out) sum += std::abs(p.level);
    for (Partial& p : out) p.level /= std::max(sum, 1e-6f);
}

// A small deterministic generator for noise (xorshift32), in [-1, 1].
struct NoiseSource {
    uint32_t state;
    // Xorshift maps zero to zero, so a zero seed would give a constant -1 instead of noise; it is
    // replaced by a fixed nonzero state.
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// The result is the share of the distance to the input that the filter covers per sample: about
// 0.014 at 100 Hz and 0.68 at 8000 Hz. A cutoff of 0 gives 0, a filter that stays where it is, so
// a high-pass built on it removes nothing.
float OnePole(float cutoff) {  // coefficient of a one-pole low-pass at `cutoff` Hz
    return 1.0f - std::exp(static_cast<float>(-TWO_PI) * cutoff / SynthBuffer::SAMPLE_RATE);
}

}  // namespace

// At least one sample is allocated, even for a zero or negative length. Cursor takes remainders by
// the size and Swell divides by it, so both rely on the buffer not being empty.
SynthBuffer::SynthBuffer(float seconds, bool loop)
    : samples_(static_cast<size_t>(std::max(1.0, std::round(static_cast<double>(std::max(seconds, 0.0f)) * SAMPLE_RATE))),
               0.0f),
      loop_(loop) {}

float SynthBuffer::Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Adds consecutive samples from a start index on: round and round a loop, and only inside the
// buffer otherwise.
class SynthBuffer::Cursor {
public:
    Cursor(SynthBuffer& b, long long index) : s_(b.samples_), n_(static_cast<long long>(b.samples_.size())), loop_(b.loop_) {
        // A C++ remainder keeps the sign of its left operand, hence the second step: with 10
        // samples, index -3 gives -3, then 7. A start before zero or several passes ahead thus
        // lands inside the loop.
        at_ = loop_ ? ((index % n_) + n_) % n_ : index;
    }
    void Put(float v) {
        if (loop_) {
            s_[static_cast<size_t>(at_)] += v;
            if (++at_ == n_) at_ = 0;
        } else {
            // Out-of-range samples are dropped but the position still advances, so a note that
            // starts before the buffer enters partway through, in time, rather than late.
            if (at_ >= 0 && at_ < n_) s_[static_cast<size_t>(at_)] += v;
            ++at_;
        }
    }

private:
    std::vector<float>& s_;
    long long n_, at_;
    bool loop_;
};

// Product of a smooth attack, an exponential decay and a smooth release, zero outside [0,
// duration). The ramps are x²(3 - 2x), flat at both ends, so there is no corner to click. A ramp
// of 0 seconds is skipped. When attack and release overlap they multiply, and the note does not
// reach full level.
float SynthBuffer::Envelope(float t, float duration, float attack, float decay, float release) const {
    if (t < 0.0f || t >= duration) return 0.0f;
    float e = 1.0f;
    if (attack > 0.0f && t < attack) {
        const float x = t / attack;
        e *= x * x * (3.0f - 2.0f * x);
    }
    if (decay > 0.0f) e *= std::exp(-t / decay);
    const float left = duration - t;
    if (release > 0.0f && left < release) {
        const float x = left / release;
        e *= x * x * (3.0f - 2.0f * x);
    }
    return e;
}

void SynthBuffer::Tone(const Note& note) {
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values. The frequency must be positive for the logarithm of the glide.
    if (!(note.duration > 0.0f) || !(note.frequency > 0.0f)) return;
    std::vector<Partial> partials;
    Partials(note.wave, std::max(note.frequency, note.endFrequency), partials);
    const size_t np = partials.size();
    const long long first = std::llround(static_cast<double>(note.start) * SAMPLE_RATE);
    const long long count = std::llround(static_cast<double>(note.duration) * SAMPLE_RATE);
    const double endFreq = note.endFrequency > 0.0f ? note.endFrequency : note.frequency;
    // The fast path below needs a fixed rotation per sample, so a glide or vibrato rules it out.
    // An endFrequency of 0 has already been replaced by the start frequency and counts as steady.
    const bool steady = endFreq == note.frequency && !(note.vibrato > 0.0f);
    // Per sample: the glide's frequency factor, each partial's level factor (upper partials of a
    // bell fade sooner than the note), and the note's own decay.
    const double glideStep = std::exp(std::log(endFreq / note.frequency) / static_cast<double>(std::max(count, 1LL)));
    std::vector<double> level(np), levelStep(np, 1.0), phase(np, 0.0);
    // Phasors start at (1, 0) and the output is read from `im`, so the partials begin at a sine's
    // zero crossing, just as the phases of the other path do.
    std::vector<double> re(np, 1.0), im(np, 0.0), rotRe(np), rotIm(np);
    for (size_t k = 0; k < np; ++k) {
        level[k] = partials[k].level;
        // The note's own decay is applied to the whole sum later, so this step holds only the
        // extra loss of a partial. With a decay of 0.28 s, the bell's second partial (scale 0.6)
        // falls with a time constant of 0.168 s in total. Without a note decay the bell's partials
        // do not fade separately.
        if (note.wave == Wave::Bell && note.decay > 0.0f)
            levelStep[k] = std::exp(-(1.0 / (note.decay * partials[k].decayScale) - 1.0 / note.decay) / SAMPLE_RATE);
        const double step = TWO_PI * note.frequency * partials[k].ratio / SAMPLE_RATE;
        rotRe[k] = std::cos(step);
        rotIm[k] = std::sin(step);
    }
    const double decayStep = note.decay > 0.0f ? std::exp(-1.0 / (static_cast<double>(note.decay) * SAMPLE_RATE)) : 1.0;
    double decay = 1.0, f = note.frequency;
    Cursor out(*this, first);
    for (long long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        double v = 0.0;
        if (steady) {  // a turning phasor per partial: no sine per sample
            for (size_t k = 0; k < np; ++k) {
                v += level[k] * im[k];
                // The old `re` is still needed for the new `im`, so the result waits in `r`.
                // Rounding slowly changes a phasor's length and with it the loudness, which the
                // rescaling every 1024 samples corrects.
                const double r = re[k] * rotRe[k] - im[k] * rotIm[k];
                im[k] = re[k] * rotIm[k] + im[k] * rotRe[k];
                re[k] = r;
                level[k] *= levelStep[k];
            }
            if ((i & 1023) == 1023)  // keep the phasors on the unit circle
                for (size_t k = 0; k < np; ++k) {
                    const double m = std::sqrt(re[k] * re[k] + im[k] * im[k]);
                    re[k] /= m;
                    im[k] /= m;
                }
        } else {
            // Vibrato bends a copy of the frequency, so the glide in `f` does not accumulate it. A
            // depth of 0.35 semitones swings the pitch by about 2% either way, and the depth grows
            // from nothing over the first 0.15 s.
            double fi = f;
            if (note.vibrato > 0.0f)
                fi *= std::exp2(note.vibrato / 12.0 * std::sin(TWO_PI * note.vibratoRate * t) * std::min(1.0f, t / 0.15f));
            for (size_t k = 0; k < np; ++k) {
                v += level[k] * std::sin(phase[k]);
                // Phase is accumulated rather than computed as frequency times time, which would
                // jump when the frequency changes. A single subtraction is enough to wrap it while
                // a partial stays below the sample rate.
                phase[k] += TWO_PI * fi * partials[k].ratio / SAMPLE_RATE;
                if (phase[k] > TWO_PI) phase[k] -= TWO_PI;
                level[k] *= levelStep[k];
            }
            // Equal factors give equal musical steps: a glide from 560 to 150 Hz passes about 290
            // Hz halfway, not 355.
            f *= glideStep;
        }
        // Envelope gets a decay of 0 because the running `decay` factor already supplies it;
        // passing the note's value here would apply it twice.
        out.Put(static_cast<float>(v * note.amplitude * decay) * Envelope(t, note.duration, note.attack, 0.0f, note.release));
        decay *= decayStep;
    }
}

void SynthBuffer::AddNoise(const Noise& noise) {
    if (!(noise.duration > 0.0f)) return;
    NoiseSource src(noise.seed);
    const float lp = OnePole(noise.lowPass), hp = OnePole(noise.highPass);
    const long long first = std::llround(static_cast<double>(noise.start) * SAMPLE_RATE);
    const long long count = std::llround(static_cast<double>(noise.duration) * SAMPLE_RATE);
    // True when the noise covers the loop completely. Then one buffer length of white noise is
    // generated and reused, so the last sample is followed by the same input that opened the loop.
    const bool whole = loop_ && count >= static_cast<long long>(samples_.size());
    // A noise that fills a whole loop is made periodic, its filters warmed up over one pass first,
    // so the loop has no seam.
    std::vector<float> white(static_cast<size_t>(whole ? static_cast<long long>(samples_.size()) : count));
    for (float& w : white) w = src.Next();
    float low = 0.0f, base = 0.0f;
    auto filter = [&](float x) {
        // `low` follows the input up to the low-pass cutoff and `base` follows `low` up to the
        // high-pass cutoff; their difference is the band in between. The state carries over
        // between calls, which the warm-up pass depends on.
        low += lp * (x - low);
        base += hp * (low - base);
        return low - base;
    };
    if (whole)
        for (float w : white) filter(w);
    Cursor out(*this, first);
    for (long long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        // The remainder matters only for a whole-loop noise longer than the buffer. A count of 0
        // leaves `white` empty, but then this loop does not run.
        const float x = filter(white[static_cast<size_t>(i) % white.size()]);
        // A noise that fills the loop gets no envelope: fading in and out would open a gap at the
        // seam. Its attack, decay and release are therefore ignored.
        const float env = whole ? 1.0f : Envelope(t, noise.duration, noise.attack, noise.decay, noise.release);
        out.Put(x * noise.amplitude * env);
    }
}

void SynthBuffer::Pluck(float start, float frequency, float amplitude, float decay, uint32_t seed) {
    // The lower limit on frequency also bounds the delay line, to 2205 samples at most.
    if (!(frequency > 20.0f) || !(decay > 0.0f)) return;
    // The delay line holds one period in whole samples, so pitch is quantised: 196 Hz gives
    // exactly 225 samples, while high notes are rounded more coarsely.
    const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(SAMPLE_RATE / frequency)));
    std::vector<float> line(period);
    NoiseSource src(seed);
    // A softened burst: the string starts warm rather than scratchy.
    float prev = 0.0f;
    for (float& s : line) {
        prev = 0.5f * prev + 0.5f * src.Next();
        s = prev;
    }
    // After three time constants the level is down to about 5%, and the 0.05 s release hides the
    // cut. The string rings for three times `decay`, so leave room for that in a buffer that does
    // not loop.
    const float duration = decay * 3.0f;
    const long long first = std::llround(static_cast<double>(start) * SAMPLE_RATE);
    const long long count = std::llround(static_cast<double>(duration) * SAMPLE_RATE);
    // Loss per pass of the delay line so that the level falls by e over `decay` seconds.
    const float loss = std::exp(-static_cast<float>(period) / (decay * SAMPLE_RATE));
    size_t at = 0;
    Cursor put(*this, first);
    for (long long i = 0; i < count; ++i) {
        const size_t next = (at + 1) % period;
        const float out = line[at];
        // Averaging two neighbours dulls high harmonics faster than low ones, as on a real string.
        // The old value must be read into `out` before it is overwritten.
        line[at] = loss * 0.5f * (line[at] + line[next]);
        at = next;
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        put.Put(out * amplitude * Envelope(t, duration, 0.002f, 0.0f, 0.05f));
    }
}

void SynthBuffer::Echo(float delay, float feedback, float mix) {
    // At least one sample of delay, since the line is indexed modulo `d`.
    const size_t d = static_cast<size_t>(std::max(1L, std::lround(delay * SAMPLE_RATE)));
    const size_t n = samples_.size();
    // Feedback stays below 1 so that the echoes die away instead of building up.
    feedback = std::clamp(feedback, 0.0f, 0.95f);
    std::vector<float> wet(n, 0.0f);
    // Twice round a loop, so that the echoes of its end sound at its start.
    const size_t passes = loop_ ? 2 : 1;
    std::vector<float> line(d, 0.0f);
    size_t at = 0;
    for (size_t p = 0; p < passes; ++p)
        for (size_t i = 0; i < n; ++i) {
            // The line returns what was stored `d` samples ago, so the first echo is not reduced
            // by feedback: with feedback 0.3 and mix 0.25 the echoes come at 0.25, 0.075 and
            // 0.0225 of the original.
            const float echoed = line[at];
            line[at] = samples_[i] + echoed * feedback;
            at = (at + 1) % d;
            // Only the last pass is kept. On a loop the first pass just fills the line with the
            // tail; the samples stay dry until the end, so both passes read the same input.
            if (p + 1 == passes) wet[i] = echoed;
        }
    for (size_t i = 0; i < n; ++i) samples_[i] += wet[i] * mix;
}

void SynthBuffer::Swell(float floor) {
    const size_t n = samples_.size();
    for (size_t i = 0; i < n; ++i) {
        // Dividing by n rather than n - 1 puts the last sample one step short of a full cosine
        // turn, so it leads into the first without repeating it. With a floor of 0.55 the level is
        // 1 at the start, 0.775 at a quarter and 0.55 in the middle.
        const float x = static_cast<float>(i) / static_cast<float>(n);
        const float level = floor + (1.0f - floor) * 0.5f * (1.0f + std::cos(static_cast<float>(TWO_PI) * x));
        samples_[i] *= level;
    }
}

float SynthBuffer::Peak() const {
    float peak = 0.0f;
    for (float s : samples_) peak = std::max(peak, std::abs(s));
    return peak;
}

std::shared_ptr<AudioClip> SynthBuffer::ToClip(std::string name, float peak) const {
    const float p = Peak();
    // A silent buffer gets a gain of 0, which avoids dividing by zero and yields a silent clip.
    // Sums above 1 in the buffer do no harm, because the gain brings them down before conversion.
    const float gain = p > 0.0f ? std::clamp(peak, 0.0f, 1.0f) / p : 0.0f;
    std::vector<int16_t> pcm(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::clamp(std::lround(samples_[i] * gain * 32767.0f), -32767L, 32767L));
    return AudioClip::FromPcm(std::move(name), std::move(pcm), SAMPLE_RATE, 1);
}

// The game's sounds ---------------------------------------------------------------------------

namespace {

using Wave = SynthBuffer::Wave;
using Note = SynthBuffer::Note;
using Noise = SynthBuffer::Noise;

// Shorthand for a note without glide or vibrato; recipes that need those set the fields on the
// result before calling Tone.
Note N(float start, float duration, float freq, float amp, Wave wave, float decay = 0.0f, float attack = 0.005f,
       float release = 0.03f) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.frequency = freq;
    n.amplitude = amp;
    n.wave = wave;
    n.decay = decay;
    n.attack = attack;
    n.release = release;
    return n;
}

float M(float midi) { return SynthBuffer::Midi(midi); }

// Three rising bell notes and a sparkle on top.
AudioClipRef Merge() {
    SynthBuffer b(0.9f);
    const float notes[] = {76, 79, 84};  // E5 G5 C6
    // The last bell starts at 0.14 s and ends at 0.89 s, just inside the 0.9 s buffer. Anything
    // longer would be cut off without its release.
    for (int i = 0; i < 3; ++i) b.Tone(N(0.07f * static_cast<float>(i), 0.75f, M(notes[i]), 0.6f, Wave::Bell, 0.28f));
    b.Tone(N(0.20f, 0.5f, M(91), 0.18f, Wave::Sine, 0.12f));  // G6
    b.Echo(0.11f, 0.3f, 0.25f);
    return b.ToClip("merge", SynthesizedSounds::EFFECT_PEAK);
}

// A soft falling swoop with a breath of air.
AudioClipRef Drop() {
    SynthBuffer b(0.32f);
    Note n = N(0.0f, 0.28f, 560.0f, 0.7f, Wave::Triangle, 0.12f, 0.01f, 0.06f);
    n.endFrequency = 150.0f;
    b.Tone(n);
    Noise air;
    air.duration = 0.18f;
    air.amplitude = 0.25f;
    air.lowPass = 2500.0f;
    air.highPass = 400.0f;
    air.attack = 0.03f;
    air.release = 0.1f;
    air.seed = 5;
    b.AddNoise(air);
    return b.ToClip("drop", 0.42f);
}

// A short wooden knock.
AudioClipRef Settle() {
    SynthBuffer b(0.16f);
    // The two sines are not in a whole-number ratio and die within a few hundredths of a second,
    // so they read as a knock rather than a pitch.
    b.Tone(N(0.0f, 0.15f, 820.0f, 0.7f, Wave::Sine, 0.035f, 0.001f, 0.03f));
    b.Tone(N(0.0f, 0.10f, 1370.0f, 0.3f, Wave::Sine, 0.02f, 0.001f, 0.03f));
    Noise click;
    click.duration = 0.012f;
    click.amplitude = 0.35f;
    click.lowPass = 6000.0f;
    click.highPass = 1200.0f;
    click.attack = 0.0005f;
    click.release = 0.008f;
    click.seed = 11;
    b.AddNoise(click);
    return b.ToClip("settle", SynthesizedSounds::EFFECT_PEAK);
}

// A quick upward run of glassy notes.
AudioClipRef Reveal() {
    SynthBuffer b(0.75f);
    const float run[] = {72, 74, 76, 79, 81, 84, 88};  // C major pentatonic up to E7
    for (int i = 0; i < 7; ++i)
        b.Tone(N(0.045f * static_cast<float>(i), 0.35f, M(run[i]), 0.35f + 0.03f * static_cast<float>(i), Wave::Bell, 0.12f));
    b.Echo(0.09f, 0.35f, 0.3f);
    return b.ToClip("reveal", SynthesizedSounds::EFFECT_PEAK);
}

// A rising bubble pop.
AudioClipRef Join() {
    SynthBuffer b(0.2f);
    Note n = N(0.0f, 0.16f, 320.0f, 0.8f, Wave::Sine, 0.07f, 0.003f, 0.04f);
    n.endFrequency = 940.0f;
    b.Tone(n);
    // This layer starts an octave up and covers the same frequency ratio in 0.12 s instead of 0.16
    // s, so it pulls ahead of the main tone.
    Note h = N(0.0f, 0.12f, 640.0f, 0.2f, Wave::Sine, 0.04f, 0.003f, 0.04f);
    h.endFrequency = 1880.0f;
    b.Tone(h);
    return b.ToClip("join", 0.42f);
}

// A sad slide down with a wobble.
AudioClipRef Death() {
    SynthBuffer b(0.85f);
    Note n = N(0.0f, 0.8f, M(67), 0.7f, Wave::Triangle, 0.0f, 0.02f, 0.25f);  // G4
    n.endFrequency = M(48);                                                  // down to C3
    n.vibrato = 0.35f;
    n.vibratoRate = 6.0f;
    b.Tone(n);
    // Copied after the glide and vibrato are set, so both voices share length and wobble. Both
    // ends are moved down 12 semitones, which keeps them an octave apart throughout.
    Note low = n;
    low.frequency = M(55);
    low.endFrequency = M(36);
    low.amplitude = 0.3f;
    low.wave = Wave::Sine;
    b.Tone(low);
    return b.ToClip("death", 0.30f);
}

// A snip: a bright burst of air and a high ping.
AudioClipRef Cut1() {
    SynthBuffer b(0.22f);
    Noise snip;
    snip.duration = 0.06f;
    snip.amplitude = 0.6f;
    snip.lowPass = 9000.0f;
    snip.highPass = 2200.0f;
    snip.attack = 0.001f;
    snip.decay = 0.02f;
    snip.release = 0.02f;
    snip.seed = 21;
    b.AddNoise(snip);
    b.Tone(N(0.0f, 0.2f, 2350.0f, 0.3f, Wave::Sine, 0.05f, 0.001f, 0.04f));
    return b.ToClip("rope cut 1", 0.6f);
}

// A lower twang of a rope let go.
AudioClipRef Cut2() {
    SynthBuffer b(0.3f);
    Noise snap;
    snap.duration = 0.035f;
    snap.amplitude = 0.45f;
    snap.lowPass = 5000.0f;
    snap.highPass = 900.0f;
    snap.attack = 0.001f;
    snap.release = 0.02f;
    snap.seed = 33;
    b.AddNoise(snap);
    b.Pluck(0.0f, 196.0f, 0.8f, 0.08f, 13);  // G3
    Note n = N(0.0f, 0.2f, 420.0f, 0.25f, Wave::Triangle, 0.05f, 0.002f, 0.05f);
    n.endFrequency = 300.0f;
    b.Tone(n);
    return b.ToClip("rope cut 2", 0.6f);
}

// A bright fanfare: a rising arpeggio and a held major chord.
AudioClipRef Win() {
    SynthBuffer b(1.6f);
    const float arp[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        b.Tone(N(0.11f * static_cast<float>(i), 0.22f, M(arp[i]), 0.45f, Wave::Square, 0.12f, 0.004f, 0.05f));
    for (float note : {72.0f, 76.0f, 79.0f, 84.0f})
        b.Tone(N(0.46f, 1.05f, M(note), 0.28f, Wave::Triangle, 0.5f, 0.01f, 0.3f));
    b.Tone(N(0.46f, 1.0f, M(88), 0.2f, Wave::Bell, 0.4f));
    b.Echo(0.13f, 0.3f, 0.2f);
    return b.ToClip("win", SynthesizedSounds::EFFECT_PEAK);
}

// Three falling notes, the last one long and wavering.
AudioClipRef Fail() {
    SynthBuffer b(1.25f);
    const float notes[] = {67, 63, 60};  // G4 Eb4 C4
    for (int i = 0; i < 3; ++i) {
        // Only the last note gets a decay, a long release and vibrato. Notes start 0.26 s apart
        // but the first two last 0.28 s, so they overlap slightly and leave no gap.
        Note n = N(0.26f * static_cast<float>(i), i == 2 ? 0.7f : 0.28f, M(notes[i]), 0.6f, Wave::Triangle,
                   i == 2 ? 0.45f : 0.0f, 0.01f, i == 2 ? 0.3f : 0.06f);
        if (i == 2) n.vibrato = 0.25f;
        b.Tone(n);
        b.Tone(N(0.26f * static_cast<float>(i), i == 2 ? 0.7f : 0.28f, M(notes[i] - 12), 0.25f, Wave::Sine,
                 i == 2 ? 0.45f : 0.0f, 0.01f, i == 2 ? 0.3f : 0.06f));
    }
    return b.ToClip("fail", 0.32f);
}

// A short soft click.
AudioClipRef Click() {
    SynthBuffer b(0.06f);
    b.Tone(N(0.0f, 0.055f, 1480.0f, 0.7f, Wave::Sine, 0.012f, 0.0008f, 0.02f));
    b.Tone(N(0.0f, 0.04f, 2960.0f, 0.15f, Wave::Sine, 0.006f, 0.0008f, 0.02f));
    return b.ToClip("button click", SynthesizedSounds::EFFECT_PEAK);
}

// A star landing on the win panel: a bright bell, a step higher for each star (0, 1, 2).
AudioClipRef StarNote(int which) {
    SynthBuffer b(0.8f);
    // `which` indexes this table unchecked and must be 0, 1 or 2.
    const float notes[] = {79, 83, 86};  // G5 B5 D6
    b.Tone(N(0.0f, 0.5f, M(notes[which]), 0.5f, Wave::Bell, 0.25f));
    b.Tone(N(0.0f, 0.3f, M(notes[which] + 12.0f), 0.15f, Wave::Sine, 0.12f));
    b.Echo(0.08f, 0.3f, 0.25f);
    return b.ToClip("star " + std::to_string(which + 1), SynthesizedSounds::EFFECT_PEAK);
}

// "No": two short low buzzes, the second lower (something that cannot be cut, a locked level).
AudioClipRef Refuse() {
    SynthBuffer b(0.34f);
    b.Tone(N(0.0f, 0.11f, 220.0f, 0.45f, Wave::Triangle, 0.05f, 0.004f, 0.03f));
    b.Tone(N(0.15f, 0.16f, 175.0f, 0.45f, Wave::Triangle, 0.06f, 0.004f, 0.05f));
    return b.ToClip("refuse", SynthesizedSounds::EFFECT_PEAK);
}

// Air rushing past, breathing once a pass: loops.
AudioClipRef Swipe() {
    SynthBuffer b(0.6f, true);
    Noise air;
    // Taking the length from the buffer makes the noise cover the loop completely, which selects
    // the seamless path in AddNoise.
    air.duration = b.Seconds();
    air.amplitude = 0.8f;
    air.lowPass = 2800.0f;
    air.highPass = 450.0f;
    air.seed = 77;
    b.AddNoise(air);
    b.Swell(0.55f);
    return b.ToClip("swipe", SynthesizedSounds::SWIPE_PEAK);
}

// A calm loop of four bars at 96 beats a minute: C, A minor, F, G; a soft pad, a plucked bass,
// a bell arpeggio and a light tick on the off-beats.
AudioClipRef Music() {
    constexpr float BEAT = 60.0f / 96.0f;
    constexpr int BARS = 4;
    // A beat is 0.625 s and a bar 2.5 s, so the loop lasts 10 s.
    SynthBuffer b(BEAT * 4.0f * BARS, true);
    const float roots[BARS] = {48, 45, 41, 43};  // C3 A2 F2 G2
    const float chords[BARS][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < BARS; ++bar) {
        const float t0 = static_cast<float>(bar) * 4.0f * BEAT;
        for (float note : chords[bar]) {
            // The pad outlasts its bar by 0.3 s and blends into the next chord. In the last bar it
            // runs from 7.5 to 10.3 s, and the excess wraps onto the first chord.
            b.Tone(N(t0, 4.0f * BEAT + 0.3f, M(note), 0.16f, Wave::Triangle, 0.0f, 0.45f, 0.6f));
        }
        b.Pluck(t0, M(roots[bar]), 0.55f, 0.5f, 101 + static_cast<uint32_t>(bar));
        // Seven semitones above the root is the fifth, played on the third beat. The bass notes
        // and ticks use different seeds so that their noise does not repeat from bar to bar.
        b.Pluck(t0 + 2.0f * BEAT, M(roots[bar] + 7), 0.4f, 0.4f, 201 + static_cast<uint32_t>(bar));
        for (int i = 0; i < 8; ++i) {
            const float note = chords[bar][arpeggio[i]] + 12.0f;
            b.Tone(N(t0 + static_cast<float>(i) * 0.5f * BEAT, 0.55f, M(note), i % 2 ? 0.12f : 0.17f, Wave::Bell, 0.22f));
        }
        for (int beat = 0; beat < 4; ++beat) {
            Noise tick;
            tick.start = t0 + (static_cast<float>(beat) + 0.5f) * BEAT;
            tick.duration = 0.05f;
            tick.amplitude = 0.05f;
            tick.lowPass = 12000.0f;
            tick.highPass = 5000.0f;
            tick.attack = 0.001f;
            tick.decay = 0.015f;
            tick.seed = 300 + static_cast<uint32_t>(bar * 4 + beat);
            b.AddNoise(tick);
        }
    }
    // The delay is three quarters of a beat, about 0.47 s, so echoes fall between the beats. It
    // runs after the last bar so that the end of the loop echoes into its start.
    b.Echo(BEAT * 0.75f, 0.35f, 0.3f);
    return b.ToClip("music", SynthesizedSounds::MUSIC_PEAK);
}

}  // namespace

// Empty table entries are skipped, so a position in the result is not a clip number: with the set
// from Make, index 0 is clip 1, and the 10 table clips are followed by the 7 named ones.
std::vector<AudioClipRef> SynthesizedSounds::All() const {
    std::vector<AudioClipRef> out;
    for (const AudioClipRef& c : clips)
        if (c) out.push_back(c);
    for (const AudioClipRef& c : {ropeCutSound1, ropeCutSound2, winSound, failSound, buttonTapSound, swipeSound, backgroundMusic})
        if (c) out.push_back(c);
    return out;
}

SynthesizedSounds SynthesizedSounds::Make() {
    SynthesizedSounds s;
    // The table is filled with empty entries first, so numbers 0 to 17 can be indexed even where
    // no sound is assigned.
    s.clips.assign(CLIP_TABLE_SIZE, nullptr);
    for (int i = 0; i < 3; ++i) s.clips[static_cast<size_t>(STAR_CLIP_FIRST + i)] = StarNote(i);
    s.clips[REFUSE_CLIP] = Refuse();
    s.clips[4] = Merge();
    s.clips[5] = Drop();
    s.clips[8] = Settle();
    s.clips[13] = Reveal();
    s.clips[16] = Join();
    s.clips[17] = Death();
    s.ropeCutSound1 = Cut1();
    s.ropeCutSound2 = Cut2();
    s.winSound = Win();
    s.failSound = Fail();
    s.buttonTapSound = Click();
    s.swipeSound = Swipe();
    s.backgroundMusic = Music();
    return s;
}

const SynthesizedSounds& SynthesizedSounds::Get() {
    // A function-local static is initialised once, even if threads race to it. The first caller
    // waits while the sounds are synthesised, so call this before timing matters.
    static const SynthesizedSounds sounds = Make();
    return sounds;
}

}  // namespace dangle
