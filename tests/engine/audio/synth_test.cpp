// The synthesiser and the game's clips: lengths, levels, clean starts and ends, seamless loops,
// distinct sounds.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace dangle {
namespace {

// Scales a 16-bit sample so that 32767 becomes 1.0. The index must be inside the clip.
float Sample(const AudioClip& c, size_t i) { return static_cast<float>(c.pcm[i]) / 32767.0f; }

// Root mean square over the samples from `from` up to but not including `to`. The sum is a double
// because a music clip adds up hundreds of thousands of small squares. An empty range gives 0
// instead of dividing by zero.
float Rms(const AudioClip& c, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(Sample(c, i)) * Sample(c, i);
    return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

float Peak(const AudioClip& c) {
    float p = 0.0f;
    for (size_t i = 0; i < c.pcm.size(); ++i) p = std::max(p, std::abs(Sample(c, i)));
    return p;
}

// A clip is named by a function that fetches it, so building this static table does not synthesise
// any sound before the tests run.
struct ClipCase {
    const char* name;
    std::function<AudioClipRef(const SynthesizedSounds&)> get;
    float minSeconds, maxSeconds;
    bool loops;  // (the loops come last in the table)
};

// GoogleTest finds this by argument lookup and prints the clip's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// The order matters: ONE_SHOTS splits the table by position and does not look at the loops flag.
// The number of rows must also equal what All() returns.
const ClipCase CLIPS[] = {
    {"Merge4", [](const SynthesizedSounds& s) { return s.clips[4]; }, 0.3f, 1.2f, false},
    {"Drop5", [](const SynthesizedSounds& s) { return s.clips[5]; }, 0.1f, 0.6f, false},
    {"Settle8", [](const SynthesizedSounds& s) { return s.clips[8]; }, 0.05f, 0.4f, false},
    {"Reveal13", [](const SynthesizedSounds& s) { return s.clips[13]; }, 0.3f, 1.2f, false},
    {"Join16", [](const SynthesizedSounds& s) { return s.clips[16]; }, 0.08f, 0.5f, false},
    {"Death17", [](const SynthesizedSounds& s) { return s.clips[17]; }, 0.4f, 1.5f, false},
    {"Star1", [](const SynthesizedSounds& s) { return s.clips[1]; }, 0.2f, 0.8f, false},
    {"Star2", [](const SynthesizedSounds& s) { return s.clips[2]; }, 0.2f, 0.8f, false},
    {"Star3", [](const SynthesizedSounds& s) { return s.clips[3]; }, 0.2f, 0.8f, false},
    {"Refuse6", [](const SynthesizedSounds& s) { return s.clips[6]; }, 0.1f, 0.5f, false},
    {"RopeCut1", [](const SynthesizedSounds& s) { return s.ropeCutSound1; }, 0.08f, 0.5f, false},
    {"RopeCut2", [](const SynthesizedSounds& s) { return s.ropeCutSound2; }, 0.08f, 0.5f, false},
    {"Win", [](const SynthesizedSounds& s) { return s.winSound; }, 0.8f, 2.5f, false},
    {"Fail", [](const SynthesizedSounds& s) { return s.failSound; }, 0.6f, 2.0f, false},
    {"ButtonClick", [](const SynthesizedSounds& s) { return s.buttonTapSound; }, 0.02f, 0.15f, false},
    {"Swipe", [](const SynthesizedSounds& s) { return s.swipeSound; }, 0.3f, 1.5f, true},
    {"Music", [](const SynthesizedSounds& s) { return s.backgroundMusic; }, 8.0f, 30.0f, true},
};

class GameClip : public ::testing::TestWithParam<ClipCase> {
protected:
    // The member holds on to the clip, so the returned reference stays valid for the whole test.
    const AudioClip& Clip() {
        clip_ = GetParam().get(SynthesizedSounds::Get());
        EXPECT_TRUE(clip_);
        return *clip_;
    }
    AudioClipRef clip_;
};

TEST_P(GameClip, HasItsLengthAndAModerateAudibleLevel) {
    const ClipCase& c = GetParam();
    const AudioClip& clip = Clip();
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_GE(clip.Length(), c.minSeconds);
    EXPECT_LE(clip.Length(), c.maxSeconds);
    // The small allowance covers rounding to 16 bits, where one step is about 0.00003.
    EXPECT_LE(Peak(clip), SynthesizedSounds::MAX_PEAK + 1e-4f) << "too loud";
    EXPECT_GT(Peak(clip), 0.2f);
    // Decibels relative to full scale: an RMS of 0.1 gives -20 dB. A silent clip gives minus
    // infinity and fails the lower limit.
    const float db = 20.0f * std::log10(Rms(clip, 0, clip.pcm.size()));
    EXPECT_GE(db, SynthesizedSounds::MIN_RMS_DB) << "too quiet beside the others";
    EXPECT_LE(db, SynthesizedSounds::MAX_RMS_DB) << "too loud beside the others";
}

// Two separate types, so that each can be instantiated with its own part of the table.
class OneShotClip : public GameClip {};
class LoopClip : public GameClip {};

TEST_P(OneShotClip, StartsAndEndsInSilence) {
    const AudioClip& clip = Clip();
    // 44 samples are about 1 ms at 44100 Hz. The clip must be at least this long, or the unsigned
    // subtraction below would wrap around.
    const size_t ms = 44;
    EXPECT_LT(std::abs(Sample(clip, 0)), 0.01f) << "a click at the start";
    EXPECT_LT(std::abs(Sample(clip, clip.pcm.size() - 1)), 0.01f) << "a click at the end";
    EXPECT_LT(Rms(clip, clip.pcm.size() - ms, clip.pcm.size()), 0.02f) << "cut off while sounding";
}

TEST_P(LoopClip, RunsOnWithoutASeam) {
    const AudioClip& clip = Clip();
    const size_t n = clip.pcm.size();
    float largestStep = 0.0f;
    // Starts at 1 because each sample is compared with the one before it. The result is the
    // sharpest jump that the sound makes by itself, which serves as the limit for the seam.
    for (size_t i = 1; i < n; ++i) largestStep = std::max(largestStep, std::abs(Sample(clip, i) - Sample(clip, i - 1)));
    // When a loop repeats, its last sample is followed directly by its first, so this is the jump
    // that is heard there.
    const float seamStep = std::abs(Sample(clip, 0) - Sample(clip, n - 1));
    EXPECT_LE(seamStep, largestStep) << "the jump from the last sample to the first is larger than any inside";
    const size_t window = 882;  // 20 ms on either side of the seam
    const float before = Rms(clip, n - window, n), after = Rms(clip, 0, window);
    EXPECT_GT(before, 0.005f) << "a gap of silence at the seam";
    EXPECT_GT(after, 0.005f) << "a gap of silence at the seam";
    // A ratio of 2 is about 6 dB. Dividing the larger by the smaller catches a rise and a drop
    // alike.
    EXPECT_LT(std::max(before, after) / std::min(before, after), 2.0f) << "the level jumps at the seam";
}

const auto NAME = [](const auto& info) { return std::string(info.param.name); };
// Of the 17 rows the first 15 are one-shots. Another loop has to go at the end of the table and
// raise the 2.
const size_t ONE_SHOTS = std::size(CLIPS) - 2;  // the loops come last
INSTANTIATE_TEST_SUITE_P(Sounds, GameClip, ::testing::ValuesIn(CLIPS), NAME);
INSTANTIATE_TEST_SUITE_P(Sounds, OneShotClip, ::testing::ValuesIn(CLIPS, CLIPS + ONE_SHOTS), NAME);
INSTANTIATE_TEST_SUITE_P(Sounds, LoopClip, ::testing::ValuesIn(CLIPS + ONE_SHOTS, CLIPS + std::size(CLIPS)), NAME);

TEST(GameClips, EachIsItsOwnSound) {
    const std::vector<AudioClipRef> all = SynthesizedSounds::Get().All();
    // A sound added to the synthesiser without a row in CLIPS fails here, so the table cannot fall
    // behind unnoticed.
    ASSERT_EQ(all.size(), std::size(CLIPS));
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b) {
            const AudioClip &x = *all[a], &y = *all[b];
            EXPECT_NE(x.name, y.name);
            const size_t n = std::min(x.pcm.size(), y.pcm.size());
            // Computes the normalised correlation over the length that both clips share. Identical
            // clips give 1, and so does a copy that is louder or inverted: y = -2x gives 2xx /
            // sqrt(xx * 4xx) = 1. The samples are compared without any shift in time.
            double xy = 0, xx = 0, yy = 0;
            for (size_t i = 0; i < n; ++i) {
                xy += static_cast<double>(x.pcm[i]) * y.pcm[i];
                xx += static_cast<double>(x.pcm[i]) * x.pcm[i];
                yy += static_cast<double>(y.pcm[i]) * y.pcm[i];
            }
            // The tiny term keeps two silent stretches from dividing zero by zero.
            EXPECT_LT(std::abs(xy) / std::sqrt(xx * yy + 1e-9), 0.8) << x.name << " sounds like " << y.name;
        }
}

TEST(GameClips, TheTableHasTheNumberedEffectsAndTheSameSamplesEachTime) {
    const SynthesizedSounds& a = SynthesizedSounds::Get();
    // Make builds a second set apart from the shared one, so equal samples mean that the synthesis
    // gives the same result on each run.
    const SynthesizedSounds b = SynthesizedSounds::Make();
    ASSERT_EQ(a.clips.size(), SynthesizedSounds::CLIP_TABLE_SIZE);
    for (size_t i = 0; i < a.clips.size(); ++i) {
        // The six effects the play uses, the three stars of a win and the refusing "no".
        const bool used = i == 4 || i == 5 || i == 8 || i == 13 || i == 16 || i == 17 || (i >= 1 && i <= 3) || i == 6;
        // Checks both directions: a used entry must exist and an unused one must be null, so a
        // sound stored under the wrong number fails twice.
        EXPECT_EQ(a.clips[i] != nullptr, used) << "entry " << i;
        if (used) {
            EXPECT_EQ(a.clips[i]->pcm, b.clips[i]->pcm) << "entry " << i;
        }
    }
    EXPECT_EQ(a.backgroundMusic->pcm, b.backgroundMusic->pcm);
}

TEST(SynthBufferTest, ALoopWrapsWhatRunsPastItsEnd) {
    // The note runs from 0.9 s to 1.2 s in a buffer of 1 s, so its last 0.2 s pass the end. In the
    // loop they belong at 0 to 0.2 s.
    SynthBuffer::Note note;
    note.start = 0.9f;
    note.duration = 0.3f;
    note.attack = 0.01f;
    note.release = 0.01f;
    SynthBuffer loop(1.0f, true), once(1.0f, false);
    loop.Tone(note);
    once.Tone(note);
    const size_t at = static_cast<size_t>(0.1f * SynthBuffer::SAMPLE_RATE);  // 0.2 s into the note
    float loopLevel = 0.0f, onceLevel = 0.0f;
    // Takes the loudest of 200 samples, since a single one could lie near a zero crossing of the
    // tone.
    for (size_t i = at - 200; i < at; ++i) {
        loopLevel = std::max(loopLevel, std::abs(loop.Samples()[i]));
        onceLevel = std::max(onceLevel, std::abs(once.Samples()[i]));
    }
    EXPECT_GT(loopLevel, 0.3f);
    // Exactly zero, since without wrapping nothing may be written this early in the buffer.
    EXPECT_EQ(onceLevel, 0.0f);
    // The part past the end is dropped and does not lengthen the buffer.
    EXPECT_EQ(once.Size(), static_cast<size_t>(SynthBuffer::SAMPLE_RATE));
}

TEST(SynthBufferTest, ClipsAreScaledToTheirPeakAndSilenceStaysSilent) {
    SynthBuffer b(0.2f);
    SynthBuffer::Note note;
    note.amplitude = 3.0f;  // louder than full scale before scaling
    b.Tone(note);
    // The clip's peak must come out at the 0.5 asked for, although the note was far louder.
    // Cutting the samples off at full scale would give a peak near 1.0 instead.
    const auto clip = b.ToClip("loud", 0.5f);
    EXPECT_NEAR(Peak(*clip), 0.5f, 1e-3f);
    EXPECT_NEAR(clip->Length(), 0.2f, 1e-4f);
    // A silent buffer has a peak of 0, so scaling by target over peak would divide by zero; the
    // samples must stay 0.
    const auto quiet = SynthBuffer(0.1f).ToClip("quiet", 0.5f);
    EXPECT_EQ(Peak(*quiet), 0.0f);
    // MIDI note 69 is the A at 440 Hz, and 12 semitones higher the frequency doubles to 880 Hz.
    EXPECT_NEAR(SynthBuffer::Midi(69), 440.0f, 1e-3f);
    EXPECT_NEAR(SynthBuffer::Midi(81), 880.0f, 1e-2f);
}

}  // namespace
}  // namespace dangle
