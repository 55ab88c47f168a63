#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Every sound plays in one group; its loudness is its own volume times its group's times Master's.
enum class VolumeGroup { Master, Music, Sfx, Ui };

/// How often one clip may sound: at most `maxVoices` at once (a new start cuts the oldest, with a short
/// fade) and no two starts closer than `minInterval` seconds (a start that comes too soon is dropped).
struct ClipLimits {
    int maxVoices = 4;
    double minInterval = 0.03;
};

struct AudioStats {
    int voicesPlaying = 0;      ///< Voices sounding now; music tracks and voices fading out are not voices.
    int musicPlaying = 0;       ///< Music tracks sounding now: two during a cross-fade.
    long long started = 0;      ///< Voices started since Init.
    long long dropped = 0;      ///< Plays refused: too soon after the same clip, or the mixer full of loops.
    long long cut = 0;          ///< Voices ended early to make room for a newer one.
    long long missing = 0;      ///< Plays of a clip that was never loaded.
    float crowdGain = 1;        ///< Gain every effect gets now so that many at once do not clip.
    float limiterGain = 1;      ///< Lowest gain the final limiter has applied since Init (1: never acted).
};

/// One music track as it is mixed: its cross-fade position (0 silent, 1 full) and the gain sent out.
struct MusicTrack {
    std::string name;
    float fade = 0;
    float gain = 0;
};

/// The game's sound: named clips played as voices, and music that cross-fades from one track to the next.
///
/// Time is what Update() is given, in real seconds, so the same calls give the same voices, fades and
/// counts with or without a sound device. Without one (or when it cannot be opened) nothing is heard and
/// everything else behaves the same. No call throws; a clip that was never loaded is logged once and
/// its plays return -1.
class Audio {
public:
    /// Effects (all groups but music tracks) that may sound at once; past this a new one takes the place of
    /// the one closest to its end.
    static constexpr int kMaxVoices = 24;
    /// Effects that sound together before each of them is turned down, by (kCrowdFree / n)^0.75 for n.
    static constexpr int kCrowdFree = 4;
    /// The mix at full volume: an effect at its clip's own level, and music well under the effects, leaving
    /// room for a few loud effects at once before the final limiter acts.
    static constexpr float kEffectLevel = 0.7f;
    static constexpr float kMusicLevel = 0.5f;

    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Opens the sound device when `enableDevice`; false when that was asked for and failed.
    bool Init(bool enableDevice);
    bool DeviceOpen() const;

    /// Registers every clip in `genDir`/audio/sfx and `genDir`/audio/music (.ogg or .wav), by file stem.
    /// Effects are decoded now; music when it is first played. A missing folder is no error.
    void LoadAll(const std::filesystem::path& genDir);
    bool Has(std::string_view name) const;
    /// Length of a clip in seconds, 0 when unknown.
    double Length(std::string_view name) const;

    /// Starts a clip; returns its voice, or -1 when the clip is unknown or the play was dropped.
    /// A looping voice sounds until Stop().
    int Play(std::string_view clip, float volume = 1, VolumeGroup group = VolumeGroup::Sfx, bool loop = false);
    /// Fades a voice out over a few milliseconds. A voice that already ended, or -1, is ignored.
    void Stop(int voice);
    void StopAll();
    bool Playing(int voice) const;
    /// The gain the mixer applies to a voice now (0 when it is not playing).
    float VoiceGain(int voice) const;

    /// Decodes a music track ahead of PlayMusic(), which otherwise decodes it on the spot (about a tenth of
    /// a second for a minute of music); say, behind a loading screen.
    void Preload(std::string_view music);
    /// Cross-fades from the current track to `name` over `fadeSeconds`; playing the current one again
    /// does nothing. A track that is not `loop`ed ends by itself, and then no music is current.
    void PlayMusic(std::string_view name, float fadeSeconds = 1, bool loop = true);
    void StopMusic(float fadeSeconds = 1);
    /// The track fading in or playing, or "" for none.
    std::string CurrentMusic() const;
    std::vector<MusicTrack> MusicTracks() const;

    void SetVolume(VolumeGroup group, float volume);
    float Volume(VolumeGroup group) const;

    /// Limits for every clip that has none of its own.
    void SetLimits(ClipLimits limits);
    void SetLimits(std::string_view clip, ClipLimits limits);

    /// Advances time: voices end, fades move, gains follow the number of voices.
    void Update(double realDt);
    AudioStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
