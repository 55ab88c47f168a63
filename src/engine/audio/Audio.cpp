/*
 * Plays named clips through SDL_mixer while keeping its own model of what sounds, so the
 * bookkeeping runs the same without a device. LoadAll fills the clip table; Play and PlayMusic
 * claim a voice or track slot, and each slot is tied to one mixer channel by its array index.
 * Update moves the clock on, retires finished slots, moves the fades and sends changed gains to
 * the mixer. Init belongs before LoadAll, because effects are decoded at load and only while the
 * device is open. The limiter alone runs on the audio thread and shares just one atomic with the
 * rest.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/ClipFile.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace engine {
namespace {

// Music is mixed as decoded clips on channels of its own, so that two tracks can sound at once. A third
// lets a new cross-fade start while the last one is still running.
constexpr int kMusicChannels = 3;
// Effect channels beyond the voice limit hold voices that are fading out after a cut.
constexpr int kEffectChannels = Audio::kMaxVoices + 8;
// Channels 0 to 2 carry music and 3 to 34 the effects; both Channel() overloads rely on this
// split.
constexpr int kFirstEffectChannel = kMusicChannels;
// Decoded music kept for tracks that come back, such as the menu's.
constexpr int kDecodedMusic = 3;
constexpr double kRelease = 0.015;       // seconds a cut or stopped voice takes to fade out
constexpr double kCrowdRecovery = 0.3;   // time constant of the crowd gain coming back up
constexpr double kNever = std::numeric_limits<double>::infinity();
// Generations run from 1 to 2^24 - 1. With 32 slots the largest voice id is (2^24 - 1) * 32 + 31 =
// 2^29 - 1, which fits an int.
constexpr int kGenerations = 1 << 24;

// Turns a gain into the mixer's integer scale of 0 to 128: 0.5 gives 64, and 0.7 gives 89.6,
// rounded to 90.
int ToMixer(float gain) { return std::clamp(int(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

struct Clip {
    std::string name;
    std::filesystem::path path;
    bool music = false;
    double length = 0;
    Mix_Chunk* chunk = nullptr;  // effects: decoded when loaded; music: when first played, then cached
    double lastUse = 0;
    std::optional<ClipLimits> limits;
    // Minus infinity lets the first start pass any minimum interval.
    double lastStart = -kNever;
};

enum class VoiceState { Free, Playing, Releasing };

// A slot goes from Free to Playing and back, either directly at its clip's end or through
// Releasing when it is cut or stopped. The generation outlives each use, so an id from an earlier
// use no longer matches.
struct Voice {
    VoiceState state = VoiceState::Free;
    int generation = 0;
    int clip = -1;
    VolumeGroup group = VolumeGroup::Sfx;
    float volume = 1;
    bool loop = false;
    double start = 0;
    double end = 0;  // when it stops sounding: its clip's end, or the end of its fade-out
    int sent = -1;   // the volume last given to the mixer
};

// The last stage of the mix, on the audio thread: a peak limiter that keeps the sum of all voices under
// -1 dBFS. It reacts at once to a peak and recovers over a tenth of a second, so it only shapes the rare
// moments when many loud attacks meet; the crowd gain keeps the mix under it the rest of the time.
// The mixer works in floats, which do not saturate, so the limiter sees the true sum.
struct Limiter {
    // 0.89 is about -1 dBFS.
    float ceiling = 0.89f;
    float recovery = 1;  // per-sample factor of the envelope's decay
    float envelope = 0;
    std::atomic<float> lowestGain{1};

    // The envelope falls to about 37% in 0.1 s at whatever rate the device runs, so this has to be
    // set before Run is first called.
    void Start(int rate) { recovery = std::exp(-1.f / (0.1f * float(rate))); }

    static void Run(void* self, Uint8* stream, int bytes) {
        auto& l = *static_cast<Limiter*>(self);
        auto* s = reinterpret_cast<float*>(stream);
        const int frames = bytes / int(2 * sizeof(float));
        float lowest = 1;
        for (int i = 0; i < frames; ++i, s += 2) {
            const float peak = std::max(std::fabs(s[0]), std::fabs(s[1]));
            // The envelope jumps to a new peak at once and otherwise decays, so it is never below
            // the current sample. A peak of 1.78 gives a gain of 0.5 and lands exactly on the
            // ceiling. Both channels get the same gain, which keeps the stereo image in place.
            l.envelope = std::max(peak, l.envelope * l.recovery);
            if (l.envelope > l.ceiling) {
                const float gain = l.ceiling / l.envelope;
                s[0] *= gain;
                s[1] *= gain;
                lowest = std::min(lowest, gain);
            }
        }
        // A plain load and store is enough because only the audio thread writes this value; Stats
        // merely reads it.
        if (lowest < l.lowestGain.load(std::memory_order_relaxed)) l.lowestGain.store(lowest, std::memory_order_relaxed);
    }
};

// A music slot, free when clip is -1. The target is 1 for the current track and 0 for those on
// their way out; PlayMusic keeps at most one track at 1.
struct Track {
    int clip = -1;
    float fade = 0;
    float target = 0;
    float rate = 0;  // fade per second
    bool loop = true;
    double end = kNever;
    int sent = -1;
};

}  // namespace

struct Audio::Impl {
    bool device = false;
    bool sdlAudio = false;
    double now = 0;
    std::vector<Clip> clips;
    std::map<std::string, int, std::less<>> byName;
    std::set<std::string, std::less<>> warned;
    std::array<Voice, kEffectChannels> voices;
    std::array<Track, kMusicChannels> tracks;
    std::array<float, 4> volumes{1, 1, 1, 1};
    ClipLimits limits;
    AudioStats stats;
    float crowd = 1;
    Limiter limiter;

    // Order matters: channels are halted before their samples are freed, and the limiter is
    // unhooked before the device closes, since the audio thread holds a pointer into this object.
    ~Impl() {
        Unload();
        if (device) {
            Mix_SetPostMix(nullptr, nullptr);
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Drops all clips and whatever is playing them. Volumes, default limits, counters and the
    // names already warned about survive, but limits set for a single clip go with it.
    void Unload() {
        if (device) Mix_HaltChannel(-1);
        for (auto& v : voices) v.state = VoiceState::Free;
        for (auto& t : tracks) t.clip = -1;
        for (auto& c : clips)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        clips.clear();
        byName.clear();
    }

    // The pointer goes into the clips vector, so it is good only until the next LoadAll.
    Clip* Find(std::string_view name) {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : &clips[it->second];
    }

    void Missing(std::string_view name) {
        ++stats.missing;
        if (warned.emplace(name).second) spdlog::warn("audio: no clip named '{}'", name);
    }

    float Group(VolumeGroup g) const { return volumes[size_t(g)]; }

    // Voices in the Music group use the music level and ignore the crowd gain. An effect at full
    // volumes gets 0.7 alone, and about 0.42 once eight sound together.
    float Gain(const Voice& v) const {
        const float level = v.group == VolumeGroup::Music ? Audio::kMusicLevel : Audio::kEffectLevel * crowd;
        return v.volume * Group(v.group) * Group(VolumeGroup::Master) * level;
    }

    // The sine makes a cross-fade keep equal power: halfway, both tracks are at 0.707, whose
    // squares add up to 1, so there is no dip in loudness.
    float Gain(const Track& t) const {
        return std::sin(t.fade * float(M_PI / 2)) * Group(VolumeGroup::Music) * Group(VolumeGroup::Master) *
               Audio::kMusicLevel;
    }

    // The index comes from the address, so the argument must be the element in the array, never a
    // copy.
    int Channel(const Voice& v) const { return kFirstEffectChannel + int(&v - voices.data()); }
    int Channel(const Track& t) const { return int(&t - tracks.data()); }

    // Splits an id back into slot and generation: 37 is slot 5, generation 1. A voice that is
    // fading out is still found, so callers that care must check its state.
    Voice* FindVoice(int id) {
        if (id < 0) return nullptr;
        Voice& v = voices[id % kEffectChannels];
        return v.state != VoiceState::Free && v.generation == id / kEffectChannels ? &v : nullptr;
    }

    int CrowdSize() const {
        return int(std::count_if(voices.begin(), voices.end(), [](const Voice& v) {
            return v.state == VoiceState::Playing && v.group != VolumeGroup::Music;
        }));
    }

    // Four or fewer effects stay at 1; 8 give about 0.59 and 16 about 0.35.
    float CrowdTarget() const {
        const int n = CrowdSize();
        return n <= kCrowdFree ? 1.f : std::pow(float(kCrowdFree) / float(n), 0.75f);
    }

    // Voices still fading out count too, as their channels are still reading the samples.
    bool InUse(int clip) const {
        return std::any_of(tracks.begin(), tracks.end(), [&](const Track& t) { return t.clip == clip; }) ||
               std::any_of(voices.begin(), voices.end(),
                           [&](const Voice& v) { return v.state != VoiceState::Free && v.clip == clip; });
    }

    // Decodes a music clip for playing, making room among the cached ones. True when it can be played.
    bool Decode(int index) {
        Clip& c = clips[index];
        // Marked before the early return, so replaying or preloading a cached track also protects
        // it from being the oldest.
        c.lastUse = now;
        if (!device || c.chunk) return true;
        int cached = 0;
        Clip* oldest = nullptr;
        for (int i = 0; i < int(clips.size()); ++i) {
            Clip& o = clips[i];
            if (!o.music || !o.chunk) continue;
            ++cached;
            if (!InUse(i) && (!oldest || o.lastUse < oldest->lastUse)) oldest = &o;
        }
        // Only an idle clip is evicted. When all the cached ones are sounding, the cache grows
        // past its limit instead of cutting one off.
        if (cached >= kDecodedMusic && oldest) {
            Mix_FreeChunk(oldest->chunk);
            oldest->chunk = nullptr;
        }
        const auto start = SDL_GetPerformanceCounter();
        c.chunk = Mix_LoadWAV(c.path.string().c_str());
        if (!c.chunk) {
            spdlog::error("audio: cannot decode {}: {}", c.path.string(), Mix_GetError());
            return false;
        }
        spdlog::debug("audio: decoded {} in {:.0f} ms", c.name,
                      1000.0 * double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency()));
        return true;
    }

    // Only a playing voice can be released, so a second stop does not lengthen the fade. Resetting
    // the end also gives a loop, whose end was infinite, a moment at which Update frees it.
    void Release(Voice& v) {
        if (v.state != VoiceState::Playing) return;
        v.state = VoiceState::Releasing;
        v.end = now + kRelease;
        if (device) Mix_FadeOutChannel(Channel(v), int(kRelease * 1000));
    }

    // The halt guarantees silence on the channel before a new voice takes it. A voice that played
    // to its end needs none, as its samples have run out.
    void Free(Voice& v) {
        if (device && v.state == VoiceState::Releasing) Mix_HaltChannel(Channel(v));
        v.state = VoiceState::Free;
    }

    void EndTrack(Track& t) {
        if (device) Mix_HaltChannel(Channel(t));
        t.clip = -1;
    }

    // The rate covers the full range from 0 to 1 in the given time, so a track at 0.4 fades out in
    // 0.4 of it. With zero seconds the change is immediate, and a fade to 0 frees the slot here.
    void FadeTo(Track& t, float target, float seconds) {
        t.target = target;
        if (seconds > 0) {
            t.rate = 1.f / seconds;
        } else {
            t.fade = target;
            if (target == 0) EndTrack(t);
        }
    }

    // Sends only volumes whose integer value changed. Releasing voices are skipped, leaving their
    // fade to the mixer.
    void ApplyVolumes() {
        if (!device) return;
        for (auto& v : voices) {
            if (v.state != VoiceState::Playing) continue;
            const int volume = ToMixer(Gain(v));
            if (volume != v.sent) Mix_Volume(Channel(v), v.sent = volume);
        }
        for (auto& t : tracks) {
            if (t.clip < 0) continue;
            const int volume = ToMixer(Gain(t));
            if (volume != t.sent) Mix_Volume(Channel(t), t.sent = volume);
        }
    }

    int Play(std::string_view name, float volume, VolumeGroup group, bool loop) {
        Clip* clip = Find(name);
        if (!clip) {
            Missing(name);
            return -1;
        }
        const int index = int(clip - clips.data());
        const ClipLimits lim = clip->limits.value_or(limits);
        // The clock moves only in Update, so two starts of a clip between updates are 0 s apart.
        // At the default of 0.03 s, a repeat after 1/60 s is refused and one after 2/60 s passes.
        if (now - clip->lastStart < lim.minInterval) {
            ++stats.dropped;
            return -1;
        }
        if (clip->music && !Decode(index)) return -1;

        // This clip's own cap: the oldest of its voices gives way.
        for (;;) {
            Voice* oldest = nullptr;
            int count = 0;
            for (auto& v : voices) {
                if (v.state != VoiceState::Playing || v.clip != index) continue;
                ++count;
                if (!oldest || v.start < oldest->start) oldest = &v;
            }
            // At least one voice is always allowed; with a limit of 0 and none playing, there
            // would be no oldest voice to release. The loop can cut several when the limit was
            // lowered while they played. Loops are not spared here.
            if (count < std::max(1, lim.maxVoices)) break;
            Release(*oldest);
            ++stats.cut;
        }
        // The mixer's cap: the voice closest to its end gives way; loops never do.
        if (std::count_if(voices.begin(), voices.end(), [](auto& v) { return v.state == VoiceState::Playing; }) >=
            Audio::kMaxVoices) {
            Voice* closest = nullptr;
            for (auto& v : voices)
                if (v.state == VoiceState::Playing && !v.loop && (!closest || v.end < closest->end)) closest = &v;
            if (!closest) {
                ++stats.dropped;
                return -1;
            }
            Release(*closest);
            ++stats.cut;
        }
        Voice* slot = nullptr;
        for (auto& v : voices)
            if (v.state == VoiceState::Free) {
                slot = &v;
                break;
            }
        // At most 23 of the 32 slots are playing by now, so if none is free, at least one is
        // releasing. The one nearest silence is halted early.
        if (!slot) {
            for (auto& v : voices)
                if (v.state == VoiceState::Releasing && (!slot || v.end < slot->end)) slot = &v;
            Free(*slot);
        }

        Voice& v = *slot;
        // Steps the generation through 1 to 2^24 - 1 and back to 1, never 0, so ids start at 32.
        v.generation = v.generation % (kGenerations - 1) + 1;
        v.clip = index;
        v.group = group;
        v.volume = std::clamp(volume, 0.f, 1.f);
        v.loop = loop;
        v.start = now;
        v.end = loop ? kNever : now + clip->length;
        v.state = VoiceState::Playing;
        // The new voice already counts as playing, so its own first volume includes the lower
        // crowd gain. A fifth effect brings it to about 0.85.
        crowd = std::min(crowd, CrowdTarget());
        if (device) {
            // The volume is set before the start; otherwise the first samples would sound at the
            // level the channel's last voice left behind.
            Mix_Volume(Channel(v), v.sent = ToMixer(Gain(v)));
            if (Mix_PlayChannel(Channel(v), clip->chunk, loop ? -1 : 0) < 0) {
                spdlog::error("audio: cannot play {}: {}", clip->name, Mix_GetError());
                v.state = VoiceState::Free;
                ++stats.dropped;
                return -1;
            }
        }
        // Recorded only after a successful start, so a refused or failed one does not push back
        // the next attempt.
        clip->lastStart = now;
        ++stats.started;
        // Passes the lowered crowd gain on to the voices that were already sounding.
        ApplyVolumes();
        return v.generation * kEffectChannels + int(slot - voices.data());
    }

    void PlayMusic(std::string_view name, float fade, bool loop) {
        Clip* clip = Find(name);
        if (!clip) {
            Missing(name);
            return;
        }
        const int index = int(clip - clips.data());
        fade = std::max(fade, 0.f);
        Track* same = nullptr;
        for (auto& t : tracks) {
            if (t.clip < 0) continue;
            if (t.clip == index) {
                same = &t;
                // The current track was asked for again, so it carries on untouched.
                if (t.target == 1) return;
            } else {
                FadeTo(t, 0, fade);
            }
        }
        // The track resumes from its present fade and position: at 0.3 it needs only 0.7 of the
        // fade time to be full again.
        if (same) {  // back to a track that was fading out
            FadeTo(*same, 1, fade);
            ApplyVolumes();
            return;
        }
        if (!Decode(index)) return;
        Track* slot = nullptr;
        for (auto& t : tracks)
            if (t.clip < 0) {
                slot = &t;
                break;
            }
        if (!slot) {  // three tracks already: the quietest gives way
            for (auto& t : tracks)
                if (!slot || t.fade < slot->fade) slot = &t;
            EndTrack(*slot);
        }
        Track& t = *slot;
        t.clip = index;
        // Starting from 0 matters for the line that follows the setup: FadeTo leaves it at 0 for a
        // timed fade or jumps to 1 when there is none, and the first volume sent is taken from
        // that.
        t.fade = 0;
        t.loop = loop;
        t.end = loop ? kNever : now + clip->length;
        FadeTo(t, 1, fade);
        if (device) {
            Mix_Volume(Channel(t), t.sent = ToMixer(Gain(t)));
            if (Mix_PlayChannel(Channel(t), clip->chunk, loop ? -1 : 0) < 0) {
                spdlog::error("audio: cannot play {}: {}", clip->name, Mix_GetError());
                t.clip = -1;
            }
        }
    }

    void Update(double dt) {
        // A negative step counts as zero, so the clock never runs backwards.
        dt = std::max(dt, 0.0);
        now += dt;
        // Ended voices are freed before the crowd target is worked out below, so they no longer
        // hold the others down.
        for (auto& v : voices)
            if (v.state != VoiceState::Free && now >= v.end) Free(v);
        for (auto& t : tracks) {
            if (t.clip < 0) continue;
            // Each move is clamped at the target, so at most one of these two lines changes the
            // fade. With a rate of 1 and a step of 0.25 s, a fade of 0 becomes 0.25.
            if (t.fade < t.target) t.fade = std::min(t.target, t.fade + float(t.rate * dt));
            if (t.fade > t.target) t.fade = std::max(t.target, t.fade - float(t.rate * dt));
            if ((t.target == 0 && t.fade == 0) || now >= t.end) EndTrack(t);
        }
        // Many voices turn down at once and come back up slowly, like a limiter.
        const float target = CrowdTarget();
        // The exponential makes recovery independent of how time is cut into steps. From 0.5
        // towards 1, 0.3 s leaves 37% of the gap, giving about 0.82.
        crowd = target < crowd ? target : target - (target - crowd) * float(std::exp(-dt / kCrowdRecovery));
        ApplyVolumes();
    }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}
Audio::~Audio() = default;

// Running without a device counts as success, and so does a call when it is already open. A
// failure undoes the steps taken so far, leaving the object in its silent mode.
bool Audio::Init(bool enableDevice) {
    Impl& m = *impl_;
    if (!enableDevice || m.device) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no sound device: {}", SDL_GetError());
        return false;
    }
    m.sdlAudio = true;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) spdlog::warn("audio: no Ogg Vorbis decoder: {}", Mix_GetError());
    // Only the frequency may differ from the request, so the real rate is read back below for the
    // limiter's timing.
    if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        spdlog::warn("audio: cannot open the sound device: {}", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m.sdlAudio = false;
        return false;
    }
    Mix_AllocateChannels(kMusicChannels + kEffectChannels);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // Run reads the stream as pairs of floats, so it is hooked up for that format alone.
    if (format == AUDIO_F32SYS && channels == 2) {
        m.limiter.Start(rate);
        Mix_SetPostMix(&Limiter::Run, &m.limiter);
    }
    m.device = true;
    spdlog::info("audio: {} driver", SDL_GetCurrentAudioDriver());
    return true;
}

bool Audio::DeviceOpen() const { return impl_->device; }

void Audio::LoadAll(const std::filesystem::path& genDir) {
    Impl& m = *impl_;
    m.Unload();
    // Effects come first, so when an effect and a music file share a stem, the effect keeps the
    // name.
    for (const bool music : {false, true}) {
        const auto dir = genDir / "audio" / (music ? "music" : "sfx");
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".ogg" || ext == ".wav")) files.push_back(entry.path());
        }
        // Directory order is unspecified; sorting makes clip indices, and the winner among equal
        // stems, the same on every run.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            Clip c;
            c.name = path.stem().string();
            c.path = path;
            c.music = music;
            if (m.byName.count(c.name)) {
                spdlog::warn("audio: {} has the name of another clip; ignored", path.string());
                continue;
            }
            if (m.device && !music) {
                c.chunk = Mix_LoadWAV(path.string().c_str());
                if (!c.chunk) {
                    spdlog::error("audio: cannot decode {}: {}", path.string(), Mix_GetError());
                    continue;
                }
                int rate = 0, channels = 0;
                Uint16 format = 0;
                Mix_QuerySpec(&rate, &format, &channels);
                // The decoded samples are in the device's format. At 44100 Hz, stereo, 4 bytes per
                // sample, 352800 bytes make one second.
                c.length = double(c.chunk->alen) / (rate * channels * (SDL_AUDIO_BITSIZE(format) / 8));
            } else {
                c.length = ClipFileLength(path);
                if (c.length <= 0) {
                    spdlog::error("audio: cannot read {}", path.string());
                    continue;
                }
            }
            // The index is the size before the push. Clips are only appended or cleared together,
            // so stored indices stay right.
            m.byName.emplace(c.name, int(m.clips.size()));
            m.clips.push_back(std::move(c));
        }
    }
    spdlog::info("audio: {} clips from {}", m.clips.size(), genDir.string());
}

bool Audio::Has(std::string_view name) const { return impl_->byName.count(name) > 0; }

double Audio::Length(std::string_view name) const {
    const Clip* c = impl_->Find(name);
    return c ? c->length : 0;
}

int Audio::Play(std::string_view clip, float volume, VolumeGroup group, bool loop) {
    return impl_->Play(clip, volume, group, loop);
}

void Audio::Stop(int voice) {
    if (Voice* v = impl_->FindVoice(voice)) impl_->Release(*v);
}

// Stops voices only; music tracks play on.
void Audio::StopAll() {
    for (auto& v : impl_->voices) impl_->Release(v);
}

// False as soon as a voice is stopped or cut, even while its short fade can still be heard.
bool Audio::Playing(int voice) const {
    const Voice* v = impl_->FindVoice(voice);
    return v && v->state == VoiceState::Playing;
}

float Audio::VoiceGain(int voice) const {
    const Voice* v = impl_->FindVoice(voice);
    return v && v->state == VoiceState::Playing ? impl_->Gain(*v) : 0.f;
}

// Does not pin the track: while idle it can be evicted again by later decodes.
void Audio::Preload(std::string_view music) {
    if (Clip* c = impl_->Find(music))
        impl_->Decode(int(c - impl_->clips.data()));
    else
        impl_->Missing(music);
}

void Audio::PlayMusic(std::string_view name, float fadeSeconds, bool loop) { impl_->PlayMusic(name, fadeSeconds, loop); }

// The targets drop to 0 at once, so CurrentMusic is empty while the fade is still audible.
void Audio::StopMusic(float fadeSeconds) {
    for (auto& t : impl_->tracks)
        if (t.clip >= 0) impl_->FadeTo(t, 0, std::max(fadeSeconds, 0.f));
}

std::string Audio::CurrentMusic() const {
    for (const auto& t : impl_->tracks)
        if (t.clip >= 0 && t.target == 1) return impl_->clips[t.clip].name;
    return {};
}

std::vector<MusicTrack> Audio::MusicTracks() const {
    std::vector<MusicTrack> out;
    for (const auto& t : impl_->tracks)
        if (t.clip >= 0) out.push_back({impl_->clips[t.clip].name, t.fade, impl_->Gain(t)});
    return out;
}

// Takes effect at once, without waiting for Update.
void Audio::SetVolume(VolumeGroup group, float volume) {
    impl_->volumes[size_t(group)] = std::clamp(volume, 0.f, 1.f);
    impl_->ApplyVolumes();
}

float Audio::Volume(VolumeGroup group) const { return impl_->volumes[size_t(group)]; }

void Audio::SetLimits(ClipLimits limits) { impl_->limits = limits; }

// The limits live on the clip, so they must be set after LoadAll and again after each reload. An
// unknown name shares the once-only warning with Play but is not counted as missing.
void Audio::SetLimits(std::string_view clip, ClipLimits limits) {
    if (Clip* c = impl_->Find(clip))
        c->limits = limits;
    else if (impl_->warned.emplace(clip).second)
        spdlog::warn("audio: no clip named '{}' to limit", clip);
}

void Audio::Update(double realDt) { impl_->Update(realDt); }

// The running counters are copied; the voice and track counts and both gains are read at the time
// of the call.
AudioStats Audio::Stats() const {
    AudioStats s = impl_->stats;
    s.voicesPlaying = int(std::count_if(impl_->voices.begin(), impl_->voices.end(),
                                        [](const Voice& v) { return v.state == VoiceState::Playing; }));
    s.musicPlaying = int(std::count_if(impl_->tracks.begin(), impl_->tracks.end(),
                                       [](const Track& t) { return t.clip >= 0; }));
    s.crowdGain = impl_->crowd;
    s.limiterGain = impl_->limiter.lowestGain.load(std::memory_order_relaxed);
    return s;
}

}  // namespace engine
