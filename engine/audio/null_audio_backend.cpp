/*
 * Models playback as start and end times that are compared with the `now` each caller passes. No
 * timer runs: a finished voice stays in the map until SetLoop(), IsPlaying() or PlayingCount()
 * meets it and erases it. The record of starts is separate from the voices and grows until
 * Clear().
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dangle {
namespace {
constexpr double FOREVER = std::numeric_limits<double>::infinity();
// Slack when comparing the game clock with a voice's end (frame times are sums of floats).
constexpr double TIME_EPSILON = 1e-6;
// A voice ending at 2.0 counts as over from about 1.999999 on. An infinite end is not reached by
// any finite time.
bool Over(double now, double end) { return now + TIME_EPSILON >= end; }
}

AudioBackend& ServiceDefault<AudioBackend>::Get() {
    static NullAudioBackend backend;
    return backend;
}

// The end of the pass that is under way at `now` (the first pass ends at start + length).
double NullAudioBackend::PassEnd(const VoiceState& v, double now) {
    const double len = v.clip->Length();
    // An empty clip ends where it starts; this also keeps zero out of the division below.
    if (len <= 0.0) return v.start;
    // With start 10, length 2 and now 15, two passes are complete, so the third ends at 16. The
    // max below covers a `now` before the start, which would give a negative count.
    const double passes = std::floor((now - v.start) / len);
    return v.start + (std::max(passes, 0.0) + 1.0) * len;
}

AudioBackend::Voice NullAudioBackend::Start(const AudioClipRef& clip, bool loop, float volume, double now) {
    if (!clip) return NO_VOICE;
    // Ids count upwards and are not handed out again after a stop, so an old handle does not reach
    // a newer voice.
    const Voice id = next_++;
    VoiceState v;
    v.clip = clip;
    v.start = now;
    v.loop = loop;
    v.volume = volume;
    v.end = loop ? FOREVER : now + clip->Length();
    voices_[id] = v;
    plays_.push_back(PlayRecord{clip, now, loop, id});
    return id;
}

void NullAudioBackend::Stop(Voice voice, double now) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    voices_.erase(it);
}

void NullAudioBackend::SetLoop(Voice voice, bool loop, double now) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    VoiceState& v = it->second;
    if (Over(now, v.end)) {  // finished: a change of looping does not bring it back
        voices_.erase(it);
        return;
    }
    if (loop == v.loop) return;
    v.loop = loop;
    v.end = loop ? FOREVER : PassEnd(v, now);
}

void NullAudioBackend::SetVolume(Voice voice, float volume, double now) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsPlaying(Voice voice, double now) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    if (!Over(now, it->second.end)) return true;
    voices_.erase(it);
    return false;
}

std::vector<std::string> NullAudioBackend::PlayedNames() const {
    std::vector<std::string> out;
    for (const PlayRecord& p : plays_) out.push_back(p.clip->name);
    return out;
}

double NullAudioBackend::EndTime(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0 : it->second.end;
}

int NullAudioBackend::PlayingCount(double now) {
    int n = 0;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!Over(now, it->second.end)) {
            ++n;
            ++it;
        } else {
            // erase() returns the next entry, so the loop must not advance the iterator itself.
            it = voices_.erase(it);
        }
    }
    return n;
}

void NullAudioBackend::Clear() {
    // next_ is left alone, so handles from before the clear stay unknown afterwards.
    voices_.clear();
    plays_.clear();
}

}  // namespace dangle
