/*
 * Plays voices on SDL_mixer channels, converting each clip once to the device format and caching
 * the result. voices_ holds the state of a voice and channelVoice_ names the current owner of each
 * channel; a voice counts only while the two agree, so taking over a channel retires its former
 * voice. Update must run regularly, because a voice switched to looping during a single pass is
 * restarted there. The game time passed to the calls is ignored in favour of the mixer's state and
 * SDL's ticks.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/services/log.h"

namespace dangle {

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string& problem) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        problem = "the audio subsystem is not started";
        return nullptr;
    }
    // The final 0 allows no change of format, so SDL converts for the hardware and the mixer keeps
    // the format that ToDeviceFormat produces.
    if (Mix_OpenAudioDevice(SAMPLE_RATE, AUDIO_S16SYS, CHANNELS, 1024, nullptr, 0) != 0) {
        problem = Mix_GetError();
        return nullptr;
    }
    Mix_AllocateChannels(VOICES);
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    backend->open_ = true;
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() { Close(); }

void SdlMixerBackend::Close() {
    if (open_) {
        // Channels are halted before their chunks are freed, and chunks are freed while the mixer
        // is still open. The sample buffers go last, with chunks_.
        Mix_HaltChannel(-1);
        for (auto& [clip, entry] : chunks_)
            if (entry->chunk) Mix_FreeChunk(entry->chunk);
        Mix_CloseAudio();
    }
    chunks_.clear();
    voices_.clear();
    std::fill(channelVoice_.begin(), channelVoice_.end(), NO_VOICE);
    open_ = false;
}

// Resamples by linear interpolation. A clip at half the device rate has ratio 0.5: 100 frames
// become 200, and output frame 3 reads position 1.5, the mean of source frames 1 and 2. Reads past
// the end repeat the last frame, and a missing channel repeats the clip's last one, so mono fills
// both sides of a stereo pair.
std::vector<int16_t> SdlMixerBackend::ToDeviceFormat(const AudioClip& clip) {
    const int channels = std::max(clip.channels, 1);
    const size_t frames = clip.FrameCount();
    if (frames == 0 || clip.sampleRate <= 0) return {};
    const double ratio = static_cast<double>(clip.sampleRate) / SAMPLE_RATE;
    const size_t outFrames = static_cast<size_t>(std::llround(static_cast<double>(frames) / ratio));
    std::vector<int16_t> out(outFrames * CHANNELS);
    auto sample = [&](size_t frame, int ch) -> double {
        frame = std::min(frame, frames - 1);
        return clip.pcm[frame * static_cast<size_t>(channels) + static_cast<size_t>(std::min(ch, channels - 1))];
    };
    for (size_t i = 0; i < outFrames; ++i) {
        const double src = static_cast<double>(i) * ratio;
        const size_t f = static_cast<size_t>(src);
        const double t = src - static_cast<double>(f);
        for (int ch = 0; ch < CHANNELS; ++ch) {
            const double v = sample(f, ch) * (1.0 - t) + sample(f + 1, ch) * t;
            out[i * CHANNELS + static_cast<size_t>(ch)] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        }
    }
    return out;
}

SdlMixerBackend::ChunkEntry* SdlMixerBackend::ChunkFor(const AudioClipRef& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.get();  // may be one without samples
    auto entry = std::make_unique<ChunkEntry>();
    // The cache is keyed by address, so the entry holds the clip too; otherwise a new clip at a
    // reused address could get the old sound.
    entry->clip = clip;
    entry->samples = ToDeviceFormat(*clip);
    // Mix_QuickLoad_RAW does not copy the samples, so the entry's buffer must stay unchanged for
    // as long as the chunk is in use.
    if (!entry->samples.empty())
        entry->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(entry->samples.data()),
                                         static_cast<Uint32>(entry->samples.size() * sizeof(int16_t)));
    if (!entry->chunk) {
        // Kept (without a chunk) so that the clip is reported once, not at every start.
        Log::Error("Sound \"" + clip->name + "\" has no samples to play" +
                   (clip->file.empty() ? std::string() : " (sound files are not read; clips are made in code)"));
        entry->samples.clear();
        chunks_.emplace(clip.get(), std::move(entry));
        return nullptr;
    }
    // Whole milliseconds, rounded down: a clip under 1 ms gives 0, which SetLoop raises to 1
    // before dividing by it.
    entry->lengthMs = static_cast<uint32_t>(entry->samples.size() / CHANNELS * 1000 / SAMPLE_RATE);
    ChunkEntry* raw = entry.get();
    chunks_.emplace(clip.get(), std::move(entry));
    return raw;
}

SdlMixerBackend::VoiceState* SdlMixerBackend::Find(Voice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    const int ch = it->second.channel;
    // The channel has passed to another voice, so this record is stale and is dropped here.
    if (ch < 0 || ch >= VOICES || channelVoice_[static_cast<size_t>(ch)] != voice) {
        voices_.erase(it);
        return nullptr;
    }
    return &it->second;
}

int SdlMixerBackend::FreeChannel() {
    for (int ch = 0; ch < VOICES; ++ch)
        if (!Mix_Playing(ch)) return ch;
    // Every channel busy: the oldest voice gives way.
    int oldest = 0;
    // Voice ids only grow, so the lowest id belongs to the voice that started first.
    for (int ch = 1; ch < VOICES; ++ch)
        if (channelVoice_[static_cast<size_t>(ch)] < channelVoice_[static_cast<size_t>(oldest)]) oldest = ch;
    Mix_HaltChannel(oldest);
    return oldest;
}

void SdlMixerBackend::Begin(Voice voice, VoiceState& v, bool loop) {
    Mix_Volume(v.channel, static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(v.channel, v.chunk->chunk, loop ? -1 : 0);
    // loopStarted records how the mixer was told to play, while loop is what the caller wants now;
    // SetLoop and Update act on the difference.
    v.loopStarted = loop;
    v.startTicks = SDL_GetTicks();
    channelVoice_[static_cast<size_t>(v.channel)] = voice;
}

AudioBackend::Voice SdlMixerBackend::Start(const AudioClipRef& clip, bool loop, float volume, double) {
    if (!open_ || !clip) return NO_VOICE;
    ChunkEntry* chunk = ChunkFor(clip);
    if (!chunk || !chunk->chunk) return NO_VOICE;
    const Voice id = next_++;
    VoiceState v;
    v.channel = FreeChannel();
    v.chunk = chunk;
    v.loop = loop;
    v.volume = volume;
    Begin(id, v, loop);
    voices_[id] = v;
    return id;
}

void SdlMixerBackend::Stop(Voice voice, double) {
    if (VoiceState* v = Find(voice)) {
        Mix_HaltChannel(v->channel);
        channelVoice_[static_cast<size_t>(v->channel)] = NO_VOICE;
        voices_.erase(voice);
    }
}

void SdlMixerBackend::SetLoop(Voice voice, bool loop, double) {
    VoiceState* v = Find(voice);
    if (!v || v->loop == loop) return;
    v->loop = loop;
    if (!v->loopStarted) return;  // a single pass: Update() continues it when it ends
    if (loop) {
        Mix_ExpireChannel(v->channel, -1);  // cancels a pending end
        return;
    }
    // End with the pass in progress.
    const uint32_t len = std::max<uint32_t>(v->chunk->lengthMs, 1);
    // For a 1000 ms clip begun 2300 ms ago, 300 ms of the third pass have played, so the channel
    // expires in 700 ms.
    const uint32_t played = (SDL_GetTicks() - v->startTicks) % len;
    Mix_ExpireChannel(v->channel, static_cast<int>(std::max<uint32_t>(len - played, 1)));
}

void SdlMixerBackend::SetVolume(Voice voice, float volume, double) {
    if (VoiceState* v = Find(voice)) {
        v->volume = volume;
        Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
}

bool SdlMixerBackend::IsPlaying(Voice voice, double) {
    VoiceState* v = Find(voice);
    if (!v) return false;
    if (Mix_Playing(v->channel)) return true;
    if (v->loop && !v->loopStarted) return true;  // Update() restarts it looping
    // Reached once the sound has ended for good; releasing the voice here makes later calls with
    // its id do nothing.
    channelVoice_[static_cast<size_t>(v->channel)] = NO_VOICE;
    voices_.erase(voice);
    return false;
}

void SdlMixerBackend::SetPaused(bool paused) {
    if (!open_) return;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void SdlMixerBackend::Update() {
    if (!open_) return;
    // Begin reuses the voice's own channel and id, so the caller's handle stays valid across the
    // restart.
    for (auto& [id, v] : voices_)
        if (channelVoice_[static_cast<size_t>(v.channel)] == id && v.loop && !v.loopStarted && !Mix_Playing(v.channel))
            Begin(id, v, true);
}

}  // namespace dangle
